#pragma once

// Hands the paper-claim payer window to the main window (app::mainViews()). Linking the
// library calls it once at start-up; calling it again is harmless.
void installPayers();

namespace payers {
// frmManualPayers, modal, over the main window.
void ShowManualPayers();
} // namespace payers
