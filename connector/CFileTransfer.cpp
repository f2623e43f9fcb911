#include "connector/CFileTransfer.h"

#include "clearinghouse/CCatalogCallback.h"
#include "clearinghouse/CEnvelope.h"
#include "clearinghouse/CWebTransport.h"
#include "connector/CSettings.h"
#include "connector/RequestPoster.h"
#include "connector/mDocumentSettings.h"
#include "connector/mLocalFiles.h"
#include "connector/mOutgoing.h"
#include "platform/com/MvError.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSource = QStringLiteral("CFileTransfer");
const QString kMainRecPage = QStringLiteral("/qlvhipaaeng/QlvMainRec.asp");

int fileCountOf(const QString& folder)
{
    return static_cast<int>(QDir(folder).entryList(QDir::Files).size());
}

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// A sent file goes to the history folder, replacing one of the same name there; without a
// history folder it is deleted.
void moveToHistory(const QString& path, const QString& historyFolder)
{
    const auto fail = [&](const QString& what) {
        throw MvError(75, kSource, QStringLiteral("Path/File access error: %1 %2").arg(what, path));
    };
    if (historyFolder.isEmpty() || !QDir(historyFolder).exists()) {
        if (!QFile::remove(path))
            fail(QStringLiteral("cannot delete"));
        return;
    }
    const QString target = historyFolder + QFileInfo(path).fileName();
    if (sameFile(path, target))
        return; // the history folder is the output folder: the file is where it belongs
    if (QFile::exists(target) && !QFile::remove(target))
        fail(QStringLiteral("cannot replace the history copy of"));
    if (QFile::rename(path, target))
        return;
    if (!QFile::copy(path, target) || !QFile::remove(path))
        fail(QStringLiteral("cannot move to ") + historyFolder + QStringLiteral(":"));
}

// Joins the files into one, named after the first; each joined file goes to the history
// folder. The joined file is written under a name of its own that none of the files has.
void compactFolder(const QString& folder, const QStringList& files, const QString& historyFolder)
{
    const QString first = files.first();
    QString joined = folder + first + QStringLiteral(".compact");
    for (int n = 1; QFile::exists(joined); ++n)
        joined = folder + first + QStringLiteral(".compact") + QString::number(n);
    {
        QFile out(joined);
        if (!out.open(QIODevice::WriteOnly))
            throw MvError(75, kSource,
                          QStringLiteral("Path/File access error: cannot write ") + joined);
        for (const QString& name : files) {
            QFile in(folder + name);
            if (!in.open(QIODevice::ReadOnly) || out.write(in.readAll()) < 0) {
                out.close();
                QFile::remove(joined);
                throw MvError(75, kSource,
                              QStringLiteral("Path/File access error: cannot join ") + name);
            }
        }
        if (!out.flush()) {
            out.close();
            QFile::remove(joined);
            throw MvError(75, kSource,
                          QStringLiteral("Path/File access error: cannot write ") + joined);
        }
    }
    for (const QString& name : files)
        moveToHistory(folder + name, historyFolder);
    if (!QFile::rename(joined, folder + first))
        throw MvError(75, kSource,
                      QStringLiteral("Path/File access error: cannot rename ") + joined);
}

} // namespace

