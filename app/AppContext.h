#pragma once

#include "app/IMasterData.h"
#include "app/PartInterfaces.h"
#include "app/claims/CurrentClaim.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

namespace db {
class Connection;
}
namespace msgbox {
class Service;
}

namespace app {

// How one part shows its modal dialogs: QDialog::exec, unless a test set a runner that
// drives the dialog instead.
class ModalRunner
{
public:
    void run(QDialog& dialog) const
    {
        if (runner_)
            runner_(dialog);
        else
            dialog.exec();
    }
    void set(std::function<void(QDialog&)> runner) { runner_ = std::move(runner); }

private:
    std::function<void(QDialog&)> runner_;
};

// Settings the main window's preparation reads once and the parts share.
struct ProgramSettings
{
    // The database connection string in use (ConnectionString), as the main window's
    // preparation found it; the member import reads it again.
    QString connectionString;
    // The clearinghouse identifier (CHIdentifier); the member import reads it again.
    QString chIdentifier;
    // Decimals of rates in grids and of looked-up prices (NumOfDecimal).
    qint32 numOfDecimal = 2;
};

// What the composition root hands every part of the program when it installs it: the
// shared connection, the message-box and dialog services, the current claim, and what the
// parts offer each other and the main window (app/PartInterfaces.h). One context exists per
// program; it outlives every window.
class AppContext
{
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The one database connection: the main window's preparation opens it; empty before.
    std::unique_ptr<db::Connection> connection;
    // Which claim is on the claim tabs. Parts that only read the context still mark the
    // claim changed or loading, hence mutable.
    mutable CurrentClaim claim;
    ProgramSettings settings;
    // What the parts offer; each part's install fills the ones it offers.
    ClaimForm claimForm;
    ClaimTabs claimTabs;
    ServiceLines serviceLines;
    Tracking tracking;
    BatchCommands batches;
    Transfers transfers;
    Pickers pickers;
    MasterDataWindows masterDataWindows;
    EligibilityView eligibility;
    WebPages web;
    // What the pickers and claim tabs share.
    MasterDataHooks masterData;

    // Every message box goes through this service (tests replace it).
    msgbox::Service& messages() const;
    // How dialogs are shown modally: QDialog::exec unless a test set a runner.
    ModalRunner dialogs;
};

// The context's connection when it is open; otherwise MvError with the part's number and
// source.
db::Connection& openSharedConnection(const AppContext& context, int errorNumber,
                                     const QString& source);

} // namespace app
