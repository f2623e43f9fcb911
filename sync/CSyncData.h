#pragma once

#include "sync/SyncTypes.h"

#include <QString>

#include <memory>

namespace db {
class Connection;
}
namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

// Receives the events of a running synchronisation, synchronously on the caller's thread.
// A listener that sets Cancel stops the run at once.
class CSyncDataEvents
{
public:
    virtual ~CSyncDataEvents() = default;
    virtual void OnTaskProgress(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, double Percent,
                                bool& Cancel) = 0;
    virtual void OnOverAllProgress(TASK_TYPE TaskTypeID, double Percent, bool& Cancel) = 0;
    virtual void OnError(TASK_TYPE TaskTypeID, SYNC_TASKS TaskID, const QString& ErrorMessage) = 0;
    // Asked while a request is on the wire, so a cancel need not wait for its reply; a
    // set Cancel ends the request at once.
    virtual void OnTransferring(bool& Cancel) { Q_UNUSED(Cancel); }
};

// The reference-data synchroniser: one request per kind of reference data to the
// clearinghouse's synchronisation page, the reply kept as "Sync<N>.xml" in the library's
// folder, then applied to the database or the settings file. One object serves one run;
// created as "Nuvrel.CSyncData".
//
// Each apply runs in one transaction, so a failed or cancelled apply leaves the tables as
// they were. A download first removes the reply file it replaces, so a reply left by an
// earlier run is never applied. The reply is kept as the server sent it, owner-only (it
// holds the account's and the providers' data), and removed after its apply, whether it
// succeeded or failed. A reply is a "Rows" element of "R" rows; anything else fails.
class CSyncData
{
public:
    CSyncData();
    ~CSyncData();
    CSyncData(const CSyncData&) = delete;
    CSyncData& operator=(const CSyncData&) = delete;

    void setEnableEvents(bool value) { enableEvents_ = value; }
    bool EnableEvents() const { return enableEvents_; }
    void setListener(CSyncDataEvents* listener) { listener_ = listener; }

    // Downloads, then applies, then records the time at which the run started as
    // sLastSyncDate. True when every step succeeded.
    bool SyncAllData(bool blnSyncAll = true);

    // Full path of the saved reply, or "False".
    QString SyncICD9Codes();
    QString SyncProcedureCodes();
    QString SyncEntities();
    QString SyncMasterProviders();
    QString SyncCHSettings();

    // True when the file was applied and deleted. An empty or unreadable name downloads
    // the reply first.
    bool ApplySyncICD9Codes(const QString& FileName = QString());
    bool ApplySyncProcedureCodes(const QString& FileName = QString());
    bool ApplySyncEntities(const QString& FileName = QString());
    bool ApplySyncMasterProviders(const QString& FileName = QString());
    bool ApplySyncCHSettings(const QString& FileName = QString());

    // The LastUpdate sent with every request of this object.
    const QString& LastSyncDate() const { return lastSyncDate_; }

    // "yyyy-mm-dd HH:MM:SS" of the current local time.
    static QString NowText();
    // The folder of the reply files: the library's folder unless set (tests).
    static QString replyFolder();
    static void setReplyFolder(const QString& folder); // "" restores the default
    static QString replyFilePath(int requestId);
    // Settings that only the installation itself writes, never a reply.
    static bool isLocalOnlySetting(const QString& key, const QString& value);
    // done x 100 / total to the nearest whole number, halves to the even one.
    static int wholePercent(qint64 done, qint64 total);

private:
    struct Task;
    static const Task& task(SYNC_TASKS id);

    // The reply text as received, checked to be a document of rows.
    QString sendRequest(int requestId);
    void openConnection();
    QString download(SYNC_TASKS id);
    bool apply(SYNC_TASKS id, const QString& fileName);
    // The rows of one reply; false when cancelled.
    bool applyCodes(SYNC_TASKS id, const pugi::xml_node& root, int total);
    bool applyEntities(const pugi::xml_node& root, int total);
    bool applyProviders(const pugi::xml_node& root, int total);
    bool applyChSettings(const pugi::xml_node& root);

    bool taskProgress(TASK_TYPE type, SYNC_TASKS id, double percent);
    // Reports an update's progress only when its whole percent moves; true when cancelled.
    bool wholePercentProgress(SYNC_TASKS id, int done, int total, int& lastPercent);
    bool overall(TASK_TYPE type, double percent);
    void error(TASK_TYPE type, SYNC_TASKS id, const QString& message);

    std::unique_ptr<db::Connection> connection_;
    bool enableEvents_ = false;
    CSyncDataEvents* listener_ = nullptr;
    QString lastSyncDate_;
    QString userName_;
    QString password_;
};
