#pragma once

namespace app {
class AppContext;
}

namespace claimtabs {

// Hands the claim tabs and their look-up loading to the main window, and the tab texts and
// record loaders to the member and referring-provider pickers.
void install(app::AppContext& context);

} // namespace claimtabs
