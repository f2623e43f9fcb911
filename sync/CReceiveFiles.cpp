#include "sync/CReceiveFiles.h"

#include "clearinghouse/CEnvelope.h"
#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "platform/text/AtomicFile.h"
#include "platform/xml/Xml.h"
#include "services/AccountPassword.h"
#include "settings/CArdlow.h"
#include "sync/MessageListExchange.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>
#include <pugixml.hpp>

namespace {

RegisterClass<CReceiveFiles> registration(QString::fromLatin1(nuvrel::kCReceiveFilesClassName),
                                          [] { return std::make_shared<CReceiveFiles>(); });

QString& injectedFolder()
{
    static QString folder;
    return folder;
}

int& maxExchanges()
{
    static int n = 0;
    return n;
}

QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

constexpr int kMaxReason = 500;
// ISA13 has nine digits; a longer number must still give a name the system can write.
constexpr int kMaxNamePart = 60;

// Received files hold patient data: the folder and what is in it are the user's alone.
void makePrivateFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString connectionString()
{
    return CArdlow().GetMvSetting(QStringLiteral("ConnectionString"));
}

// The stored texts are no longer than their columns. Apostrophes stay: every value is
// bound, so "Subscriber's" is stored and shown as the clearinghouse sent it.
QString cleaned(const QString& value, int length)
{
    return value.left(length);
}

QStringList elements(const CEnvelope& envelope, int row, QChar separator)
{
    return envelope.Body().Rows().Item(row).Text().split(separator);
}

MvError invalidInterchange(const QString& what)
{
    return MvError(kObjectErrorBase + nuvrel::kErrInvalidInterchange,
                   QStringLiteral("CReceiveFiles"),
                   QStringLiteral("Invalid interchange received: ") + what);
}

} // namespace

class CReceiveFiles::Handler : public msglist::Client
{
public:
    explicit Handler(CReceiveFiles& owner) : owner_(owner) {}

    void beforeRequest(bool& cancel) override { owner_.listener_->OnStartReceiving(cancel); }
    void afterReply(int listed, bool more, bool& cancel) override
    {
        owner_.listener_->OnDownloadData(listed, more, cancel);
    }
    bool handleMessage(const QString&, CEnvelope& envelope, QString&) override
    {
        return owner_.HandleMessage(envelope);
    }
    void markedDownloaded(bool& cancel) override { owner_.listener_->OnMarkDownloaded(cancel); }
    void endReceiving() override { owner_.listener_->OnEndReceiving(); }
    bool setAside(const QString& msgId, const QString& messageXml, const MvError& why) override
    {
        const QString kept = owner_.keepSetAside(msgId, messageXml);
        owner_.listener_->OnMessageSetAside(
            msgId,
            (why.description() + QStringLiteral(" (") + why.source() + QLatin1Char(')'))
                .left(kMaxReason),
            kept);
        return !kept.isEmpty();
    }
    void transferring(bool& cancel) override { owner_.listener_->OnTransferring(cancel); }

private:
    CReceiveFiles& owner_;
};

QString CReceiveFiles::recFilesFolder()
{
    return injectedFolder().isEmpty() ? libraryFolder() + QStringLiteral("/RecFiles/")
                                      : injectedFolder();
}

void CReceiveFiles::setRecFilesFolder(const QString& folder)
{
    injectedFolder() = folder;
}

void CReceiveFiles::setMaxExchanges(int exchanges)
{
    maxExchanges() = exchanges;
}

QString CReceiveFiles::receivedFileName(const QString& type, const QString& controlNumber)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString name = type.left(kMaxNamePart) + QLatin1Char('_') + controlNumber.left(kMaxNamePart);
    name.replace(unsafe, QStringLiteral("_"));
    return name + QStringLiteral(".TXT");
}

