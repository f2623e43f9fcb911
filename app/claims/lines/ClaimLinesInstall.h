#pragma once

namespace app {
class AppContext;
} // namespace app

namespace claimlines {

// Offers the main window the claim detail tab and the line routines (claimDetailTab,
// loadClaimLines, clearClaimLines, commitClaimLines), and the claim load, save and check
// and the other claim tabs the lines on it (context.serviceLines). The part keeps the tab
// its factory made; the slots do nothing while none exists.
void install(app::AppContext& context);

} // namespace claimlines
