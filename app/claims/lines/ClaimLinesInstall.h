#pragma once

namespace app {
struct MainViews;
}

namespace claimlines {

// Hands the main window the claim detail tab and the line routines (claimDetailTab,
// loadClaimLines, clearClaimLines, commitClaimLines) and fills linesServices() for the
// claim load and save. Call once at start-up, before the main window is prepared; the
// library has no initializer of its own, since the program names nothing in it.
void installClaimLines(app::MainViews& views);

} // namespace claimlines
