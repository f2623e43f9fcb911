/*
 * Runs a data synchronisation, an update check and the transfers due on a schedule, and registers
 * all three as callbacks on context.transfers. A scheduled run works out whether a synchronisation
 * is due, asks about pending claims, and then ends in a send/receive, a synchronisation or
 * nothing. Function-local statics hold what calls share: the closing pause, the installer starter
 * and the flag that keeps synchronisations from overlapping. Sync turns the errors it catches into
 * a message box and a false result, whereas ScheduleDue throws and leaves the box to its caller.
 */
#include "app/shell/sync/mSync.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/shell/AppControl.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/StartupActions.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/text/TimeStamp.h"
#include "services/SettingsBracket.h"
#include "sync/CSyncDataInt.h"
#include "ui/wexlan/CMsgBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <exception>
#include <optional>

namespace mSync {

namespace {

int& completionPauseMs()
{
    static int ms = 2000;
    return ms;
}

std::function<bool(const QString&)>& installerStarter()
{
    static std::function<bool(const QString&)> starter = [](const QString& path) {
        return QProcess::startDetached(path, {});
    };
    return starter;
}

// Lets the windows repaint while the pause runs.
void pause(int ms)
{
    // With 0 ms the deadline has already expired, so no events are processed at all. Otherwise the
    // pause can overrun slightly, because the deadline is checked only between rounds of event
    // handling and a 10 ms sleep.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// An MvError from the read becomes nullopt, meaning no stored date. That differs from a stored
// empty string, and Sync relies on the difference when it decides whether there is a date to put
// back.
std::optional<QString> readLastSyncDate()
{
    services::SettingsBracket bracket;
    try {
        return services::ReadSetting(QStringLiteral("sLastSyncDate"));
    } catch (const MvError&) {
        return std::nullopt;
    }
}

// A clearinghouse on this machine (the local simulator) is reached without the internet.
bool serverOnThisMachine()
{
    const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
    // The scheme lets QUrl split a name such as "localhost:8080" into host and port; without it
    // "localhost" would be taken for the scheme.
    const QString host = QUrl(QStringLiteral("http://") + settings->ServerName()).host();
    // QHostAddress recognises literal addresses only, such as 127.0.0.1. A host name gives a null
    // address, which is not loopback, so "localhost" needs its own comparison.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool& syncRunning()
{
    static bool running = false;
    return running;
}

} // namespace

void setCompletionPauseMs(int ms)
{
    completionPauseMs() = ms;
}

void setInstallerStarter(std::function<bool(const QString&)> starter)
{
    // An empty function brings back the default starter, so the stored one can be called without a
    // check.
    installerStarter() = starter ? std::move(starter) : [](const QString& path) {
        return QProcess::startDetached(path, {});
    };
}

bool Sync(app::AppContext& context, bool blnSyncAll, QWidget* owner)
{
    // The progress handlers yield to the message loop; a second command meanwhile must
    // not start a run over the first one's reply files.
    if (syncRunning())
        return true;
    syncRunning() = true;
    // Clears the flag on every way out, exceptions included. Without it one failed run would make
    // later calls return true without synchronising.
    struct Done
    {
        ~Done() { syncRunning() = false; }
    } done;

    std::optional<QString> previous;
    bool deleted = false;
    // Puts the old date back only if this run deleted it and there was one. The date is read again
    // first, so that a newer one written during the run is not overwritten. Errors are swallowed
    // here because this also runs inside the catch blocks, where a second exception would hide the
    // first and escape Sync.
    const auto restore = [&] {
        if (!deleted || !previous)
            return;
        try {
            if (!readLastSyncDate()) {
                services::SettingsBracket bracket;
                services::WriteSetting(QStringLiteral("sLastSyncDate"), *previous);
            }
        } catch (...) {
        }
    };
    try {
        CSyncDataInt oSyncData;
        CMsgBox oMsgBox;
        {
            services::SettingsBracket bracket;
            mFormsDentSettings::SetPrivateBrand(QStringLiteral("1"));
        }
        if (!owner && app::mainWindow())
            owner = app::mainWindow()->widget();
        const auto& ensureInternetConnection = context.web.ensureInternetConnection;
        // A check that throws goes straight to the catch blocks while deleted is still false, so
        // the stored date is left alone.
        if (ensureInternetConnection && !serverOnThisMachine())
            ensureInternetConnection(owner);

        oMsgBox.setDetailsAsMsgBox(true);
        oMsgBox.setManualProgressBar(true);
        oMsgBox.setFormTitle(kAppTitle);
        oMsgBox.Clear(false);
        oMsgBox.EnableClose();

        // Only now, with the connection up and the downloads about to begin, is the last
        // time forgotten, so that the server sends everything again.
        if (blnSyncAll) {
            // The old value must be read before the deletion, as restore has no other source for
            // it.
            previous = readLastSyncDate();
            mFormsDentSettings::DeleteLastSyncDate();
            deleted = true;
        }
        oSyncData.setLanguage(LNG_ENGLISH);
        const bool completed = oSyncData.SyncAllData(blnSyncAll);
        if (!completed) {
            // The window keeps the reason (its lines and details) until the user closes it.
            restore();
            oMsgBox.AddMsg(QStringLiteral("Synchronization did not complete: see View Detail..."),
                           icqStop, 0);
            oMsgBox.EnableClose();
            return true;
        }
        oMsgBox.AddMsg(QStringLiteral("Synchronization completed."), icqNone, 0);
        // Keeps the completion line on screen for a moment before the window closes.
        pause(completionPauseMs());
        oMsgBox.CloseWindow();
        return true;
    } catch (const MvError& e) {
        restore();
        mCommon::ShowErrorMessage(0, QStringLiteral("Syncrhonizing"), e.description(), QString(),
                                  msgbox::vbCritical, owner);
        return false;
    } catch (const std::exception& e) {
        restore();
        mCommon::ShowErrorMessage(0, QStringLiteral("Syncrhonizing"),
                                  QString::fromLocal8Bit(e.what()), QString(), msgbox::vbCritical,
                                  owner);
        return false;
    }
}

bool UpdChk(app::AppContext& context, bool ShowNotUpdFoundMessage)
{
    return guardedUpdateCheck([&] {
        auto oProdUpMng = createUpdateManager();
        if (context.claim.blnClaimChanged) {
            msgbox::MsgBox(QStringLiteral("Please save the current claim before starting the "
                                          "Upgrade Application process."),
                           msgbox::vbExclamation);
            // An unsaved claim postpones the check without counting as a failure, so the first run
            // may go on.
            return true;
        }
        // A critical update left uninstalled has ended the program: that is a failure, so
        // the first run stops there.
        return reportUpdates(*oProdUpMng, ShowNotUpdFoundMessage) && !appcontrol::EndRequested();
    });
}

void oProdUpMng_OnUpdateDownloaded(bool Errors, const QString& UpdateFullPath)
{
    if (Errors)
        return;
    AppUpgradeDownloaded = true;
    const QString tail = QStringLiteral("\r\nPlease run the application again after the upgrade "
                                        "is completed.");
    const QString text = AppUpgradeAsFirstTime
                             ? QStringLiteral("The upgrade has been downloaded successfully.")
                             : QStringLiteral("The upgrade has been downloaded successfully. \r\n"
                                              "The ") +
                                   kAppTitle + QStringLiteral(" will now be closed.");
    msgbox::MsgBox(text + tail, msgbox::vbInformation);
    // The installer must be started before EndProgram, since it runs as a detached process that
    // can outlive this one.
    installerStarter()(UpdateFullPath);
    appcontrol::EndProgram();
}

bool ScheduleDue(qint32 syncOption, const QString& lastSyncDate, const QDateTime& now)
{
    if (syncOption == 0)
        return false;
    if (syncOption == 1)
        return true;
    if (syncOption < 2 || syncOption > 4)
        return false;
    // An empty date stands for a very old one, so a program that has never synchronised is due
    // under options 2 to 4.
    const QString text =
        lastSyncDate.isEmpty() ? QStringLiteral("2001-01-01 00:00:00") : lastSyncDate;
    const QDateTime last = text::parseTimeStamp(text);
    if (!last.isValid())
        throw MvError(13, QString(), QStringLiteral("Type mismatch: ") + text);
    // Compares for difference, not for later, so a stored date in the future also counts as due.
    if (syncOption == 2)
        return last.date() != now.date();
    // Clock-hour boundaries between the two times, not the time elapsed.
    const auto hourIndex = [](const QDateTime& t) {
        return static_cast<qint64>(QDate(2001, 1, 1).daysTo(t.date())) * 24 + t.time().hour();
    };
    const qint64 boundaries = hourIndex(now) - hourIndex(last);
    return boundaries >= (syncOption == 3 ? 2 : 4);
}

void RunScheduledTransfers(app::AppContext& context, qint32 syncOption, qint32 sendRecvOption)
{
    app::Transfers& views = context.transfers;
    bool due = false;
    if (views.isScheduleDue) {
        due = views.isScheduleDue(syncOption);
    } else {
        try {
            // Options 0 and 1 never look at the date, so the setting is not read for them. A
            // missing date becomes an empty string, which ScheduleDue treats as very old.
            due = ScheduleDue(syncOption,
                              syncOption > 1 ? readLastSyncDate().value_or(QString()) : QString(),
                              QDateTime::currentDateTime());
        } catch (const MvError& e) {
            mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical);
            due = false;
        }
    }
    // due is handed to the callback, which may clear it: a user who answers No can thereby cancel
    // the synchronisation in the branch below as well. This call must therefore come before due is
    // tested.
    const bool sendReceive =
        views.askSendPendingClaims && views.askSendPendingClaims(sendRecvOption, due);
    if (sendReceive) {
        if (views.sendReceiveBatches)
            views.sendReceiveBatches(due);
    } else if (due) {
        // Goes through the registered callback first, so that a replacement for sync is honoured
        // here too.
        if (views.sync)
            views.sync(false, nullptr);
        else
            Sync(context, false, nullptr);
    }
}

// The callbacks keep a reference to context, so it must outlive any copy of them. Installing again
// overwrites whatever was registered before.
void install(app::AppContext& context)
{
    app::Transfers& views = context.transfers;
    views.sync = [&context](bool syncAll, QWidget* owner) { return Sync(context, syncAll, owner); };
    views.updChk = [&context](bool show) { return UpdChk(context, show); };
    views.runScheduledTransfers = [&context](qint32 syncOption, qint32 sendRecvOption) {
        RunScheduledTransfers(context, syncOption, sendRecvOption);
    };
}

} // namespace mSync
