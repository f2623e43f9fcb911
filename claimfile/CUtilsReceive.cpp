// The receiving step, the statuses that the acknowledgements move on, and the
// synchronisation that may follow.
#include "claimfile/CUtils.h"

#include "claimfile/ProgressWindow.h"
#include "platform/db/Values.h"
#include "sync/CSyncDataInt.h"
#include "ui/wexlan/IconQualifier.h"

namespace {

CUtils::Synchronizer& synchronizer()
{
    static CUtils::Synchronizer s;
    return s;
}

const QString kReceiving = QStringLiteral("Receiving Message: ");
constexpr int kExtraPolls = 4;

} // namespace

void CUtils::setSynchronizer(Synchronizer s)
{
    synchronizer() = std::move(s);
}

void CUtils::showReceiving(int icon)
{
    lngLinePos_ = oMsgBox_->AddMsg(
        kReceiving + QStringLiteral("%1 / %2").arg(lngStepDone_).arg(lngStepTotal_), icon,
        lngLinePos_);
}

bool CUtils::poll()
{
    int fileCount = 0;
    try {
        const bool result = oReceive_->ReceiveFiles(fileCount);
        flushStatusUpdate();
        return result;
    } catch (const MvError& e) {
        statusUpdatePending_ = false;
        try {
            afterStatusUpdate();
        } catch (const MvError&) {
        }
        oMsgBox_->ChangeLastTo(icqStop);
        oMsgBox_->AddDetail(QStringLiteral("ERROR: ") + e.description() + QStringLiteral(" (") +
                                e.source() + QStringLiteral(")"),
                            icqStop, true);
        throw;
    }
}

bool CUtils::ReceiveReplies()
{
    oReceive_ = std::make_unique<CReceiveFiles>();
    oReceive_->setListener(this);
    struct Release
    {
        std::unique_ptr<CReceiveFiles>& r;
        ~Release() { r.reset(); }
    } release{oReceive_};

    lngStepTotal_ = lngStepDone_ = lngLinePos_ = 0;
    lngLinePos_ = oMsgBox_->AddMsg(kReceiving, icqTime);
    oMsgBox_->Pause(firstPollWait_);
    oMsgBox_->AddMsg(kReceiving, icqRun, lngLinePos_);
    oMsgBox_->ProcessEvents();
    if (blnCancel_)
        return false;

    try {
        bool result = poll();
        for (int extra = 0; result && lngAcksReceived_ < lngDocsPosted_ && extra < kExtraPolls;
             ++extra) {
            oMsgBox_->ProcessEvents();
            if (blnCancel_)
                return false;
            lngStepTotal_ = lngStepDone_ = lngLinePos_ = 0;
            lngLinePos_ = oMsgBox_->AddMsg(kReceiving, icqTime);
            oMsgBox_->Pause(nextPollWait_);
            oMsgBox_->AddMsg(kReceiving, icqRun, lngLinePos_);
            result = poll();
        }
        return result;
    } catch (const MvError&) {
        return false;
    }
}

void CUtils::OnTransferring(bool& Cancel)
{
    oMsgBox_->ProcessEvents();
    Cancel = blnCancel_;
}

void CUtils::OnMessageSetAside(const QString& MsgID, const QString& Reason, const QString& KeptAs)
{
    flushStatusUpdate();
    oMsgBox_->AddMsg(QStringLiteral("Message %1 set aside").arg(MsgID), icqWarn);
    oMsgBox_->AddDetail(
        QStringLiteral("Message %1 could not be handled and was set aside: ").arg(MsgID) + Reason +
            (KeptAs.isEmpty() ? QStringLiteral(". It could not be kept and stays at the "
                                               "clearinghouse.")
                              : QStringLiteral(". It is kept as ") + KeptAs +
                                    QStringLiteral(" for your support desk.")),
        icqWarn, true);
    // The line of the run goes on below the warning.
    lngLinePos_ = 0;
    showReceiving(icqRun);
}

void CUtils::OnDownloadData(int FilesFound, bool, bool&)
{
    lngStepTotal_ += FilesFound;
    oMsgBox_->ChangeProgressBar(lngStepTotal_ > 0 ? 100.0 * lngStepDone_ / lngStepTotal_ : 100);
    showReceiving(icqRun);
}

void CUtils::countReceived()
{
    ++lngStepDone_;
    showReceiving(icqRun);
    if (lngStepTotal_ > 0)
        oMsgBox_->ChangeProgressBar(100.0 * lngStepDone_ / lngStepTotal_);
}

void CUtils::OnFileReceived(const QString&, const QString&, bool&)
{
    flushStatusUpdate();
    countReceived();
}

void CUtils::OnFxAcknowledgement(const QString&, bool&)
{
    flushStatusUpdate();
    countReceived();
}

void CUtils::OnMarkDownloaded(bool&)
{
    flushStatusUpdate();
}

void CUtils::OnEndReceiving()
{
    flushStatusUpdate();
    oMsgBox_->ChangeLastTo(icqOK);
}

