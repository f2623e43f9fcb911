#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QDialog;
namespace db {
class Connection;
}

// What the service lines take from their surroundings: the program's shared connection,
// the other claim tabs (through linesEnv(), with fallbacks) and the way a modal window is
// shown, replaceable for tests.
namespace claimlines {

// The shared connection oConnection; MvError when it is not open.
db::Connection& connection();

// The other information tab's "Statement or Actual Services" is chosen.
bool isActualServices();
// The payer of a primary plan (PayerInfoID as text); 0 when the plan is unknown.
qint32 payerIdOfPlan(const QString& plan);

// Shows a dialog modally and returns when it is closed. Tests drive the dialog instead.
void runModal(QDialog& dialog);
void setModalRunner(std::function<void(QDialog&)> runner); // empty: QDialog::exec

// The title of boxes that name the main window's caption.
QString mainWindowCaption();

} // namespace claimlines
