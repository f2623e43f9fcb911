#pragma once

namespace app {
class AppContext;
}

namespace payers {

// Offers the paper-claim payer window (context.masterDataWindows). Calling it again is
// harmless.
void install(app::AppContext& context);
// frmManualPayers, modal, over the main window.
void ShowManualPayers();
} // namespace payers
