#pragma once

namespace app {
class AppContext;
}

// Hands the procedure rates window to the main window (app::mainViews()). Calling it again is
// harmless.
void installRates();

namespace rates {

// The composition root's call: installRates().
void install(app::AppContext& context);
// frmAdminRates, modal, over the main window.
void ShowAdminRates();
} // namespace rates
