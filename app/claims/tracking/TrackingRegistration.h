#pragma once

namespace app {
class AppContext;
struct MainViews;
} // namespace app

namespace tracking {

// Fills the main window's slots of the claims-tracking view; tests call it on their own
// registry.
void registerTrackingViews(app::MainViews& views);
// The composition root's call.
void install(app::AppContext& context);

} // namespace tracking
