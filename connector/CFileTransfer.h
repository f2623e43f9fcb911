#pragma once

#include "connector/CFileTransferEvents.h"
#include "connector/CReceivedFile.h"
#include "connector/CSentFile.h"

#include <QList>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <optional>

class CCatalogCallback;
class CFtpClient;
class CSettings;
class CWebTransport;
class ICCatalog;
class QObject;
class RequestPoster;

// The connector program's file transfer ("Trelkon.CFileTransfer"): sends every file of the
// output folders that the document settings ("Folders.qlv") name to the clearinghouse and
// moves each to its history folder, or one file on request; receives the messages that wait
// for the account into the input folders (CFileTransferReceive.cpp); sends catalog files and
// moves files to and from FTP servers (CFileTransferCatalogs.cpp). The object keeps one settings
// object and one transport for its life and serves one operation at a time; its events
// reach the listener on the caller's thread. Failures are MvError with the operation's
// name appended to the source.
class CFileTransfer
{
public:
    CFileTransfer();
    ~CFileTransfer();
    CFileTransfer(const CFileTransfer&) = delete;
    CFileTransfer& operator=(const CFileTransfer&) = delete;

    // The listener of the events; nullptr for none. Not owned.
    void setListener(CFileTransferEvents* listener) { listener_ = listener; }

    // Sends one file as the document type DocID (0: X12) without events; the file stays.
    bool SendFile(const QString& FileName, const QString& RowDelimiter = QStringLiteral("2"),
                  int DocID = 0);
    // Sends every matching file of each ordinary document type's output folder. Returns the
    // files sent, FileCount their number; nothing after a cancel, when FileCount is the
    // value passed in plus the files sent so far.
    std::optional<QList<CSentFile>> SendFiles(int& FileCount);
    // SendFiles, then ReceiveFiles; the collections are dropped.
    bool SendReceive(int& FilesSent, int& FilesReceived);
    // Fetches every waiting message into the inbound folder of its document type, named by
    // the type's template, and acknowledges it with the next request. Returns the files
    // saved; nothing after a cancel. FileCount: the messages listed.
    std::optional<QList<CReceivedFile>> ReceiveFiles(int& FileCount);

    // One scan of the catalog folders: starts the sending of at most one catalog file; the
    // sending goes on through the event loop, and its completion queues the next scan.
    void SendCatalogs();
    // Fetches each document type's files from its FTP server into its output folder.
    bool GetFTPFiles();
    // Puts every file of each document type's input folder onto its FTP server; FilesSent:
    // the files put.
    bool SendFTPFiles(int& FilesSent);

    // A catalog file that the sender keeps this long without a sign of progress is taken
    // for lost by the next scan, which then starts it again.
    static constexpr int kCatalogBusyTimeoutMs = 10 * 60 * 1000;
    void setCatalogBusyTimeoutMs(int ms) { catalogBusyTimeoutMs_ = ms; }

private:
    // One Document entry as the sending reads it.
    struct Entry
    {
        int id = 0;
        QString code;
        QString name;
        QString outputPath;  // "" or ending with "/"
        QString historyPath; // "" or ending with "/"
        QString localFileExt;
        QString rowDelimiter;
        int isCatalog = 0;
        QString compact;
        int bodyFormat = 0;
    };

    // The document settings, loaded afresh.
    void LoadDocumentSettings();
    // The Document entry whose ID is the id, loading the settings when none are held.
    pugi::xml_node FindDocumentById(int id);
    static Entry readEntry(const pugi::xml_node& node);
    // An attribute that a Document entry must have; MvError (the source given) without it.
    static QString entryAttr(const pugi::xml_node& node, const char* name, const QString& source);
    // A folder's text with its final "/" ("" stays "").
    static QString folderText(QString path);
    // Names of the folder's files that the pattern matches.
    static QStringList matchingFiles(const QString& folder, QString pattern);
    bool SendOneFile(const QString& path, const QString& rowDelimiter, int docId, int bodyFormat);
    // A step label of the receiving; records nothing.
    void TraceStep(const QString& step);

    // Receiving.
    class Receiver;
    friend class Receiver;
    // The first Document entry whose Code is the code: its InputPath and RecNameAtt as they
    // stand (both empty when there is none).
    void FindDocumentByCode(const QString& code, QString& inputPath, QString& recNameAtt);
    void setUpFtp(CFtpClient& ftp, const pugi::xml_node& entry, const QString& localFolder,
                  const QString& remoteFolder);

    // Catalogs.
    class CatalogListener;
    friend class CatalogListener;
    bool StartCatalogSend(const QString& path, const QString& rowDelimiter, int docId,
                          const QString& historyFolder);
    void scanCatalogs();
    void queueCatalogScan();
    void releaseCatalogSender();

    CFileTransferEvents& events() { return listener_ ? *listener_ : silent_; }

    std::unique_ptr<CSettings> settings_;
    std::unique_ptr<CWebTransport> transport_;
    std::unique_ptr<RequestPoster> poster_;
    // Files handed to the sending in this SendFiles; ends every control number.
    int fileCounter_ = 0;
    pugi::xml_document documentSettings_;
    bool documentSettingsLoaded_ = false;
    CFileTransferEvents* listener_ = nullptr;
    CFileTransferEvents silent_;

    // Present only during an FTP operation or a receiving run.
    std::shared_ptr<CFtpClient> ftp_;

    // Catalog state: the file with the sender, its history folder, the busy and found flags.
    QString catalogFile_;
    QString catalogHistory_;
    bool catalogBusy_ = false;
    bool catalogFound_ = false;
    qint64 catalogBusySinceMs_ = 0;
    int catalogBusyTimeoutMs_ = kCatalogBusyTimeoutMs;
    std::shared_ptr<ICCatalog> catalogSender_;
    std::shared_ptr<CCatalogCallback> oCallback_;
    std::shared_ptr<CatalogListener> catalogListener_;
    std::shared_ptr<QObject> catalogContext_; // ends queued scans with the object
};
