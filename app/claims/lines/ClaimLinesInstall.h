#pragma once

namespace app {
struct MainViews;
}

namespace claimlines {

// Hands the main window the claim detail tab and the line routines (claimDetailTab,
// loadClaimLines, clearClaimLines, commitClaimLines) and fills linesServices() for the
// claim load and save. Runs by itself when the program starts (the library's link keeps
// its initializer); call it again only on another registry, or where a build drops it.
void installClaimLines(app::MainViews& views);

} // namespace claimlines
