#include "connector/CSettings.h"
#include "clearinghouse/CWebTransport.h"
#include "connector/CFileTransfer.h"
#include "connector/SupportAddress.h"
#include "connector/mDocumentSettings.h"
#include "connector/mLocalFiles.h"
#include "connector/mPasswordRule.h"
#include "platform/xml/Xml.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/text/OsVersion.h"
#include "services/AccountPassword.h"
#include "services/SettingText.h"
#include "settings/CArdlow.h"

#include <QFile>
#include <QSet>

#include <limits>
#include <optional>

namespace trelkon {
void registerClasses()
{
    ObjectRegistry::instance().add(QStringLiteral("Trelkon.CSettings"), typeid(CSettings), [] {
        return std::shared_ptr<void>(std::make_shared<CSettings>());
    });
    ObjectRegistry::instance().add(
        QStringLiteral("Trelkon.CFileTransfer"), typeid(CFileTransfer),
        [] { return std::shared_ptr<void>(std::make_shared<CFileTransfer>()); });
}
} // namespace trelkon

namespace {

const QString kSource = QStringLiteral("Trelkon.CSettings");

const bool registered = (trelkon::registerClasses(), true);

using services::boolText;

// "True"/"False" in any case, or a number where 0 is false.
bool toBool(const QString& key, const QString& text)
{
    if (const auto b = services::parseBool(text))
        return *b;
    throw MvError(
        13, kSource,
        QStringLiteral("Type mismatch: the setting %1 does not hold a Boolean value.").arg(key));
}

qint32 toInt(const QString& key, const QString& text, qint32 min, qint32 max)
{
    const auto whole = services::parseWhole(text);
    if (!whole)
        throw MvError(
            13, kSource,
            QStringLiteral("Type mismatch: the setting %1 does not hold a whole number.").arg(key));
    if (*whole < min || *whole > max)
        throw MvError(6, kSource,
                      QStringLiteral("Overflow: the setting %1 is out of range.").arg(key));
    return static_cast<qint32>(*whole);
}

// The stored text, or nothing when the key is missing; other errors reach the caller.
std::optional<QString> readKey(CArdlow& store, const QString& key)
{
    try {
        return store.GetMvSetting(key);
    } catch (const MvError& e) {
        if (e.number() == kObjectErrorBase + 10)
            return std::nullopt;
        throw;
    }
}

} // namespace

CSettings::CSettings() : store_(std::make_unique<CArdlow>())
{
    LoadSettings();
}

CSettings::~CSettings() = default;

QString CSettings::libraryVersion()
{
    return QStringLiteral(TRELKON_VERSION);
}

