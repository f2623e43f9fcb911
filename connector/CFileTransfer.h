#pragma once

#include "connector/CFileTransferEvents.h"
#include "connector/CReceivedFile.h"
#include "connector/CSentFile.h"

#include <QList>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <optional>

class CSettings;
class CWebTransport;
class RequestPoster;

// The connector program's file transfer ("Trelkon.CFileTransfer"): sends every file of the
// output folders that the document settings ("Folders.qlv") name to the clearinghouse and
// moves each to its history folder, or one file on request. The object keeps one settings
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
    bool SendOneFile(const QString& path, const QString& rowDelimiter, int docId, int bodyFormat);
    // A step label of the receiving; records nothing.
    void TraceStep(const QString& step);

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
};
