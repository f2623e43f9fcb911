#pragma once

namespace app {
class AppContext;
}

namespace claimprint {

// Hands the main window the Print command's routine (printClaim).
void install(app::AppContext& context);

} // namespace claimprint
