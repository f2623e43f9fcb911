#pragma once

namespace app {
class AppContext;
}

namespace rates {

// Offers the procedure rates window (context.masterDataWindows). Calling it again is
// harmless.
void install(app::AppContext& context);
// frmAdminRates, modal, over the main window.
void ShowAdminRates();
} // namespace rates
