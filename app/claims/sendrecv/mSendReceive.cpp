#include "app/claims/sendrecv/mSendReceive.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "claimfile/ICUtils.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"

#include <QLocale>

#include <memory>

namespace mSendReceive {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Claims in these statuses keep their batch from being sent.
// Claims that hold their batch back. A claim begun and left without a member or a line
// (New Claim, then nothing typed) holds nothing the batch could miss, so it does not.
const QString kUnfinished =
    QStringLiteral("Status IN ('E', 'O', 'N', 'X') AND NOT (COALESCE(InsuredID, 0) = 0 AND "
                   "COALESCE(PatientID, 0) = 0 AND NOT EXISTS (SELECT 1 FROM ClaimsDetails D "
                   "WHERE D.ClaimID = Claims.ClaimID))");

db::Connection& connection(app::AppContext& context)
{
    if (!context.connection)
        throw MvError(91, QStringLiteral("SendReceiveBatches"),
                      QStringLiteral("Object variable or With block variable not set"));
    return *context.connection;
}

QString lines(const db::Recordset& rows, const QString& countField)
{
    QString out;
    for (int i = 0; i < rows.recordCount(); ++i)
        out += rows.textAt(i, QStringLiteral("BatchNumber")) + QStringLiteral("\t\t") +
               rows.textAt(i, countField) + kCRLF;
    return out;
}

QWidget* owner()
{
    return app::mainWindow() ? app::mainWindow()->widget() : nullptr;
}

QDate parseDay(const QString& text)
{
    QDate d = QLocale::system().toDate(text, QLocale::ShortFormat);
    if (!d.isValid())
        d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    return d;
}

// The update check after at most one successful run a day.
void checkForUpdateOncePerDay(app::AppContext& context)
{
    mFormsDentSettings::OpenSettings();
    const QDate last = parseDay(mFormsDentSettings::GetLastUpdateCheck());
    const QDate today = QDate::currentDate();
    if (!last.isValid() || today > last) {
        if (app::mainWindow())
            app::mainWindow()->UpdChk(false);
        else if (context.transfers.updChk)
            context.transfers.updChk(false);
        // A failed update check closes the shared settings object; the day is still kept.
        mFormsDentSettings::OpenSettings();
        mFormsDentSettings::SetLastUpdateCheck(
            QLocale::system().toString(today, QLocale::ShortFormat));
        mFormsDentSettings::CloseSettings();
    }
    mFormsDentSettings::CloseSettings();
}

// Steps 4 to 9: one transmission of the batches that are ready now.
bool transmit(app::AppContext& context, bool blnSync)
{
    const auto ready = connection(context).query(
        QStringLiteral("SELECT DISTINCT BatchID, BatchNumber FROM Claims WHERE BatchID <> 0 AND "
                       "Status = 'S' AND BatchID NOT IN (SELECT BatchID FROM Claims WHERE ") +
        kUnfinished + QStringLiteral(") ORDER BY BatchID"));
    const int n = ready.recordCount();

    const auto utils = CreateObject<ICUtils>(QString::fromLatin1(vasquil::kCUtilsClassName));
    utils->setAppName(kAppShortName);
    utils->setAppTitle(kAppTitle);
    utils->setAppVersion(programVersionText());
    for (int i = 0; i < n; ++i)
        utils->GenerateXMLX12(ready.at(i, QStringLiteral("BatchID")).toInt(),
                              ready.textAt(i, QStringLiteral("BatchNumber")), n);
    if (!utils->SendAndReceive(blnSync))
        return false;

    // Changes still unsaved here are those the user chose not to save before the run: not
    // saving is not dropping, so the switch to the tracking view neither asks again nor
    // removes a new claim, and the update check is not held up waiting for a save.
    context.claim.blnClaimChanged = false;
    if (app::mainWindow())
        app::mainWindow()->SetItemType(app::kViewTracking);
    checkForUpdateOncePerDay(context);
    if (app::mainWindow())
        app::mainWindow()->ShowInfoBar();
    else if (context.web.showInfoBar)
        context.web.showInfoBar();
    return true;
}

} // namespace

