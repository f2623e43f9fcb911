#pragma once

namespace app {
class AppContext;
}

namespace claimtabs {

// Hands the claim tabs and their look-up loading to the main window, the claim on them to
// the claim load, save and check (context.claimTabs), and the tab texts and record loaders
// to the member and referring-provider pickers. The part keeps the tabs its factories make.
void install(app::AppContext& context);

} // namespace claimtabs
