#pragma once

#include "claimfile/ClaimVariableMap.h"
#include "claimfile/ICUtils.h"
#include "claimfile/VasquilSettings.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "sync/CReceiveFiles.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class CWebTransport;
class ProgressWindow;
namespace db {
class Recordset;
}

// A reply to a post that lacks the attributes that say whether it was accepted.
constexpr int kErrInvalidPostReply = kObjectErrorBase + 1401;
// The clearinghouse refused the account password.
constexpr int kErrRefusedAccount = 401;
inline constexpr const char* kRefusedAccountSource = "MvBrkComService";

// Settings of the pauses while waiting for acknowledgements, in milliseconds.
inline constexpr const char* kFirstPollWaitKey = "ReceiveFirstWait";
inline constexpr const char* kNextPollWaitKey = "ReceiveNextWait";
inline constexpr const char* kStatusUpdateWaitKey = "StatusUpdateWait";

class CUtils : public ICUtils, private CReceiveFilesEvents
{
public:
    // Opens the object's own connection (ConnectionString), reads the account user name
    // and opens the progress window with "Starting Transmission"; a failure of any of these
    // fails the creation.
    CUtils();
    ~CUtils() override;

    int DorviquehWnd() const override { return hWnd_; }
    void setDorviquehWnd(int hWnd) override { hWnd_ = hWnd; }
    QString AppName() const override;
    void setAppName(const QString& name) override;
    QString AppTitle() const override;
    void setAppTitle(const QString& title) override;
    QString AppVersion() const override;
    void setAppVersion(const QString& version) override;

    void GenerateXMLX12(int BatchID, const QString& BatchNo, int BatchCount) override;
    bool SendAndReceive(bool blnSync) override;

    int batchesPrepared() const { return lngBatchesPrepared_; }
    int docsPosted() const { return lngDocsPosted_; }
    int acksReceived() const { return lngAcksReceived_; }
    int docsHeld() const { return lngDocsHeld_; }
    // The full synchronisation after a transfer; tests put their own in its place (an
    // empty function restores CSyncDataInt).
    using Synchronizer = std::function<bool()>;
    static void setSynchronizer(Synchronizer synchronizer);
    // Tests fix the clock of the documents.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

private:
    void EnsureInternetConnection();
    bool SendOutbox();
    // Ends the run's lines with the warning about documents left queued; false when none.
    bool showHeldDocuments();
    // code, when given, receives the reply's EC; it stays empty for a blank or unreadable
    // reply.
    bool ParseServerReply(const QString& reply, QString& text,
                          std::optional<QString>* code = nullptr);
    void ReportSendError(int messageNo, qint64 msgId, const QString& docNo,
                         const QString& description, bool blnSent);
    bool ReceiveReplies();
    bool poll();
    bool SynchronizeReferenceData();
    void showReceiving(int icon);
    void afterStatusUpdate();
    QVariant batchOf(const QString& refControlNumber);

    // The receiving object's events.
    void OnDownloadData(int FilesFound, bool MoreFiles, bool& Cancel) override;
    void OnTransAcknowledgement(const QString& ControlNumber, const QString& RefControlNumber,
                                int Errors, bool& Cancel) override;
    void OnFxAcknowledgement(const QString& ControlNumber, bool& Cancel) override;
    void OnNotification(const QString& RefControlNumber, const QString& ReferenceNumber, int Errors,
                        bool& Cancel) override;
    void OnFileReceived(const QString& ControlNumber, const QString& TransactionID,
                        bool& Cancel) override;
    void OnEndReceiving() override;
    void OnMarkDownloaded(bool& Cancel) override;
    void OnMessageSetAside(const QString& MsgID, const QString& Reason,
                           const QString& KeptAs) override;
    void OnTransferring(bool& Cancel) override;
    void countReceived();
    // The statuses of one message are made visible, with one pause, before the next one.
    void flushStatusUpdate();

    int hWnd_ = 0;
    QString strUserName_;
    ClaimVariableMap map_;
    VasquilSettings settings_;
    db::Connection oSessionConnection_;
    std::unique_ptr<ProgressWindow> oMsgBox_;
    bool blnCancel_ = false;
    int lngLinePos_ = 0;
    int lngBatchesPrepared_ = 0;
    int lngStepTotal_ = 0;
    int lngStepDone_ = 0;
    int lngDocsPosted_ = 0;
    int lngAcksReceived_ = 0;
    // Queued documents the posting left alone (refused too often, or another account's).
    int lngDocsHeld_ = 0;
    int firstPollWait_ = 6000;
    int nextPollWait_ = 4000;
    int statusUpdateWait_ = 500;
    bool statusUpdatePending_ = false;
    std::unique_ptr<CReceiveFiles> oReceive_;
    std::function<QDateTime()> now_;
};