bool SendReceiveBatches(app::AppContext& context, bool blnSync)
{
    try {
        auto& claim = context.claim;
        if (claim.blnClaimChanged) {
            const int answer = msgbox::MsgBox(
                QStringLiteral("Current claim is not saved. Would you like to save it now?"),
                msgbox::vbQuestion | msgbox::vbYesNoCancel, QString(), owner());
            if (answer == msgbox::vbCancel)
                return false;
            if (answer == msgbox::vbYes && (!app::mainWindow() || !app::mainWindow()->SaveClaim()))
                return false;
        }

        const auto opened = connection(context).query(
            QStringLiteral("SELECT BatchNumber, COUNT(*) AS OpenedClaims FROM Claims WHERE "
                           "BatchID <> 0 AND ") +
            kUnfinished + QStringLiteral(" GROUP BY BatchNumber ORDER BY BatchNumber"));
        if (!opened.isEmpty()) {
            const auto sendable = connection(context).query(
                QStringLiteral("SELECT BatchNumber, COUNT(*) AS ClosedClaims FROM Claims WHERE "
                               "BatchID <> 0 AND Status = 'S' AND BatchID NOT IN (SELECT BatchID "
                               "FROM Claims WHERE ") +
                kUnfinished + QStringLiteral(") GROUP BY BatchNumber ORDER BY BatchNumber"));
            const QString text =
                QStringLiteral("The following batch(es) have opened claim(s), please save") +
                kCRLF +
                QStringLiteral("(that) those claim(s) before trying to transmit the batch(s).") +
                kCRLF + kCRLF + QStringLiteral("Batch:\t\t\tOpened Claim(s): ") + kCRLF +
                lines(opened, QStringLiteral("OpenedClaims")) + kCRLF +
                QStringLiteral("Only this (these) batch(es) will be sent: ") + kCRLF + kCRLF +
                QStringLiteral("Batch:\t\t\tSaved Claim(s): ") + kCRLF +
                lines(sendable, QStringLiteral("ClosedClaims")) + kCRLF + kCRLF +
                QStringLiteral("Cancel Send/Receive?");
            if (msgbox::MsgBox(text, msgbox::vbQuestion | msgbox::vbYesNo,
                               QStringLiteral("Opened Claims"), owner()) == msgbox::vbYes)
                return false;
        }
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  owner());
        return false;
    }

    for (;;) {
        try {
            return transmit(context, blnSync);
        } catch (const MvError& e) {
            if (e.number() == 401 && e.source() == QLatin1String("MvBrkComService")) {
                const auto& confirm = context.web.confirmAccountPassword;
                if (confirm && confirm(owner()))
                    continue;
                mCommon::ShowErrorMessage(0, QStringLiteral("Server authentication"),
                                          QStringLiteral("Invalid password"), QString(),
                                          msgbox::vbExclamation, owner());
                return false;
            }
            mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                      owner());
            return false;
        }
    }
}

bool ScheduleDueAt(qint32 syncOption, const QString& lastSyncDate, const QDateTime& now, bool* ok)
{
    if (ok)
        *ok = true;
    if (syncOption == 0)
        return false;
    if (syncOption == 1)
        return true;
    if (syncOption < 2 || syncOption > 4)
        return false;
    const QString text =
        lastSyncDate.trimmed().isEmpty() ? QStringLiteral("2001-01-01 00:00:00") : lastSyncDate;
    const QDateTime last =
        QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!last.isValid()) {
        if (ok)
            *ok = false;
        return false;
    }
    if (syncOption == 2)
        return last.date() != now.date();
    // Clock-hour boundaries between the two moments, not elapsed hours.
    const auto hourOf = [](const QDateTime& t) {
        return QDateTime(t.date(), QTime(t.time().hour(), 0)).toSecsSinceEpoch() / 3600;
    };
    const qint64 boundaries = hourOf(now) - hourOf(last);
    return boundaries >= (syncOption == 3 ? 2 : 4);
}

bool IsScheduleDue(qint32 syncOption)
{
    if (syncOption <= 1)
        return syncOption == 1;
    try {
        QString last;
        mFormsDentSettings::OpenSettings();
        try {
            last = mFormsDentSettings::GetLastSyncDate();
        } catch (const MvError&) {
            last.clear();
        }
        mFormsDentSettings::CloseSettings();
        bool ok = true;
        const bool due = ScheduleDueAt(syncOption, last, QDateTime::currentDateTime(), &ok);
        if (!ok)
            throw MvError(13, QStringLiteral("IsScheduleDue"), QStringLiteral("Type mismatch"));
        return due;
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  owner());
        return false;
    }
}

bool AskSendPendingClaims(app::AppContext& context, qint32 sendRecvOption, bool& syncDue)
{
    if (sendRecvOption != 1)
        return false;
    try {
        const int waiting = connection(context)
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE Status "
                                                       "IN ('S', 'V', 'W')"))
                                .toInt();
        if (waiting == 0)
            return false;
    } catch (const MvError& e) {
        syncDue = false;
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  owner());
        return false;
    }
    const QString text =
        QStringLiteral("You have 'Saved' claim(s) waiting to be transmitted or ") + kCRLF +
        QStringLiteral("claim(s) with 'Waiting Ack' or 'Processing' status pending") + kCRLF +
        QStringLiteral("for a response from the server. ") + kCRLF + kCRLF +
        QStringLiteral("Do you want to perform a Send/Receive now, so your") + kCRLF +
        QStringLiteral("claim(s) can be transmitted and updated?");
    if (msgbox::MsgBox(text, msgbox::vbQuestion | msgbox::vbYesNo,
                       QStringLiteral("Send and Receive"), owner()) == msgbox::vbYes)
        return true;
    syncDue = false;
    return false;
}

void install(app::AppContext& context)
{
    app::Transfers& views = context.transfers;
    // The send/receive run creates the transmission library's class by name.
    vasquil::registerClasses();
    views.sendReceiveBatches = [&context](bool sync) { return SendReceiveBatches(context, sync); };
    views.isScheduleDue = [](qint32 option) { return IsScheduleDue(option); };
    views.askSendPendingClaims = [&context](qint32 option, bool& due) {
        return AskSendPendingClaims(context, option, due);
    };
}

} // namespace mSendReceive
