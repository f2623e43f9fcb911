#pragma once

#include <functional>

class QDialog;
class frmNewBatch;

namespace app {
class AppContext;
} // namespace app

namespace claimstore {

// Offers the claim routines of the claim form (claim load and lock, the discard question,
// validation and save, the field validator of the claim screens) and the batch commands
// (the roll-up at preparation, new batch and new claim, resend). Slots of the service
// lines are left to that library, which is installed before.
void install(app::AppContext& context);

// How frmNewBatch is shown modally; tests replace it so nothing blocks. nullptr restores
// QDialog::exec.
void setModalRunner(std::function<int(QDialog&)> runner);
// The loaded new-batch window, or nullptr.
frmNewBatch* newBatchWindow();

} // namespace claimstore
