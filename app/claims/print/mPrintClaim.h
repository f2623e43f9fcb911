#pragma once

#include <QtGlobal>

#include <functional>

class QDialog;
class QPrinter;
class QWidget;
namespace app {
class AppContext;
}
namespace db {
class Connection;
}

// Printing a claim on the dental claim form: the Print command, the tracking view's
// "Print Claim" and the question after a save all end here.
namespace mPrintClaim {

// The error number of a cancelled printer dialog.
inline constexpr int kPrintCancelled = 32755;

// Prints the claim on the form chosen in the options (the data on a preprinted form with
// the user's margins, or the whole form), on the printer the user picks. In the tracking
// view the claim of the tracking grid's current row is printed instead. A claim of a
// paper-claims payer in K, S or M is marked printed (M). Shows every failure itself.
void PrintClaim(app::AppContext& context, qint32 lngClaimID);

// Lets the user choose the printer and its settings, which stay the program's current
// printer for the rest of the run; MvError kPrintCancelled when the user cancels.
void ChoosePrinter(QWidget* owner);

// The program's current printer (Letter paper until the user chooses otherwise).
QPrinter& currentPrinter();

// Marks a printed claim of a paper-claims payer as printed: M from K, S or M, with the
// time. False when the claim's primary plan is no paper-claims payer's (or is gone).
bool MarkPaperClaimPrinted(db::Connection& connection, qint32 claimId);

// Shows a window modally; tests drive it instead. Empty restores QDialog::exec.
void setModalRunner(std::function<void(QDialog&)> runner);

} // namespace mPrintClaim
