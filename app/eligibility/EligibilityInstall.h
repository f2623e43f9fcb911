#pragma once

namespace app {
struct MainViews;
}

namespace eligibility {

// Fills the main window's slots of the eligibility view. Runs by itself when the program
// starts (the library is always linked in whole); tests call it on their own registry.
void registerEligibilityViews(app::MainViews& views);

} // namespace eligibility
