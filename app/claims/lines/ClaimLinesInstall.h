#pragma once

namespace app {
class AppContext;
struct MainViews;
} // namespace app

namespace claimlines {

// Hands the main window the claim detail tab and the line routines (claimDetailTab,
// loadClaimLines, clearClaimLines, commitClaimLines) and fills linesServices() for the
// claim load and save. Tests call it on their own registry.
void installClaimLines(app::MainViews& views);
// The composition root's call.
void install(app::AppContext& context);

} // namespace claimlines