QString CFileTransfer::folderText(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Patterns match as they always did for the connector's users: without regard to case,
// "*.*" every file; names come in name order.
QStringList CFileTransfer::matchingFiles(const QString& folder, QString pattern)
{
    if (pattern.isEmpty() || pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    QDir dir(folder, pattern, QDir::Name | QDir::IgnoreCase, QDir::Files);
    return dir.entryList();
}

CFileTransfer::CFileTransfer()
    : settings_(std::make_unique<CSettings>()), transport_(std::make_unique<CWebTransport>()),
      poster_(std::make_unique<RequestPoster>(*settings_, *transport_))
{
}

CFileTransfer::~CFileTransfer()
{
    // A catalog sender may outlive the object: it then speaks to no one.
    if (oCallback_)
        oCallback_->setListener(nullptr);
}

void CFileTransfer::LoadDocumentSettings()
{
    documentSettings_.reset();
    documentSettingsLoaded_ = false;
    const QString path = mLocalFiles::FoldersFile();
    if (!QFile::exists(path))
        throw MvError(53, kSource, QStringLiteral("File not found: ") + path);
    if (!mLocalFiles::loadMaskedXml(documentSettings_, path))
        throw MvError(kObjectErrorBase + 102, kSource,
                      QStringLiteral("Interchange Documents Settings not Found!"));
    documentSettingsLoaded_ = true;
}

pugi::xml_node CFileTransfer::FindDocumentById(int id)
{
    if (!documentSettingsLoaded_)
        LoadDocumentSettings();
    const QString wanted = QString::number(id);
    for (auto node : documentSettings_.document_element().children())
        if (node.type() == pugi::node_element && xml::attr(node, QStringLiteral("ID")) == wanted)
            return node;
    return {};
}

QString CFileTransfer::entryAttr(const pugi::xml_node& node, const char* name,
                                 const QString& source)
{
    if (!node.attribute(name))
        throw MvError(kObjectErrorBase + 106, source,
                      QStringLiteral("The document type \"%1\" of the Interchange Documents "
                                     "Settings has no %2.")
                          .arg(xml::attr(node, QStringLiteral("Name")), QLatin1String(name)));
    return xml::attr(node, QLatin1String(name));
}

CFileTransfer::Entry CFileTransfer::readEntry(const pugi::xml_node& node)
{
    const auto get = [&](const char* name) { return entryAttr(node, name, kSource); };
    const auto number = [&](const char* name, const QString& text) {
        return static_cast<int>(mDocumentSettings::wholeNumber(text, QLatin1String(name), kSource));
    };
    Entry e;
    e.id = number("ID", get("ID"));
    e.code = get("Code");
    e.name = get("Name");
    e.outputPath = folderText(get("OutputPath"));
    e.historyPath = folderText(get("HistoryPath"));
    e.localFileExt = get("LocalFileExt");
    e.rowDelimiter = get("RowDelimiter");
    e.isCatalog = number("IsCatalog", get("IsCatalog"));
    e.compact = xml::attr(node, QStringLiteral("Compact"));
    if (node.attribute("BodyFormat"))
        e.bodyFormat = number("BodyFormat", get("BodyFormat"));
    return e;
}

void CFileTransfer::TraceStep(const QString& step)
{
    Q_UNUSED(step);
}

bool CFileTransfer::SendFile(const QString& FileName, const QString& RowDelimiter, int DocID)
{
    return SendOneFile(FileName, RowDelimiter, DocID, 0);
}

bool CFileTransfer::SendOneFile(const QString& path, const QString& rowDelimiter, int docId,
                                int bodyFormat)
{
    int step = 0;
    try {
        step = 2;
        const pugi::xml_node entry = FindDocumentById(docId);
        step = 10;
        if (!entry || !entry.attribute("Code"))
            throw MvError(kObjectErrorBase + 106, kSource,
                          QStringLiteral("The Interchange Documents Settings have no document "
                                         "type with ID %1.")
                              .arg(docId));
        const QString code = xml::attr(entry, QStringLiteral("Code"));
        step = 11;
        if (code == QLatin1String("QLVNOTIFMSG"))
            throw MvError(kObjectErrorBase + 100, kSource,
                          QStringLiteral("Cannot Send Files of Type Notification Message!"));
        step = 13;
        auto parts =
            mOutgoing::BuildEnvelopes(path, mOutgoing::kPartLimitUnits, rowDelimiter, docId,
                                      bodyFormat, *settings_, [this](const QString& p, int format) {
                                          return poster_->UploadFormattedBody(p, format);
                                      });
        if (parts.empty())
            throw MvError(kObjectErrorBase + 105, QStringLiteral("SendFile"),
                          QStringLiteral("File does not contain data to transmit or incorrect "
                                         "delimiters are used."));
        for (const auto& part : parts) {
            step = 14;
            mOutgoing::StampHeader(*part, settings_->UserName(), fileCounter_);
            step = 15;
            QString text = part->EnvelopeText();
            if (bodyFormat == 0)
                text = mOutgoing::EscapeBodyText(text);
            step = 16;
            QString error;
            if (!poster_->PostRequest(kMainRecPage, text, error))
                throw MvError(kObjectErrorBase + 101, kSource, error);
        }
        return true;
    } catch (const MvError& e) {
        throw MvError(e.number(), e.source() + QStringLiteral("->SendFile"),
                      e.description() + QStringLiteral(", ") + QString::number(step) +
                          QStringLiteral(", ") + mLocalFiles::LibraryFolder());
    }
}

std::optional<QList<CSentFile>> CFileTransfer::SendFiles(int& FileCount)
{
    const int passedIn = FileCount;
    int sent = 0;
    // The file in hand, for the OnFileSent of a failure.
    QString inHand;
    int inHandNumber = 0;
    qint64 inHandSize = 0;
    const auto cancelled = [&] {
        FileCount = passedIn + sent;
        return std::nullopt;
    };
    try {
        LoadDocumentSettings();
        QList<CSentFile> files;
        fileCounter_ = 0;
        int errors = 0;

        QList<pugi::xml_node> nodes;
        for (auto node : documentSettings_.document_element().children())
            if (node.type() == pugi::node_element)
                nodes.append(node);
        const int folderCount = static_cast<int>(nodes.size());
        bool cancel = false;
        events().OnStartTransmission(folderCount, cancel);
        if (cancel)
            return cancelled();

        int folderNumber = 0;
        for (const auto& node : nodes) {
            ++folderNumber;
            const Entry e = readEntry(node);
            if (e.isCatalog != 0 || e.outputPath.isEmpty() || !QDir(e.outputPath).exists())
                continue;
            const int fileCount = fileCountOf(e.outputPath);
            events().OnFolderBeginScan(e.outputPath, folderNumber, fileCount, e.name, cancel);
            if (cancel)
                return cancelled();
            int fileNumber = 0;

            QStringList names = matchingFiles(e.outputPath, e.localFileExt);
            if (e.compact == QLatin1String("1") && !names.isEmpty()) {
                compactFolder(e.outputPath, names, e.historyPath);
                names = matchingFiles(e.outputPath, e.localFileExt);
            }
            for (const QString& name : names) {
                const QString path = e.outputPath + name;
                CSentFile record;
                record.setFileName(name);
                record.setPath(e.outputPath);
                ++fileNumber;
                const qint64 size = QFileInfo(path).size();
                events().OnSendFile(name, fileNumber, size, cancel);
                if (cancel)
                    return cancelled();
                ++fileCounter_;
                inHand = name;
                inHandNumber = fileNumber;
                inHandSize = size;
                const bool ok = SendOneFile(path, e.rowDelimiter, e.id, e.bodyFormat);
                inHand.clear();
                if (ok)
                    ++sent;
                else
                    ++errors;
                events().OnFileSent(name, fileNumber, size, ok, cancel);
                record.setSentStatus(ok);
                files.append(record);
                // Moved before a cancel is honoured: a posted file is never sent twice.
                moveToHistory(path, e.historyPath);
                if (cancel)
                    return cancelled();
            }
            if (fileNumber == fileCount) {
                events().OnFolderEndScan(e.outputPath, folderNumber, fileCount, e.name, cancel);
                if (cancel)
                    return cancelled();
            }
        }
        events().OnEndTransmission(folderCount, errors);
        FileCount = static_cast<int>(files.size());
        return files;
    } catch (const MvError& e) {
        if (!inHand.isEmpty()) {
            bool ignored = false;
            events().OnFileSent(inHand, inHandNumber, inHandSize, false, ignored);
        }
        FileCount = passedIn + sent;
        throw e.withSourceSuffix(QStringLiteral("SendFiles"));
    }
}
