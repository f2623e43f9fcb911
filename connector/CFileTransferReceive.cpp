// File receiving of CFileTransfer: the message-list exchange with the connector's policy,
// each message saved in the inbound folder of its document type under the type's template,
// reports handed to the report store, saved files forwarded over FTP.
#include "connector/CFileTransfer.h"

#include "clearinghouse/CEnvelope.h"
#include "clearinghouse/CFtpClient.h"
#include "clearinghouse/CWebTransport.h"
#include "connector/CSettings.h"
#include "connector/mDocumentSettings.h"
#include "connector/mLocalFiles.h"
#include "connector/mReceivedFileName.h"
#include "errviewer/CErrViewer.h"
#include "platform/com/MvError.h"
#include "platform/text/AtomicFile.h"
#include "platform/xml/Xml.h"
#include "sync/MessageListExchange.h"

#include <QFile>

namespace {

const QString kSource = QStringLiteral("CFileTransfer.ReceiveFiles");
const QString kNotificationCode = QStringLiteral("QLVNOTIFMSG");

QString pendingFile()
{
    return mLocalFiles::LibraryFolder() + QStringLiteral("PendMrkDown.qlv");
}

// The pending file: what was saved but not yet carried to the server by a request.
msglist::PendingList readPendingFile()
{
    msglist::PendingList pending;
    pugi::xml_document doc;
    if (!QFile::exists(pendingFile()) || !xml::loadFile(doc, pendingFile()))
        return pending;
    for (const auto& msg : doc.document_element().children("Msg"))
        pending << msglist::PendingMessage{xml::attr(msg, QStringLiteral("ID")),
                                           xml::attr(msg, QStringLiteral("sFileName"))};
    return pending;
}

void writePendingFile(const msglist::PendingList& pending)
{
    pugi::xml_document doc;
    auto root = doc.append_child("MsgIDs");
    for (const auto& m : pending) {
        auto msg = root.append_child("Msg");
        xml::setAttr(msg, QStringLiteral("ID"), m.id);
        xml::setAttr(msg, QStringLiteral("sFileName"), m.fileName);
    }
    QString error;
    if (!text::atomicWrite(pendingFile(), xml::saveText(root).toUtf8(), true, &error))
        throw MvError(kObjectErrorBase + 203, kSource,
                      QStringLiteral("The list of received messages cannot be written: ") + error);
}

// An X12 body row split at the element separator (the fourth character of the first row).
QStringList elementsOf(const CEnvelope& envelope, int row, QChar separator, int needed)
{
    const auto& rows = envelope.Body().Rows();
    if (rows.Count() < row)
        throw MvError(
            kObjectErrorBase + 107, kSource,
            QStringLiteral("Invalid interchange received: it has fewer than %1 rows.").arg(row));
    const QStringList elements = rows.Item(row).Text().split(separator);
    if (elements.size() < needed)
        throw MvError(kObjectErrorBase + 107, kSource,
                      QStringLiteral("Invalid interchange received: row %1 has fewer than %2 "
                                     "elements.")
                          .arg(row)
                          .arg(needed));
    return elements;
}

struct Identifiers
{
    mReceivedFileName::MessageIds ids;
    QString eventId, eventDate, eventTime;
};

Identifiers identifiersOf(const CEnvelope& envelope, bool standard, bool notification)
{
    Identifiers out;
    if (standard) {
        const auto& rows = envelope.Body().Rows();
        const QString first = rows.Count() >= 1 ? rows.Item(1).Text() : QString();
        if (first.size() < 4)
            throw MvError(kObjectErrorBase + 107, kSource,
                          QStringLiteral("Invalid interchange received: no interchange header."));
        const QChar separator = first.at(3);
        out.ids.interchangeId = elementsOf(envelope, 1, separator, 14).at(13);
        const QStringList second = elementsOf(envelope, 2, separator, 1);
        if (second.at(0) == QLatin1String("TA1")) {
            const QStringList ta1 = elementsOf(envelope, 2, separator, 4);
            out.ids.transactionId = QStringLiteral("TA1");
            out.eventId = ta1.at(1);
            out.eventDate = ta1.at(2);
            out.eventTime = ta1.at(3);
        } else {
            out.ids.appRecId = elementsOf(envelope, 2, separator, 4).at(3);
            out.ids.transactionId = elementsOf(envelope, 3, separator, 2).at(1);
        }
    } else if (notification) {
        const QString control = envelope.GetValue(QStringLiteral("OrigCtrlNumber"));
        out.ids.interchangeId = control;
        out.eventId = control;
        const QStringList stamp = envelope.Header().DateTime().split(QLatin1Char(' '));
        out.eventDate = stamp.value(0);
        out.eventTime = stamp.value(1);
    }
    return out;
}

// Where a failed run had got to, for its error.
struct Progress
{
    int step = 0;
    QString folder;
    QString fileName;
    QString docId = QStringLiteral("0");
};

} // namespace