bool CReceiveFiles::ReceiveFiles(int& FileCount)
{
    CReceiveFilesEvents* const caller = listener_;
    if (!listener_)
        listener_ = &none_;
    try {
        msglist::Account account;
        {
            const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
            account.userName = settings->UserName();
            account.ssl = settings->SSL();
            account.serverName = settings->ServerName();
        }
        {
            CArdlow store;
            store.GetMvSetting(QStringLiteral("sPassword")); // a missing key is an error
            account.password = services::readAccountPassword(store);
            try {
                account.caFile = store.GetMvSetting(QStringLiteral("sCAFile"));
            } catch (const MvError&) {
            }
        }
        auto policy = msglist::Policy::messageReceiving();
        if (maxExchanges() > 0)
            policy.maxExchanges = maxExchanges();
        Handler handler(*this);
        const bool result = msglist::run(policy, account, handler, FileCount);
        listener_ = caller;
        return result;
    } catch (const MvError& e) {
        listener_ = caller;
        throw e.withSourceSuffix(QStringLiteral("ReceiveFiles"));
    }
}

bool CReceiveFiles::HandleMessage(CEnvelope& envelope)
{
    CReceiveFilesEvents* const listener = listener_ ? listener_ : &none_;
    bool cancel = false;
    bool ok = false;
    const int docId = envelope.Header().DocID().trimmed().toInt(&ok);
    const QString controlNumber = envelope.Header().ControlNumber();
    if (ok && docId != 0) {
        if (envelope.GetValue(QStringLiteral("DocCode")).toUpper() != QLatin1String("QLVNOTIFMSG"))
            return true;
        listener->OnFileReceived(controlNumber, QStringLiteral("QLV"), cancel);
        if (cancel)
            return false;
        if (!SaveNotificationErrors(envelope.ErrorsNode()))
            return false;
        return StoreFileReport(envelope.EnvelopeNode());
    }

    if (envelope.ErrorCount() > 0)
        SaveNotificationErrors(envelope.ErrorsNode());
    const auto& rows = envelope.Body().Rows();
    if (rows.Count() < 1 || rows.Item(1).Text().size() < 4)
        throw invalidInterchange(QStringLiteral("no interchange header"));
    const QChar separator = rows.Item(1).Text().at(3);
    const QStringList isa = elements(envelope, 1, separator);
    if (isa.size() < 14)
        throw invalidInterchange(QStringLiteral("short interchange header"));
    const QString icn = isa.at(13);

    QString type;
    const QStringList second = rows.Count() >= 2 ? elements(envelope, 2, separator) : QStringList();
    if (!second.isEmpty() && second.first() == QLatin1String("TA1")) {
        if (second.size() < 2)
            throw invalidInterchange(QStringLiteral("short TA1 segment"));
        listener->OnTransAcknowledgement(icn, second.at(1), int(envelope.ErrorCount()), cancel);
        type = QStringLiteral("TA1");
    } else {
        if (rows.Count() < 3)
            throw invalidInterchange(QStringLiteral("no transaction set header"));
        const QStringList st = elements(envelope, 3, separator);
        if (st.size() < 2)
            throw invalidInterchange(QStringLiteral("short transaction set header"));
        type = st.at(1);
        if (type == QLatin1String("997"))
            listener->OnFxAcknowledgement(icn, cancel);
        else
            listener->OnFileReceived(icn, type, cancel);
    }
    if (cancel)
        return false;

    const QString folder = recFilesFolder();
    makePrivateFolder(folder);
    envelope.SaveToFile(QDir(folder).absolutePath() + QLatin1Char('/'), receivedFileName(type, icn),
                        true);
    return true;
}

QString CReceiveFiles::keepSetAside(const QString& msgId, const QString& messageXml)
{
    const QString folder = QDir(recFilesFolder()).filePath(QStringLiteral("SetAside"));
    makePrivateFolder(folder);
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString name = QStringLiteral("Msg_") + msgId.left(kMaxNamePart) + QLatin1Char('_') +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    name.replace(unsafe, QStringLiteral("_"));
    const QString path = QDir(folder).filePath(name + QStringLiteral(".xml"));
    return text::atomicWrite(path, messageXml.toUtf8(), true) ? path : QString();
}