void CSettings::LoadSettings()
{
    auto& s = *store_;
    const auto text = [&](const char* key, QString& member) {
        if (auto v = readKey(s, key))
            member = *v;
    };
    const auto flag = [&](const char* key, bool& member) {
        if (auto v = readKey(s, key))
            member = toBool(key, *v);
    };
    const auto number = [&](const char* key, qint32& member, qint32 min, qint32 max) {
        if (auto v = readKey(s, key))
            member = toInt(key, *v, min, max);
    };
    constexpr qint32 lo = std::numeric_limits<qint32>::min();
    constexpr qint32 hi = std::numeric_limits<qint32>::max();

    text("sServer", serverName_);
    flag("bSSL", ssl_);
    text("sUserName", userName_);
    try {
        password_ = services::readAccountPassword(s);
    } catch (const MvError& e) {
        // A value that no longer opens must not keep the account's other settings from
        // every component; the server then refuses the empty password.
        if (e.number() != services::kErrAccountPasswordUnreadable)
            throw;
        password_.clear();
    }
    number("lInterval", interval_, lo, hi);
    if (interval_ == 0)
        interval_ = 5;
    qint32 qual = intervalQual_;
    number("lIntervalQual", qual, std::numeric_limits<qint16>::min(),
           std::numeric_limits<qint16>::max());
    intervalQual_ = static_cast<qint16>(qual == 0 ? 2 : qual);
    flag("bSaveLogOnExit", saveLogOnExit_);
    number("lLogSize", logSize_, lo, hi);
    text("sAccountName", accountName_);
    flag("bLAN", lan_);
    flag("bRunQlvd", runQlvd_);
    flag("bCloseOnExit", closeOnExit_);
    text("sEntityType", entityType_);
    flag("bParseLoadFiles", parseLoadFiles_);
    number("lErrRepFmt", errRepFmt_, lo, hi);

    osVersion_ = text::osVersionText();

    QString previous;
    try {
        clientVersion_ = readKey(s, "sVersion").value_or(QString());
        if (clientVersion_.isEmpty()) {
            clientVersion_ = libraryVersion();
            s.SetMvSetting(QStringLiteral("sVersion"), clientVersion_);
        }
    } catch (...) {
        if (clientVersion_.isEmpty())
            clientVersion_ = libraryVersion();
    }
    try {
        previous = readKey(s, "sPrevVersion").value_or(QString());
    } catch (...) {
    }
    versionChanged_ = clientVersion_ != previous;
    try {
        caFile_ = readKey(s, "sCAFile").value_or(QString());
    } catch (...) {
    }
}

void CSettings::prepare(CWebTransport& transport, const QString& page,
                        const QString& password) const
{
    transport.setPagePath(page);
    transport.setPassword(password);
    transport.setSSL(ssl_);
    transport.setServerName(serverName_);
    transport.setUserName(userName_);
    if (!caFile_.isEmpty())
        transport.setCAFile(caFile_);
}

namespace {

const QString kSupportLine = QStringLiteral("Please visit our Online Support Center at ") +
                             QLatin1String(trelkon::kSupportAddress);

// The reply's EC as a number; a reply without one is no answer of the server.
int replyCode(const pugi::xml_node& root, int invalidNumber, const QString& source,
              const QString& invalidText)
{
    if (!root.attribute("EC") || !root.attribute("ED"))
        throw MvError(invalidNumber, source, invalidText);
    bool ok = false;
    const int ec = xml::attr(root, QStringLiteral("EC")).trimmed().toInt(&ok);
    if (!ok)
        throw MvError(13, source, QStringLiteral("Type mismatch: the reply's EC is not a number."));
    return ec;
}

} // namespace

bool CSettings::GetIntDocuments()
{
    const QString source = QStringLiteral("GetIntDocuments");
    pugi::xml_document request;
    xml::setAttr(request.append_child("Rq"), QStringLiteral("UN"), userName_);

    CWebTransport transport;
    prepare(transport, QStringLiteral("/qlvhipaaeng/QlvGetIntDocs.asp"), password_);
    QString data = xml::saveText(request);
    bool errorFlag = false;
    if (!transport.Send(1, data, errorFlag) || errorFlag)
        throw MvError(kObjectErrorBase + 107, source,
                      QStringLiteral("Error Downloading Interchange Settings\r\n") + kSupportLine +
                          QStringLiteral(" and look for the following information:\r\n") + data);

    const QString invalid =
        QStringLiteral("Invalid Server Response.\r\n") + kSupportLine + QStringLiteral(" ");
    pugi::xml_document reply;
    if (!xml::loadText(reply, data) || !reply.document_element())
        throw MvError(kObjectErrorBase + 108, source, invalid);
    const auto root = reply.document_element();
    const int ec = replyCode(root, kObjectErrorBase + 108, source, invalid);
    if (ec != 0)
        throw MvError(kObjectErrorBase + 109, source,
                      QStringLiteral("Error in Downloaded Settings\r\n") + kSupportLine +
                          QStringLiteral(" the following information:\r\nErrorCode: ") +
                          QString::number(ec) + QStringLiteral(", ErrorDescription:") +
                          transport.ErrorExcerpt(xml::attr(root, QStringLiteral("ED"))));

    const QString path = mLocalFiles::FoldersFile();
    pugi::xml_document local;
    if (!QFile::exists(path)) {
        local.append_child("Folders");
    } else {
        QString error;
        if (!mLocalFiles::loadMaskedXml(local, path, &error))
            throw MvError(kObjectErrorBase + 102, source, error);
    }
    mDocumentSettings::MergeDocumentList(local.document_element(), root);
    mLocalFiles::saveMaskedXml(local, path, source);
    return true;
}

