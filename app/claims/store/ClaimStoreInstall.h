#pragma once

#include <functional>

class QDialog;
class frmNewBatch;

namespace app {
class AppContext;
struct MainViews;
} // namespace app

namespace claimstore {

// Hands the main window the claim routines: the roll-up at preparation, claim load and
// lock and the discard question, validation and save, new batch and new claim, and the
// field validator of the claim screens. The program calls it once at start-up, before the
// main window is prepared (the library has no initializer of its own); tests call it on
// their own registry. Slots of the service lines are left to that library.
void installClaimStore(app::MainViews& views);
void installClaimStore(); // on app::mainViews()
// The composition root's call; the service lines are installed before it.
void install(app::AppContext& context);

// How frmNewBatch is shown modally; tests replace it so nothing blocks. nullptr restores
// QDialog::exec.
void setModalRunner(std::function<int(QDialog&)> runner);
// The loaded new-batch window, or nullptr.
frmNewBatch* newBatchWindow();

} // namespace claimstore
