#pragma once

#include <QString>

#include <functional>
#include <memory>

class IUpdateManager;
class QWidget;
namespace app {
struct Transfers;
}

// The main window's update check and synchronisation as the first run calls them. The
// main window's module installs its own; tests install fakes.
class IStartupActions
{
public:
    virtual ~IStartupActions() = default;
    // False only when an error was raised (already shown); a critical update that is not
    // installed ends the program.
    virtual bool UpdChk(bool showNotUpdFoundMessage) = 0;
    // False when the synchronisation could not run (already shown).
    virtual bool Sync(bool syncAll, QWidget* parent) = 0;
};

// The transfers' routines when their part offers them; otherwise the update check over the
// update manager, and a synchronisation that reports that it is not available.
class DefaultStartupActions : public IStartupActions
{
public:
    explicit DefaultStartupActions(const app::Transfers* transfers = nullptr)
        : transfers_(transfers)
    {
    }

    bool UpdChk(bool showNotUpdFoundMessage) override;
    bool Sync(bool syncAll, QWidget* parent) override;

private:
    const app::Transfers* transfers_;
};

// Tells the user what the update manager found. False when a critical update that is not
// installed has ended the program.
bool reportUpdates(IUpdateManager& manager, bool showNotUpdFoundMessage);
// Runs an update check; an error raised on the way is shown in the standard box and
// gives false.
bool guardedUpdateCheck(const std::function<bool()>& check);

void setStartupActions(std::shared_ptr<IStartupActions> actions); // nullptr: default
IStartupActions& startupActions();

// Asks for the clearinghouse account when a fresh installation has none. False when the
// user cancelled.
class IAccountPrompt
{
public:
    virtual ~IAccountPrompt() = default;
    virtual bool AskAccount(QWidget* parent) = 0;
};

void setAccountPrompt(std::shared_ptr<IAccountPrompt> prompt); // nullptr: frmAccount
IAccountPrompt& accountPrompt();

// Set on a first run before the update check; changes the wording of its messages.
extern bool AppUpgradeAsFirstTime;
// Set when the update manager downloaded an installer in this run.
extern bool AppUpgradeDownloaded;
