#pragma once

namespace app {
class AppContext;
struct MainViews;
} // namespace app

namespace eligibility {

// Fills the main window's slots of the eligibility view; tests call it on their own
// registry.
void registerEligibilityViews(app::MainViews& views);
// The composition root's call.
void install(app::AppContext& context);

} // namespace eligibility