class CFileTransfer::Receiver : public msglist::Client
{
public:
    Receiver(CFileTransfer& owner, QList<CReceivedFile>& files, Progress& progress)
        : owner_(owner), files_(files), progress_(progress)
    {
    }

    void beforeRequest(bool& cancel) override { owner_.events().OnStartReceiving(cancel); }
    void afterReply(int listed, bool more, bool& cancel) override
    {
        owner_.events().OnDownloadData(listed, more, cancel);
    }
    void markedDownloaded(bool& cancel) override { owner_.events().OnMarkDownloaded(cancel); }
    void endReceiving() override {}
    void pendingChanged(const msglist::PendingList& pending) override { writePendingFile(pending); }
    bool handleMessage(const QString& msgId, CEnvelope& envelope, QString& fileName) override;

private:
    static QString entryAttr(const pugi::xml_node& entry, const char* name)
    {
        return CFileTransfer::entryAttr(entry, name, kSource);
    }
    void step(int n) { progress_.step = n; }

    CFileTransfer& owner_;
    QList<CReceivedFile>& files_;
    Progress& progress_;
    CErrViewer viewer_; // the run's report store
};

bool CFileTransfer::Receiver::handleMessage(const QString& msgId, CEnvelope& envelope,
                                            QString& fileName)
{
    auto& events = owner_.events();
    step(11);
    owner_.TraceStep(QStringLiteral("11 Message ") + msgId);
    step(13);
    bool numeric = false;
    const int docId = envelope.Header().DocID().trimmed().toInt(&numeric);
    progress_.docId = QString::number(numeric ? docId : 0);
    progress_.folder.clear();
    progress_.fileName.clear();

    step(14);
    const pugi::xml_node entry = owner_.FindDocumentById(numeric ? docId : 0);
    if (!entry)
        throw MvError(kObjectErrorBase + 103, QStringLiteral("CFileTransfer->ReceiveFiles"),
                      QStringLiteral("The Received Document is not Configured\r\nPlease Refresh "
                                     "your Document Settings"));

    step(15);
    const QString code = entryAttr(entry, "Code");
    const QString name = entryAttr(entry, "Name");
    const int standard = static_cast<int>(mDocumentSettings::wholeNumber(
        entryAttr(entry, "Standard"), QStringLiteral("Standard"), kSource));
    const QString templ = entryAttr(entry, "RecNameAtt");
    const QString rowDelimiter = entryAttr(entry, "RowDelimiter");
    const QString inbound = folderText(entryAttr(entry, "InputPath"));
    const QString ftpServer = entryAttr(entry, "FTPServer");
    const QString ftpInbound = entryAttr(entry, "FTPInbound");
    for (const char* a : {"FTPPort", "FTPUserName", "FTPPassword"})
        entryAttr(entry, a);
    if (inbound.isEmpty())
        throw MvError(kObjectErrorBase + 103, kSource,
                      QStringLiteral("Inbound Directory Not Found for \r\n") + name +
                          QLatin1Char('!'));
    if (templ.trimmed().isEmpty())
        throw MvError(kObjectErrorBase + 104, kSource,
                      QStringLiteral("Invalid Inbound File Name Specified for \r\n") + name +
                          QLatin1Char('!'));
    progress_.folder = inbound;

    step(16);
    const bool notification = code == kNotificationCode;
    const Identifiers ids = identifiersOf(envelope, standard == 1, notification && standard != 1);
    const auto value = [&envelope](const QString& n) { return envelope.GetValue(n); };
    QString origFileName = envelope.GetValue(QStringLiteral("OrigFileName"));
    if (origFileName.isEmpty())
        origFileName = ids.ids.appRecId;

    step(17);
    const QString saved = mReceivedFileName::finalName(
        inbound, templ, mReceivedFileName::TokenSet::ReceivedFile, ids.ids, value);
    progress_.fileName = saved;

    step(18);
    envelope.Body().setRowDelimiter(rowDelimiter);

    step(19);
    if (!notification) {
        envelope.SaveToFile(inbound, saved, true);
    } else {
        viewer_.CreateNotifFile(envelope, inbound, saved, owner_.settings_->ErrorReportFmt());
        events.OnReportFileSaved(origFileName, inbound + saved);
    }

    step(20);
    const pugi::xml_node errorsNode = envelope.ErrorsNode();
    bool hasError = false;
    for (const auto& e : errorsNode.children("Error"))
        if (xml::attr(e, QStringLiteral("ErrorCode")) == QLatin1String("0"))
            hasError = true;
    if (const auto report = envelope.ReportNode().child("FileReport")) {
        pugi::xml_document copy;
        events.OnErrorsReceived(copy.append_copy(report));
    } else if (envelope.ErrorCount() > 0 && hasError) {
        pugi::xml_document copy;
        events.OnErrorsReceived(copy.append_copy(errorsNode));
    }

    step(21);
    for (const auto& e : errorsNode.children()) {
        if (e.type() != pugi::node_element)
            continue;
        for (const char* a : {"Name", "ErrorMessage", "DataElement", "ErrorData", "ErrorLevel"})
            if (!e.attribute(a))
                throw MvError(
                    kObjectErrorBase + 107, kSource,
                    QStringLiteral("Invalid error received: it has no %1.").arg(QLatin1String(a)));
        events.OnErrorReceived(
            ids.eventId, ids.eventDate, ids.eventTime, xml::attr(e, QStringLiteral("Name")),
            xml::attr(e, QStringLiteral("ErrorMessage")),
            xml::attr(e, QStringLiteral("DataElement")), xml::attr(e, QStringLiteral("ErrorData")),
            xml::attr(e, QStringLiteral("ErrorLevel")));
    }

    step(22);
    if (!notification && envelope.ErrorCount() > 0) {
        QString reportFolder, reportTemplate;
        owner_.FindDocumentByCode(kNotificationCode, reportFolder, reportTemplate);
        reportFolder = folderText(reportFolder);
        if (reportFolder.isEmpty())
            throw MvError(kObjectErrorBase + 103, kSource,
                          QStringLiteral("Inbound Directory Not Found for \r\nMarvoss EDI "
                                         "Notification Message!"));
        const QString reportName = mReceivedFileName::finalName(
            reportFolder, reportTemplate, mReceivedFileName::TokenSet::ErrorReport, ids.ids, value);
        viewer_.SaveErrorFile(envelope, reportFolder + reportName);
        events.OnReportFileSaved(origFileName, reportFolder + reportName);
    }

    step(23);
    if (!ftpServer.isEmpty() && !ftpInbound.isEmpty()) {
        owner_.setUpFtp(*owner_.ftp_, entry, inbound, ftpInbound);
        if (!owner_.ftp_->PutFile(saved, saved))
            throw MvError(kObjectErrorBase + 106, kSource,
                          QStringLiteral("Error Sending File: ") + saved + QStringLiteral("\r\n") +
                              owner_.ftp_->LastError());
    }

    step(24);
    bool cancel = false;
    events.OnSaveFile(name, inbound, saved, standard == 1, hasError, cancel);
    if (cancel)
        return false;

    step(25);
    CReceivedFile received;
    received.setFileName(saved);
    received.setPath(inbound);
    received.setStandard(standard == 1);
    files_.append(received);
    fileName = saved;
    return true;
}

