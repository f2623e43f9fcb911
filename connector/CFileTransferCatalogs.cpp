// Catalogs and the FTP bridge of CFileTransfer: catalog files go one at a time through the
// catalog sender, whose callback events become the transfer's own catalog events; files are
// fetched from and put onto each document type's FTP server.
#include "connector/CFileTransfer.h"

#include "clearinghouse/CCatalogCallback.h"
#include "clearinghouse/CFtpClient.h"
#include "clearinghouse/CatalogFormat.h"
#include "clearinghouse/ICCatalog.h"
#include "connector/RequestPoster.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/xml/Xml.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTimer>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// Hears the catalog sender and answers for the transfer.
class CFileTransfer::CatalogListener : public CCatalogCallbackEvents
{
public:
    explicit CatalogListener(CFileTransfer& owner) : owner_(owner) {}

    void OnStartFilter(qint64 totalBytes, bool& cancel) override
    {
        alive();
        owner_.events().OnStartCatFilter(owner_.catalogFile_, totalBytes, cancel);
    }
    void OnFilterProgress(qint64 bytesRead, double percent, bool& cancel) override
    {
        alive();
        owner_.events().OnCatFilterProgress(owner_.catalogFile_, bytesRead, percent, cancel);
    }
    void OnFilterCompletion(qint64 bytesRead) override
    {
        alive();
        owner_.events().OnCatFilterCompletion(owner_.catalogFile_, bytesRead);
    }
    void SendChunk(const QString& chunk, int blockNumber, int blockTotal, bool& cancel) override
    {
        alive();
        QString error;
        if (!owner_.poster_->PostRequest(QString::fromLatin1(catalogformat::kPagePath), chunk,
                                         error)) {
            cancel = true;
            throw MvError(kObjectErrorBase + 100, QStringLiteral("CFileTransfer->SendCatalog"),
                          QStringLiteral("Error Sending Catalog\r\n") + error);
        }
        owner_.events().OnCatalogProgress2(owner_.catalogFile_, blockNumber, blockTotal, cancel);
    }
    void SendComplete() override
    {
        const QString path = owner_.catalogFile_;
        const QFileInfo info(path);
        const qint64 size = info.size();
        const QString history = owner_.catalogHistory_;
        const auto fail = [&](const QString& what) {
            // The file stays where it is; the run ends here.
            owner_.catalogBusy_ = false;
            const MvError error(75, QStringLiteral("CFileTransfer"),
                                QStringLiteral("Path/File access error: ") + what);
            owner_.events().OnCatalogError(path, error.description());
            throw error;
        };
        if (history.isEmpty()) {
            if (!QFile::remove(path))
                fail(QStringLiteral("cannot delete ") + path);
        } else {
            const QString target = history + info.fileName();
            if (QFile::exists(target))
                QFile::remove(target);
            if (!QFile::rename(path, target))
                fail(QStringLiteral("cannot move ") + path + QStringLiteral(" to ") + history);
        }
        bool cancel = false;
        owner_.events().OnCatalogSent(path, size, cancel);
        owner_.catalogBusy_ = false;
        if (owner_.catalogFound_)
            owner_.queueCatalogScan();
        else
            owner_.events().OnEndCatalogsTrans();
    }
    void OnError(const QString& errorMessage) override
    {
        owner_.catalogBusy_ = false;
        owner_.releaseCatalogSender();
        owner_.events().OnCatalogError(owner_.catalogFile_, errorMessage);
    }

private:
    void alive() { owner_.catalogBusySinceMs_ = nowMs(); }
    CFileTransfer& owner_;
};

void CFileTransfer::releaseCatalogSender()
{
    catalogSender_.reset();
}

bool CFileTransfer::StartCatalogSend(const QString& path, const QString& rowDelimiter, int docId,
                                     const QString& historyFolder)
{
    catalogFile_ = path;
    catalogHistory_ = historyFolder;
    catalogBusy_ = true;
    catalogBusySinceMs_ = nowMs();
    try {
        if (!oCallback_) {
            oCallback_ = std::make_shared<CCatalogCallback>();
            catalogListener_ = std::make_shared<CatalogListener>(*this);
            oCallback_->setListener(catalogListener_.get());
        }
        if (!catalogSender_)
            catalogSender_ = CreateObject<ICCatalog>(QStringLiteral("QlvCatalog.CCatalog"));
        catalogSender_->SendFile(path, docId, rowDelimiter, oCallback_);
        return true;
    } catch (...) {
        catalogBusy_ = false;
        throw;
    }
}

