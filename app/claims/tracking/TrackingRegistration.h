#pragma once

namespace app {
struct MainViews;
}

namespace tracking {

// Fills the main window's slots of the claims-tracking view. Runs by itself when the
// program starts (the library is always linked in whole); tests call it on their own
// registry.
void registerTrackingViews(app::MainViews& views);

} // namespace tracking