void CFileTransfer::FindDocumentByCode(const QString& code, QString& inputPath, QString& recNameAtt)
{
    inputPath.clear();
    recNameAtt.clear();
    for (const auto& node : documentSettings_.document_element().children("Document")) {
        if (xml::attr(node, QStringLiteral("Code")) == code) {
            inputPath = xml::attr(node, QStringLiteral("InputPath"));
            recNameAtt = xml::attr(node, QStringLiteral("RecNameAtt"));
            return;
        }
    }
}

void CFileTransfer::setUpFtp(CFtpClient& ftp, const pugi::xml_node& entry,
                             const QString& localFolder, const QString& remoteFolder)
{
    const QString port = xml::attr(entry, QStringLiteral("FTPPort"));
    ftp.setLocalFolder(localFolder);
    ftp.setPassword(xml::attr(entry, QStringLiteral("FTPPassword")));
    ftp.setPort(port.trimmed().isEmpty()
                    ? 0
                    : static_cast<int>(mDocumentSettings::wholeNumber(
                          port, QStringLiteral("FTPPort"), QStringLiteral("CFileTransfer"))));
    ftp.setRemoteFolder(remoteFolder);
    ftp.setServer(xml::attr(entry, QStringLiteral("FTPServer")));
    // The account goes to the FTP server only when the document type names one.
    ftp.setUserName(xml::attr(entry, QStringLiteral("FTPUserName")));
    CWebTransport probe;
    CSettingsInternal::PrepareTransport(*settings_, probe, QString(), QString());
    ftp.setCAFile(probe.CAFile());
}