QVariant CUtils::batchOf(const QString& refControlNumber)
{
    if (refControlNumber.isEmpty())
        return {};
    return oSessionConnection_.scalar(
        QStringLiteral("SELECT BatchID FROM ClaimBatches WHERE InterchangeControlNumber = ? "
                       "ORDER BY BatchID DESC LIMIT 1"),
        {refControlNumber});
}

void CUtils::flushStatusUpdate()
{
    if (!statusUpdatePending_)
        return;
    statusUpdatePending_ = false;
    afterStatusUpdate();
}

void CUtils::afterStatusUpdate()
{
    // The main program's own connection must see the new statuses.
    const QString connection = oSessionConnection_.connectionString();
    oSessionConnection_.close();
    oMsgBox_->ProcessEvents();
    oMsgBox_->Pause(statusUpdateWait_);
    oSessionConnection_.open(connection);
}

void CUtils::OnTransAcknowledgement(const QString&, const QString& RefControlNumber, int Errors,
                                    bool&)
{
    flushStatusUpdate();
    ++lngAcksReceived_;
    countReceived();
    const QString status = Errors > 0 ? QStringLiteral("X") : QStringLiteral("V");
    const QVariant batch = batchOf(RefControlNumber);
    if (!batch.isValid())
        return;
    const QVariant now = db::dateTimeValue(now_());
    // An acknowledgement that arrives after the batch's notification must not take the
    // batch back to "V"; a rejected interchange always counts.
    if (status == QLatin1String("X"))
        oSessionConnection_.execute(
            QStringLiteral("UPDATE ClaimBatches SET Status = ?, StatusDate = ? WHERE BatchID = ?"),
            {status, now, batch});
    else
        oSessionConnection_.execute(QStringLiteral("UPDATE ClaimBatches SET Status = ?, "
                                                   "StatusDate = ? WHERE BatchID = ? AND "
                                                   "Status = 'W'"),
                                    {status, now, batch});
    oSessionConnection_.execute(QStringLiteral("UPDATE Claims SET Status = ?, StatusDate = ? "
                                               "WHERE BatchID = ? AND Status = 'W'"),
                                {status, now, batch});
    afterStatusUpdate();
}

void CUtils::OnNotification(const QString& RefControlNumber, const QString& ReferenceNumber,
                            int Errors, bool&)
{
    const QString status = Errors == 0   ? QStringLiteral("P")
                           : Errors == 1 ? QStringLiteral("X")
                                         : QStringLiteral("D");
    const QVariant batch = batchOf(RefControlNumber);
    if (!batch.isValid())
        return;
    const QVariant now = db::dateTimeValue(now_());
    if (!ReferenceNumber.isEmpty())
        oSessionConnection_.execute(QStringLiteral("UPDATE Claims SET Status = ?, StatusDate = ? "
                                                   "WHERE BatchID = ? AND ClaimNumber = ?"),
                                    {status, now, batch, ReferenceNumber});
    else
        oSessionConnection_.execute(QStringLiteral("UPDATE Claims SET Status = ?, StatusDate = ? "
                                                   "WHERE BatchID = ? AND Status IN ('V', 'X')"),
                                    {status, now, batch});

    const int errors = oSessionConnection_
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE BatchID = ? "
                                                  "AND Status = 'X'"),
                                   {batch})
                           .toInt();
    const int waiting = oSessionConnection_
                            .scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE BatchID = ? "
                                                   "AND Status = 'W'"),
                                    {batch})
                            .toInt();
    // A batch whose claims still wait for their acknowledgement is not processed yet.
    if (errors > 0 || waiting == 0)
        oSessionConnection_.execute(
            QStringLiteral("UPDATE ClaimBatches SET Status = ?, StatusDate = ? WHERE BatchID = ?"),
            {errors > 0 ? QStringLiteral("X") : QStringLiteral("P"), now, batch});
    // A notification raises this once per error row: its statuses are made visible once,
    // when the message has been handled.
    statusUpdatePending_ = true;
}

bool CUtils::SynchronizeReferenceData()
{
    bool ok = false;
    try {
        if (synchronizer()) {
            ok = synchronizer()();
        } else {
            CSyncDataInt sync;
            sync.setLanguage(0);
            ok = sync.SyncAllData(true);
        }
    } catch (const MvError& e) {
        oMsgBox_->ChangeLastTo(icqStop);
        oMsgBox_->AddDetail(QStringLiteral("ERROR: ") + e.description() + QStringLiteral(" (") +
                                e.source() + QStringLiteral(")"),
                            icqStop, true);
        return false;
    }
    // The transfer itself is done. A synchronisation that did not complete has said why in
    // its own lines and details: one closing line points there, and the window waits for the
    // user instead of closing over it.
    if (!ok) {
        oMsgBox_->AddMsg(QStringLiteral("Synchronization did not complete: see View Detail..."),
                         icqStop);
        showHeldDocuments();
        oMsgBox_->EnableClose();
        return true;
    }
    oMsgBox_->AddMsg(QStringLiteral("Synchronization completed."), icqNone);
    if (showHeldDocuments())
        return true;
    oMsgBox_->Pause(2000);
    oMsgBox_->CloseWindow();
    return true;
}