void CFileTransfer::queueCatalogScan()
{
    // The next scan runs from the event loop, not inside the sender's completion.
    if (!catalogContext_)
        catalogContext_ = std::make_shared<QObject>();
    QTimer::singleShot(0, catalogContext_.get(), [this] {
        try {
            SendCatalogs();
        } catch (const MvError& e) {
            events().OnCatalogError(catalogFile_, e.description());
        }
    });
}

void CFileTransfer::SendCatalogs()
{
    try {
        LoadDocumentSettings();
        scanCatalogs();
    } catch (const MvError& e) {
        throw e.withSourceSuffix(QStringLiteral("SendCatalogs"));
    }
}

void CFileTransfer::scanCatalogs()
{
    bool cancel = false;
    if (!catalogFound_)
        events().OnCatalogsTransmission(cancel);
    catalogFound_ = false;
    if (cancel)
        return;
    // A sender that gave no sign for too long has lost the file: start it again.
    if (catalogBusy_ && nowMs() - catalogBusySinceMs_ > catalogBusyTimeoutMs_) {
        catalogBusy_ = false;
        releaseCatalogSender();
        events().OnCatalogError(catalogFile_,
                                QStringLiteral("The catalog sender gave no sign of progress; the "
                                               "file is sent again."));
    }
    for (const auto& node : documentSettings_.document_element().children()) {
        if (node.type() != pugi::node_element)
            continue;
        const Entry e = readEntry(node);
        if (e.isCatalog != 1 || e.outputPath.isEmpty() || !QDir(e.outputPath).exists())
            continue;
        for (const QString& name : matchingFiles(e.outputPath, e.localFileExt)) {
            catalogFound_ = true;
            if (catalogBusy_)
                continue;
            const QString path = e.outputPath + name;
            const QString history = !e.historyPath.isEmpty() && QDir(e.historyPath).exists()
                                        ? e.historyPath
                                        : QString();
            StartCatalogSend(path, e.rowDelimiter, e.id, history);
            events().OnSendCatalog(e.name, QFileInfo(path).size(), cancel);
            if (cancel)
                return;
            break;
        }
    }
    if (!catalogFound_)
        events().OnEndCatalogsTrans();
}

bool CFileTransfer::GetFTPFiles()
{
    if (!documentSettingsLoaded_)
        LoadDocumentSettings();
    ftp_ = std::make_shared<CFtpClient>();
    for (const auto& node : documentSettings_.document_element().children()) {
        if (node.type() != pugi::node_element)
            continue;
        const QString server = xml::attr(node, QStringLiteral("FTPServer"));
        const QString outbound = xml::attr(node, QStringLiteral("FTPOutbound"));
        if (server.isEmpty() || outbound.isEmpty())
            continue;
        setUpFtp(*ftp_, node, folderText(xml::attr(node, QStringLiteral("OutputPath"))), outbound);
        ftp_->setFileMask(xml::attr(node, QStringLiteral("FTPFileExt")));
        ftp_->setTransferFlag(true);
        if (!ftp_->GetFiles(0)) {
            const QString why = ftp_->LastError();
            ftp_.reset();
            throw MvError(kObjectErrorBase + 105, QStringLiteral("CFileTransfer.GetFTPFiles"),
                          QStringLiteral("Error Reading Files from FTP Server\r\n") + why);
        }
    }
    ftp_.reset();
    return true;
}

bool CFileTransfer::SendFTPFiles(int& FilesSent)
{
    if (!documentSettingsLoaded_)
        LoadDocumentSettings();
    FilesSent = 0;
    ftp_ = std::make_shared<CFtpClient>();
    for (const auto& node : documentSettings_.document_element().children()) {
        if (node.type() != pugi::node_element)
            continue;
        const QString server = xml::attr(node, QStringLiteral("FTPServer"));
        const QString inbound = xml::attr(node, QStringLiteral("FTPInbound"));
        if (server.isEmpty() || inbound.isEmpty())
            continue;
        const QString input = folderText(xml::attr(node, QStringLiteral("InputPath")));
        setUpFtp(*ftp_, node, input, inbound);
        if (input.isEmpty())
            continue;
        for (const QString& name : QDir(input).entryList(QDir::Files, QDir::Name)) {
            if (!ftp_->PutFile(name, name)) {
                const QString why = ftp_->LastError();
                ftp_.reset();
                throw MvError(kObjectErrorBase + 105, QStringLiteral("CFileTransfer.SendFTPFiles"),
                              QStringLiteral("Error Sending File: ") + name +
                                  QStringLiteral("\r\n") + why);
            }
            ++FilesSent;
        }
    }
    ftp_.reset();
    return true;
}