std::optional<QList<CReceivedFile>> CFileTransfer::ReceiveFiles(int& FileCount)
{
    Progress progress;
    try {
        progress.step = 1;
        FileCount = 0;
        ftp_ = std::make_shared<CFtpClient>();
        progress.step = 2;
        msglist::PendingList pending = readPendingFile();
        progress.step = 3;
        msglist::Account account;
        {
            CWebTransport probe;
            CSettingsInternal::PrepareTransport(*settings_, probe, QString(), QString());
            account.serverName = probe.ServerName();
            account.ssl = probe.SSL();
            account.userName = probe.UserName();
            account.caFile = probe.CAFile();
            account.password = CSettingsInternal::GetPasswordValue(*settings_);
        }
        progress.step = 4;
        try {
            LoadDocumentSettings();
        } catch (const MvError& e) {
            // Only a missing file ends the run here; one that does not load fails the first
            // look-up of a message.
            if (e.number() != kObjectErrorBase + 102)
                throw;
        }
        progress.step = 5;
        QList<CReceivedFile> files;
        progress.step = 6;
        Receiver receiver(*this, files, progress);
        const bool completed = msglist::run(msglist::Policy::connectorEngine(), account, receiver,
                                            FileCount, &pending);
        if (!completed)
            return std::nullopt;
        progress.step = 7;
        ftp_.reset();
        events().OnEndReceiving();
        return files;
    } catch (const MvError& e) {
        throw MvError(e.number(), e.source() + QStringLiteral("->ReceiveFiles"),
                      e.description() + QStringLiteral(", Err Line:") +
                          QString::number(progress.step) + QStringLiteral(", File Name: ") +
                          progress.folder + progress.fileName + QStringLiteral(", DocID: ") +
                          progress.docId);
    }
}

bool CFileTransfer::SendReceive(int& FilesSent, int& FilesReceived)
{
    try {
        SendFiles(FilesSent);
        ReceiveFiles(FilesReceived);
        return true;
    } catch (const MvError& e) {
        throw e.withSourceSuffix(QStringLiteral("SendReceive"));
    }
}
