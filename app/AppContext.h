#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace db {
class Connection;
}
namespace msgbox {
class Service;
}

namespace app {

struct CurrentClaim;
struct MainViews;
struct MasterDataHooks;

// What the composition root hands every part of the program when it installs it: the
// shared connection, the message-box and dialog services, the current claim, and the two
// registries through which the parts offer each other their windows and routines. One
// context exists per program; it outlives every window.
class AppContext
{
public:
    AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The one database connection: the main window's preparation opens it; empty before.
    std::unique_ptr<db::Connection>& connection;
    // Which claim is on the claim tabs.
    CurrentClaim& claim;
    // What the parts hand the main window, and what the pickers and claim tabs share.
    MainViews& views;
    MasterDataHooks& masterData;

    // Every message box goes through this service (tests replace it).
    msgbox::Service& messages() const;
    // Runs a dialog modally: QDialog::exec unless a test set a runner.
    int runModal(QDialog& dialog) const;
    std::function<int(QDialog&)> modalRunner;
};

} // namespace app
