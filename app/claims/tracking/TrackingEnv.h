#pragma once

#include <functional>

class QDialog;
namespace db {
class Connection;
}

// What the tracking windows take from their surroundings, replaceable for tests: the
// program's shared database connection and the way a modal window is shown.
namespace tracking {

// The shared connection of the main program (oConnection), unless a provider is set.
db::Connection& sharedConnection();
void setConnectionProvider(std::function<db::Connection&()> provider); // empty: default

// Shows a window modally and returns when it is closed. Tests drive the window instead.
void runModal(QDialog& dialog);
void setModalRunner(std::function<void(QDialog&)> runner); // empty: QDialog::exec

} // namespace tracking
