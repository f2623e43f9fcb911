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
};

// Fetches every message waiting for the account: interchange acknowledgements, functional
// acknowledgements, notifications (their errors go to ErrorLog, their file report to the
// batch) and other interchanges, which are kept in "RecFiles" beside the library.
// Created as "Nuvrel.CReceiveFiles"; keeps nothing between calls.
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

    // Internal steps, public for their tests.
    bool SaveNotificationErrors(const pugi::xml_node& errors);
    bool StoreFileReport(const pugi::xml_node& node);
    // "<type>_<control number>.TXT" with every character that could leave the folder
    // or name another file replaced by "_".
    static QString receivedFileName(const QString& type, const QString& controlNumber);

private:
    class Handler;
    bool handleMessage(CEnvelope& envelope);

    CReceiveFilesEvents* listener_ = nullptr;
    CReceiveFilesEvents none_;
};

namespace nuvrel {
inline constexpr const char* kCReceiveFilesClassName = "Nuvrel.CReceiveFiles";
inline constexpr int kErrInvalidInterchange = 105;
inline constexpr int kErrInvalidErrorRow = 106;
} // namespace nuvrel