bool CReceiveFiles::SaveNotificationErrors(const pugi::xml_node& errors)
{
    CReceiveFilesEvents* const listener = listener_ ? listener_ : &none_;
    db::Connection connection;
    connection.open(connectionString());
    // A message delivered again (its removal was not acknowledged) must not add its rows a
    // second time; rows written before this call are the ones that count as already stored.
    // Databases made before the index came get it here, once.
    connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ErrorLog_Received ON ErrorLog "
                                      "(IntCtrlNumber, ReferenceNumber, Message)"));
    const qint64 storedBefore =
        connection.scalar(QStringLiteral("SELECT IFNULL(MAX(ErrorID), 0) FROM ErrorLog"))
            .toLongLong();
    QString intCtrlNumber, documentId, referenceNumber, errorCode;
    for (auto error = errors.first_child(); error; error = error.next_sibling()) {
        if (error.type() != pugi::node_element)
            continue;
        auto sticky = [&](const char* name, QString& value) {
            if (xml::hasAttr(error, QString::fromLatin1(name)))
                value = xml::attr(error, QString::fromLatin1(name));
        };
        sticky("IntCtrlNumber", intCtrlNumber);
        sticky("DocumentID", documentId);
        sticky("ReferenceNumber", referenceNumber);
        sticky("ErrorCode", errorCode);
        auto required = [&](const char* name) {
            if (!xml::hasAttr(error, QString::fromLatin1(name)))
                throw MvError(kObjectErrorBase + nuvrel::kErrInvalidErrorRow,
                              QStringLiteral("SaveNotificationErrors"),
                              QStringLiteral("The error row has no ") + QString::fromLatin1(name));
            return xml::attr(error, QString::fromLatin1(name));
        };
        const QString message = required("ErrorMessage");
        const QString name = required("Name");
        const QString dataElement = required("DataElement");
        const QString errorData = required("ErrorData");
        const QString errorLevel = required("ErrorLevel");

        int code = 0;
        if (message.contains(QLatin1String("Claim is Rejected as a Duplicate Claim"),
                             Qt::CaseInsensitive))
            code = 2;
        else if (errorCode == QLatin1String("0"))
            code = 1;

        const QVariantList row{cleaned(message, 255),
                               cleaned(name, 50),
                               cleaned(dataElement, 50),
                               cleaned(errorData, 255),
                               errorLevel,
                               intCtrlNumber.left(20),
                               documentId.left(15),
                               referenceNumber.left(30)};
        QVariantList params = row;
        params << code;
        params += row;
        params << storedBefore;
        connection.execute(
            QStringLiteral(
                "INSERT INTO ErrorLog (Message, Name, DataElement, ErrorData, ErrorLevel, "
                "IntCtrlNumber, DocumentID, ReferenceNumber, ErrorCode) "
                "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM ErrorLog "
                "WHERE Message IS ? AND Name IS ? AND DataElement IS ? AND ErrorData IS ? AND "
                "ErrorLevel IS ? AND IntCtrlNumber IS ? AND DocumentID IS ? AND "
                "ReferenceNumber IS ? AND ErrorID <= ?)"),
            params);

        bool cancel = false;
        listener->OnNotification(intCtrlNumber, referenceNumber, code, cancel);
        if (cancel)
            return false;
    }
    return true;
}

bool CReceiveFiles::StoreFileReport(const pugi::xml_node& node)
{
    db::Connection connection;
    connection.open(connectionString());
    pugi::xml_node report = QLatin1String(node.name()) == QLatin1String("FileReport")
                                ? node
                                : node.select_node(".//FileReport").node();
    if (!report)
        return true;
    const QString text = xml::saveText(report);
    const QString number =
        xml::attr(report.child("FileInfo").child("Interchange"), QStringLiteral("ControlNumber"));
    // A report without its interchange number belongs to no batch.
    if (number.isEmpty())
        return true;
    const QVariant batch = connection.scalar(
        QStringLiteral("SELECT BatchID FROM ClaimBatches WHERE InterchangeControlNumber = ? "
                       "ORDER BY BatchID DESC LIMIT 1"),
        {number});
    if (batch.isValid() && batch.toLongLong() > 0)
        connection.execute(
            QStringLiteral("UPDATE ClaimBatches SET FileReportXML = ? WHERE BatchID = ?"),
            {text, batch});
    return true;
}
