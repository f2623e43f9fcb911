#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/com/MvError.h"

class CEnvelope;

// One receiving run over the clearinghouse's message list ("/qlvhipaaeng/QlvDirList.asp"):
// each exchange posts the request with the ids taken in the exchange before and reads the
// next page of messages. The connector engine's file receiving and the message receiving
// library share it; a policy holds where the two differ.
namespace msglist {

inline constexpr const char* kPagePath = "/qlvhipaaeng/QlvDirList.asp";

struct Policy
{
    QString pageSize;                   // RH's SZ
    bool readErrorCode = false;         // the reply's EC and ED end the run when EC is not 0
    bool pendingBeforeHandling = true;  // a message's id is pending before it is handled
    bool countBeforeReplyEvent = false; // FileCount grows before the after-reply event
    bool loadAsXml = false;             // CEnvelope::LoadXML, else LoadEnvelope
    bool acknowledgeOnFailure = false;  // one last request with the handled ids on failure
    // A message that cannot be handled ends the run (the connector's document types are
    // the user's to mend); otherwise it is tried again and at last set aside (below).
    bool failOnMessageError = false;
    // A server that keeps announcing more messages must not hold the program: the run
    // fails after this many exchanges.
    int maxExchanges = 1000;
    // A message whose handling fails this many times in one run is set aside (below).
    int maxAttempts = 3;
    // The error of a failed send.
    QString sendErrorSource;
    QString sendErrorText;
    // The source of the connector's EC error.
    QString errorCodeSource;

    static Policy connectorEngine();
    static Policy messageReceiving();
};

// A message taken but not yet acknowledged, with the local name under which the connector
// saved it.
struct PendingMessage
{
    QString id;
    QString fileName; // null: none is sent
    bool operator==(const PendingMessage&) const = default;
};
using PendingList = QList<PendingMessage>;

struct Account
{
    QString serverName;
    bool ssl = true;
    QString userName;
    QString password;
    QString caFile;
};

// The progress points of a run; any that sets cancel ends the run at once.
class Client
{
public:
    virtual ~Client() = default;
    virtual void beforeRequest(bool& cancel) = 0;
    virtual void afterReply(int listed, bool more, bool& cancel) = 0;
    // One listed message, its envelope loaded. Returns false to end the run (a cancel);
    // a message whose handling was cancelled is acknowledged nowhere, unless the policy
    // made it pending before it was handled.
    // fileName: the local name under which the connector saved it, for the acknowledgement.
    virtual bool handleMessage(const QString& msgId, CEnvelope& envelope, QString& fileName) = 0;
    // The pending list changed: emptied after a good reply to the request that carried it,
    // or grown by a handled message. The connector keeps it in its pending file.
    virtual void pendingChanged(const PendingList& pending) { Q_UNUSED(pending); }
    virtual void markedDownloaded(bool& cancel) = 0;
    virtual void endReceiving() = 0;
    // A message that could not be handled maxAttempts times: the client keeps its text
    // (messageXml, the listed element) and tells the user why. True when it was kept, so
    // the message may be acknowledged; otherwise it is only skipped for the rest of the run.
    virtual bool setAside(const QString& msgId, const QString& messageXml, const MvError& why)
    {
        Q_UNUSED(msgId);
        Q_UNUSED(messageXml);
        Q_UNUSED(why);
        return false;
    }
    // Asked while a request is on the wire; a set cancel ends the run at once.
    virtual void transferring(bool& cancel) { Q_UNUSED(cancel); }
};

// Errors of this machine (the database, writing a file), not of a message: they end the
// run, and the message comes again with the next one.
bool isLocalFailure(const MvError& error);

// Errors of the exchange (the object-error base plus these).
inline constexpr int kErrSendFailed = 101;
inline constexpr int kErrInvalidResponse = 102;
inline constexpr int kErrInvalidEnvelope = 103;
inline constexpr int kErrTooManyExchanges = 104;

// True when the run reached its end, false after a cancel. Failures are MvError.
//
// One message that cannot be handled (its envelope does not load, its content is not what
// its kind needs) does not stop the run: it is left unacknowledged and the run goes on with
// the rest; when it has failed maxAttempts times it is set aside. A reply that lists only
// messages which can make no more progress ends the run, as one that lists none does.
// pending: messages taken but not yet acknowledged (the connector keeps them across runs);
// in: sent with the first request, out: what a stopped run left unacknowledged. A message
// leaves the list only when a good reply (well-formed, EC 0 where read, a MoreMsgs flag)
// answered the request that carried it.
bool run(const Policy& policy, const Account& account, Client& client, int& fileCount,
         PendingList* pending = nullptr);

// "True"/"False" in any letter case, or a number (not 0: true); false when neither.
bool parseMoreFlag(const QString& value, bool& more);

} // namespace msglist
