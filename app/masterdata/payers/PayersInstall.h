#pragma once

namespace app {
class AppContext;
}

// Hands the paper-claim payer window to the main window (app::mainViews()). Calling it again is
// harmless.
void installPayers();

namespace payers {

// The composition root's call: installPayers().
void install(app::AppContext& context);
// frmManualPayers, modal, over the main window.
void ShowManualPayers();
} // namespace payers