QList<QPair<QString, QString>> CSettings::GetServers()
{
    const QString source = QStringLiteral("GetServers");
    pugi::xml_document doc;
    QString error;
    if (!mLocalFiles::loadMaskedXml(doc, mLocalFiles::ServersFile(), &error))
        throw MvError(QFile::exists(mLocalFiles::ServersFile()) ? kObjectErrorBase + 102 : 53,
                      source, error);
    QList<QPair<QString, QString>> servers;
    QSet<QString> seen;
    for (const auto& child : doc.document_element().children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (!child.attribute("Address") || !child.attribute("Name"))
            throw MvError(kObjectErrorBase + 102, source,
                          QStringLiteral("A server of the server list has no Address or Name."));
        const QString address = xml::attr(child, QStringLiteral("Address"));
        if (seen.contains(address))
            throw MvError(457, source,
                          QStringLiteral("This key is already associated with an element of this "
                                         "collection: ") +
                              address);
        seen.insert(address);
        servers.append({address, xml::attr(child, QStringLiteral("Name"))});
    }
    return servers;
}

bool CSettings::ChangePassword(const QString& OldPassword, const QString& NewPassword,
                               const QString& Confirmation)
{
    const QString source = QStringLiteral("ChangePassword");
    if (OldPassword != password_)
        throw MvError(kObjectErrorBase + 100, source, QStringLiteral("Invalid old password"));
    if (NewPassword != Confirmation)
        throw MvError(kObjectErrorBase + 101, source,
                      QStringLiteral("The new password and it's confirmation do not match"));
    if (const int rule = mPasswordRule::CheckNewPassword(userName_, OldPassword, NewPassword))
        throw MvError(rule, source, QStringLiteral("Invalid new password"));

    pugi::xml_document request;
    auto req = request.append_child("Req");
    xml::setAttr(req, QStringLiteral("UN"), userName_);
    xml::setAttr(req, QStringLiteral("PW"), OldPassword);
    xml::setAttr(req, QStringLiteral("NP"), NewPassword);

    CWebTransport transport;
    prepare(transport, QStringLiteral("/qlvhipaaeng/QlvChgPwd.asp"), OldPassword);
    QString data = xml::saveText(request);
    bool errorFlag = false;
    if (!transport.Send(0, data, errorFlag) || errorFlag)
        throw MvError(kObjectErrorBase + 102, source, data);

    pugi::xml_document reply;
    if (!xml::loadText(reply, data) || !reply.document_element())
        throw MvError(kObjectErrorBase + 103, source, QStringLiteral("Invalid Server Response"));
    const auto root = reply.document_element();
    const int ec =
        replyCode(root, kObjectErrorBase + 103, source, QStringLiteral("Invalid Server Response"));
    if (ec != 0)
        throw MvError(ec, source, transport.ErrorExcerpt(xml::attr(root, QStringLiteral("ED"))));

    // From here the clearinghouse knows only the new password, so the object does too.
    password_ = NewPassword;
    try {
        services::writeAccountPassword(*store_, NewPassword);
    } catch (const MvError& e) {
        throw MvError(kObjectErrorBase + 104, source,
                      QStringLiteral("The clearinghouse changed the account password, but the new "
                                     "password could not be stored on this computer (%1). Until "
                                     "it is entered in the account settings, requests use the old "
                                     "password and are refused.")
                          .arg(e.description()));
    }
    return true;
}

