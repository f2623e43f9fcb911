#pragma once

// Hands the procedure rates window to the main window (app::mainViews()). Linking the
// library calls it once at start-up; calling it again is harmless.
void installRates();

namespace rates {
// frmAdminRates, modal, over the main window.
void ShowAdminRates();
} // namespace rates
