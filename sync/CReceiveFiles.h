#pragma once

#include <QString>

class CEnvelope;
namespace pugi {
class xml_node;
}

// The events of a receiving run, raised on the caller's thread; a listener that sets
// Cancel ends the run at once.
class CReceiveFilesEvents
{
public:
    virtual ~CReceiveFilesEvents() = default;
    virtual void OnStartReceiving(bool& Cancel) { Q_UNUSED(Cancel); }
    virtual void OnDownloadData(int FilesFound, bool MoreFiles, bool& Cancel)
    {
        Q_UNUSED(FilesFound);
        Q_UNUSED(MoreFiles);
        Q_UNUSED(Cancel);
    }
    virtual void OnTransAcknowledgement(const QString& ControlNumber,
                                        const QString& RefControlNumber, int Errors, bool& Cancel)
    {
        Q_UNUSED(ControlNumber);
        Q_UNUSED(RefControlNumber);
        Q_UNUSED(Errors);
        Q_UNUSED(Cancel);
    }
    virtual void OnFxAcknowledgement(const QString& ControlNumber, bool& Cancel)
    {
        Q_UNUSED(ControlNumber);
        Q_UNUSED(Cancel);
    }
    virtual void OnNotification(const QString& RefControlNumber, const QString& ReferenceNumber,
                                int Errors, bool& Cancel)
    {
        Q_UNUSED(RefControlNumber);
        Q_UNUSED(ReferenceNumber);
        Q_UNUSED(Errors);
        Q_UNUSED(Cancel);
    }
    virtual void OnFileReceived(const QString& ControlNumber, const QString& TransactionID,
                                bool& Cancel)
    {
        Q_UNUSED(ControlNumber);
        Q_UNUSED(TransactionID);
        Q_UNUSED(Cancel);
    }
    virtual void OnMarkDownloaded(bool& Cancel) { Q_UNUSED(Cancel); }
    virtual void OnEndReceiving() {}
    // A message that could not be handled after several tries was set aside: kept as
    // KeptAs (empty when it could not be kept, and then it is not acknowledged) and taken
    // off the server's list, so the messages behind it are received.
    virtual void OnMessageSetAside(const QString& MsgID, const QString& Reason,
                                   const QString& KeptAs)
    {
        Q_UNUSED(MsgID);
        Q_UNUSED(Reason);
        Q_UNUSED(KeptAs);
    }
    // Asked while a request is on the wire, so a cancel need not wait for the reply.
    virtual void OnTransferring(bool& Cancel) { Q_UNUSED(Cancel); }
};

// Fetches every message waiting for the account: interchange acknowledgements, functional
// acknowledgements, notifications (their errors go to ErrorLog, their file report to the
// batch) and other interchanges, which are kept in "RecFiles" beside the library (the
// folder and its files owner-only). A message that cannot be handled is set aside into
// "RecFiles/SetAside" and receiving goes on. Created as "Nuvrel.CReceiveFiles"; keeps
// nothing between calls.
class CReceiveFiles
{
public:
    void setListener(CReceiveFilesEvents* listener) { listener_ = listener; }

    // Adds the number of listed messages to FileCount. True when the run reached its end,
    // false after a cancel. Errors reach the caller with "->ReceiveFiles" on their source.
    bool ReceiveFiles(int& FileCount);

    // Folder of the received interchanges; tests point it elsewhere ("" restores).
    static QString recFilesFolder();
    static void setRecFilesFolder(const QString& folder);
    // Upper bound of the exchanges of one run; tests lower it (0 restores).
    static void setMaxExchanges(int exchanges);

    // Internal steps, public for their tests (and the fuzz loop of bench/).
    // One received message, its envelope loaded: false after a cancel.
    bool HandleMessage(CEnvelope& envelope);
    bool SaveNotificationErrors(const pugi::xml_node& errors);
    bool StoreFileReport(const pugi::xml_node& node);
    // "<type>_<control number>.TXT" with every character that could leave the folder
    // or name another file replaced by "_".
    static QString receivedFileName(const QString& type, const QString& controlNumber);

private:
    class Handler;
    // The kept copy's path, or empty when it could not be written.
    QString keepSetAside(const QString& msgId, const QString& messageXml);

    CReceiveFilesEvents* listener_ = nullptr;
    CReceiveFilesEvents none_;
};

namespace nuvrel {
inline constexpr const char* kCReceiveFilesClassName = "Nuvrel.CReceiveFiles";
inline constexpr int kErrInvalidInterchange = 105;
inline constexpr int kErrInvalidErrorRow = 106;
} // namespace nuvrel