QString CSettings::ServerName() const
{
    return serverName_;
}

bool CSettings::SSL() const
{
    return ssl_;
}

QString CSettings::UserName() const
{
    return userName_;
}

QString CSettings::Username() const
{
    return userName_;
}

QString CSettings::AccountName() const
{
    return accountName_;
}

bool CSettings::LAN() const
{
    return lan_;
}

bool CSettings::HangUp() const
{
    return hangUp_;
}

bool CSettings::RunQlvd() const
{
    return runQlvd_;
}

bool CSettings::CloseOnExit() const
{
    return closeOnExit_;
}

qint32 CSettings::Interval() const
{
    return interval_;
}

qint32 CSettings::IntervalQual() const
{
    return intervalQual_;
}

bool CSettings::SaveLogOnExit() const
{
    return saveLogOnExit_;
}

qint32 CSettings::LogSize() const
{
    return logSize_;
}

QString CSettings::EntityType() const
{
    return entityType_;
}

bool CSettings::ParseLoadFiles() const
{
    return parseLoadFiles_;
}

qint32 CSettings::ErrorReportFmt() const
{
    return errRepFmt_;
}

void CSettings::setUsername(const QString& value)
{
    setUserName(value);
}

void CSettings::write(const QString& key, const QString& value)
{
    store_->SetMvSetting(key, value);
}

void CSettings::setServerName(const QString& value)
{
    serverName_ = value;
    write(QStringLiteral("sServer"), value);
}

void CSettings::setSSL(bool value)
{
    ssl_ = value;
    write(QStringLiteral("bSSL"), boolText(value));
}

void CSettings::setUserName(const QString& value)
{
    userName_ = value;
    write(QStringLiteral("sUserName"), value);
}

void CSettings::setPassword(const QString& value)
{
    password_ = value;
    services::writeAccountPassword(*store_, value);
}

void CSettings::setLAN(bool value)
{
    lan_ = value;
    write(QStringLiteral("bLAN"), boolText(value));
}

void CSettings::setHangUp(bool value)
{
    hangUp_ = value;
    write(QStringLiteral("bHangUp"), boolText(value));
}

void CSettings::setRunQlvd(bool value)
{
    runQlvd_ = value;
    write(QStringLiteral("bRunQlvd"), boolText(value));
}

void CSettings::setCloseOnExit(bool value)
{
    closeOnExit_ = value;
    write(QStringLiteral("bCloseOnExit"), boolText(value));
}

void CSettings::setInterval(qint32 value)
{
    interval_ = value;
    write(QStringLiteral("lInterval"), QString::number(value));
}

void CSettings::setIntervalQual(qint32 value)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw MvError(6, kSource, QStringLiteral("Overflow"));
    intervalQual_ = static_cast<qint16>(value);
    write(QStringLiteral("lIntervalQual"), QString::number(value));
}

void CSettings::setSaveLogOnExit(bool value)
{
    saveLogOnExit_ = value;
    write(QStringLiteral("bSaveLogOnExit"), boolText(value));
}

void CSettings::setLogSize(qint32 value)
{
    logSize_ = value;
    write(QStringLiteral("lLogSize"), QString::number(value));
}

void CSettings::setParseLoadFiles(bool value)
{
    parseLoadFiles_ = value;
    write(QStringLiteral("bParseLoadFiles"), boolText(value));
}

void CSettings::setErrorReportFmt(qint32 value)
{
    errRepFmt_ = value;
    write(QStringLiteral("lErrRepFmt"), QString::number(value));
}

void CSettingsInternal::MarkVersionReported(CSettings& s, bool changed)
{
    s.versionChanged_ = changed;
    try {
        s.store_->SetMvSetting(QStringLiteral("sPrevVersion"), s.clientVersion_);
    } catch (...) {
    }
}
