#include "app/shell/StartupActions.h"

#include "app/PartInterfaces.h"

#include "app/shell/AppControl.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/frmAccount.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"

#include <exception>

bool AppUpgradeAsFirstTime = false;
bool AppUpgradeDownloaded = false;

bool reportUpdates(IUpdateManager& manager, bool showNotUpdFoundMessage)
{
    using namespace msgbox;
    const auto result = manager.CheckForUpdates(kAppShortName, programVersionText());
    if (result == IUpdateManager::NoUpdate) {
        if (showNotUpdFoundMessage)
            MsgBox(QStringLiteral("This is the last version of ") + kAppTitle + QStringLiteral("."),
                   vbInformation);
    } else if (result == IUpdateManager::UpdateAvailable ||
               result == IUpdateManager::CriticalUpdate) {
        MsgBox(QStringLiteral("A new version of ") + QStringLiteral("Marvoss Claim Dental") +
                   QStringLiteral(" is available for download.") + QStringLiteral("\r\n") +
                   QStringLiteral("Click 'OK' to view details."),
               vbInformation);
        manager.ShowUpdates(true);
        if (result == IUpdateManager::CriticalUpdate && !AppUpgradeDownloaded) {
            const QString first = QStringLiteral(
                "Critical Update(s) was (were) found and has not been installed.\r\n");
            MsgBox(first + (AppUpgradeAsFirstTime
                                ? QStringLiteral("Please install the upgrade before "
                                                 "continuing installing the application.")
                                : QStringLiteral("Please install the upgrade before "
                                                 "continuing using the application.\r\n"
                                                 "The application will now be closed (No "
                                                 "data will be lost).")),
                   vbExclamation);
            appcontrol::EndProgram();
            return false;
        }
    }
    return true;
}

bool guardedUpdateCheck(const std::function<bool()>& check)
{
    const auto fail = [](const QString& description) {
        mCommon::ShowErrorMessage(0, QStringLiteral("Upgrading Application"), description,
                                  QString(), msgbox::vbCritical);
        return false;
    };
    try {
        return check();
    } catch (const MvError& e) {
        return fail(e.description());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}

bool DefaultStartupActions::UpdChk(bool showNotUpdFoundMessage)
{
    if (transfers_ && transfers_->updChk)
        return transfers_->updChk(showNotUpdFoundMessage);
    return guardedUpdateCheck(
        [&] { return reportUpdates(*createUpdateManager(), showNotUpdFoundMessage); });
}

bool DefaultStartupActions::Sync(bool syncAll, QWidget* parent)
{
    if (transfers_ && transfers_->sync)
        return transfers_->sync(syncAll, parent);
    mCommon::ShowErrorMessage(0, QStringLiteral("Syncrhonizing"),
                              QStringLiteral("Synchronization with the clearinghouse is not "
                                             "available in this version yet."),
                              QString(), msgbox::vbCritical, parent);
    return false;
}

namespace {

std::shared_ptr<IStartupActions>& actions()
{
    static std::shared_ptr<IStartupActions> a = std::make_shared<DefaultStartupActions>();
    return a;
}

class DialogAccountPrompt : public IAccountPrompt
{
public:
    bool AskAccount(QWidget* parent) override
    {
        frmAccount dialog(parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

std::shared_ptr<IAccountPrompt>& prompt()
{
    static std::shared_ptr<IAccountPrompt> p = std::make_shared<DialogAccountPrompt>();
    return p;
}

} // namespace

void setStartupActions(std::shared_ptr<IStartupActions> a)
{
    actions() = a ? std::move(a) : std::make_shared<DefaultStartupActions>();
}

IStartupActions& startupActions()
{
    return *actions();
}

void setAccountPrompt(std::shared_ptr<IAccountPrompt> p)
{
    prompt() = p ? std::move(p) : std::make_shared<DialogAccountPrompt>();
}

IAccountPrompt& accountPrompt()
{
    return *prompt();
}
