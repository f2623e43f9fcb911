#include "sync/CSyncData.h"

#include "clearinghouse/CWebTransport.h"
#include "connector/CSettings.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Latin1.h"
#include "platform/text/TimeStamp.h"
#include "platform/xml/Xml.h"
#include "services/AccountPassword.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUtf8StringView>

#include <dlfcn.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace {

const QString kPagePath = QStringLiteral("/qlvhipaaeng/Nuvrel.asp");
const QString kNeverSynchronised = QStringLiteral("2001-01-01 00:00:00");

RegisterClass<CSyncData> registration("Nuvrel.CSyncData",
                                      [] { return std::make_shared<CSyncData>(); });

QString& injectedReplyFolder()
{
    static QString folder;
    return folder;
}

QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

// One reply row, read attribute by attribute with the conversions of the tables.
// How a reply attribute becomes a column value.
enum class Kind { Text, Number, Id, NumberOrZero, Flag, FlagOrOff };

// One column of a table that a reply fills: the reply's attribute, the column, the kind.
struct Column
{
    const char* attribute;
    const char* column;
    Kind kind;
};

QStringList columnNames(std::span<const Column> map)
{
    QStringList names;
    for (const Column& c : map)
        names << QString::fromLatin1(c.column);
    return names;
}

class Row
{
public:
    Row(const pugi::xml_node& node, const QString& source)
        : node_(node), source_(source), next_(node.first_attribute())
    {
    }

    QString text(const char* name) const { return QString::fromUtf8(attribute(name).value()); }
    bool is(const char* name, const char* value) const
    {
        return std::strcmp(attribute(name).value(), value) == 0;
    }
    QVariant value(const char* name, Kind kind) const
    {
        switch (kind) {
        case Kind::Text:
            return db::textValue(text(name));
        case Kind::Number:
            return number(name);
        case Kind::Id:
            return id(name);
        case Kind::NumberOrZero:
            return numberOrZero(name);
        case Kind::Flag:
            return flag(name);
        case Kind::FlagOrOff:
            return flagOrOff(name);
        }
        return {};
    }
    // The row's values into the first columns of an upsert, by the table's mapping; gives
    // the number of columns set. Text goes as the reply holds it, without a copy of its own.
    int bind(db::Upsert& upsert, std::span<const Column> map) const
    {
        int index = 0;
        for (const Column& c : map) {
            if (c.kind == Kind::Text) {
                const char* v = attribute(c.attribute).value();
                const qsizetype size = qsizetype(std::strlen(v));
                if (QUtf8StringView(v, size).isValidUtf8())
                    upsert.setText(index, v, int(size));
                else
                    upsert.set(index, db::textValue(QString::fromUtf8(v, size)));
            } else {
                upsert.set(index, value(c.attribute, c.kind));
            }
            ++index;
        }
        return index;
    }
    // "nan" and "inf" convert as numbers, but no column can hold them.
    QVariant number(const char* name) const { return numberFrom(name, attribute(name).value()); }
    // A key: a whole number that a 64-bit column holds.
    QVariant id(const char* name) const
    {
        const QVariant n = number(name);
        if (n.typeId() == QMetaType::LongLong)
            return n;
        const double d = n.toDouble();
        if (d != std::floor(d) || std::fabs(d) >= 9.2e18)
            throw mismatch(name);
        return static_cast<qlonglong>(d);
    }
    QVariant numberOrZero(const char* name) const
    {
        const char* raw = attribute(name).value();
        if (isBlank(raw))
            return 0;
        return numberFrom(name, raw);
    }
    QVariant flag(const char* name) const { return flagFrom(name, attribute(name).value()); }
    // Providers: an empty flag counts as off.
    QVariant flagOrOff(const char* name) const
    {
        const char* raw = attribute(name).value();
        if (isBlank(raw))
            return db::yesNo(false);
        return flagFrom(name, raw);
    }

private:
    // Most numbers of a reply are plain whole numbers: those are read without a QString.
    static std::optional<qlonglong> plainInteger(const char* raw)
    {
        const char* begin = raw;
        const char* end = raw + std::strlen(raw);
        while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
            ++begin;
        while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
            --end;
        qlonglong value = 0;
        const auto [at, ec] = std::from_chars(begin, end, value);
        if (begin == end || ec != std::errc() || at != end)
            return std::nullopt;
        return value;
    }
    static bool isBlank(const char* raw)
    {
        if (!*raw)
            return true;
        if (plainInteger(raw))
            return false;
        return QString::fromUtf8(raw).trimmed().isEmpty();
    }
    QVariant numberFrom(const char* name, const char* raw) const
    {
        if (const auto whole = plainInteger(raw))
            return *whole;
        const QString t = QString::fromUtf8(raw).trimmed();
        bool ok = false;
        const qlonglong whole = t.toLongLong(&ok);
        if (ok)
            return whole;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw mismatch(name);
        return d;
    }
    QVariant flagFrom(const char* name, const char* raw) const
    {
        if (const auto whole = plainInteger(raw))
            return db::yesNo(*whole != 0);
        const QString t = QString::fromUtf8(raw).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return db::yesNo(true);
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return db::yesNo(false);
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            throw mismatch(name);
        return db::yesNo(d != 0);
    }
    // Replies keep their attributes in the mapping's order, so the next one is tried first.
    pugi::xml_attribute attribute(const char* name) const
    {
        pugi::xml_attribute a =
            next_ && std::strcmp(next_.name(), name) == 0 ? next_ : node_.attribute(name);
        if (!a)
            throw MvError(nuvrel::kErrInvalidUseOfNull, source_,
                          QStringLiteral("Invalid use of Null (the reply row has no %1)")
                              .arg(QString::fromLatin1(name)));
        next_ = a.next_attribute();
        return a;
    }
    MvError mismatch(const char* name) const
    {
        return MvError(nuvrel::kErrTypeMismatch, source_,
                       QStringLiteral("Type mismatch (%1)").arg(QString::fromLatin1(name)));
    }
    pugi::xml_node node_;
    const QString& source_;
    mutable pugi::xml_attribute next_;
};

// What each reference-data table takes from its reply.
const Column kIcd9Columns[] = {{"ID", "Code", Kind::Text}, {"Ds", "Description", Kind::Text}};
const Column kProcedureColumns[] = {{"ID", "Code", Kind::Text},
                                    {"Ds", "Description", Kind::Text},
                                    {"Lv", "Level", Kind::Text},
                                    {"Ty", "Type", Kind::Text}};
// Then CreationDate (on insert) and LastUpdate.
const Column kEntityColumns[] = {
    {"EntityID", "EntityID", Kind::Id},
    {"EntityTypeID", "EntityTypeID", Kind::Number},
    {"IdentifierCode", "IdentifierCode", Kind::Text},
    {"Identifier", "Identifier", Kind::Text},
    {"IdentifierType", "IdentifierType", Kind::Text},
    {"ApplicationID", "ApplicationID", Kind::Text},
    {"SSN", "SSN", Kind::Text},
    {"ETIN", "ETIN", Kind::Text},
    {"StrName", "StrName", Kind::Text},
    {"LastName", "LastName", Kind::Text},
    {"FirstName", "FirstName", Kind::Text},
    {"MiddleName", "MiddleName", Kind::Text},
    {"NamePrefix", "NamePrefix", Kind::Text},
    {"NameSuffix", "NameSuffix", Kind::Text},
    {"AccountName", "AccountName", Kind::Text},
    {"ProviderTypeID", "ProviderTypeID", Kind::Text},
    {"TaxonomyCode", "TaxonomyCode", Kind::Text},
    {"AddressLine1", "AddressLine1", Kind::Text},
    {"AddressLine2", "AddressLine2", Kind::Text},
    {"City", "City", Kind::Text},
    {"State", "State", Kind::Text},
    {"Zip", "Zip", Kind::Text},
    {"Country", "Country", Kind::Text},
    {"PlanID", "PlanID", Kind::Text},
    {"SwitchID", "SwitchID", Kind::NumberOrZero},
    {"BillingProviderID", "BillingProviderID", Kind::NumberOrZero},
    {"EActive", "Active", Kind::Flag},
    {"PayToProviderID", "PayToProviderID", Kind::NumberOrZero},
    {"ProvidesEligibility", "ProvidesEligibility", Kind::Flag},
};
// Then UseNPI (an NPI was sent) and EtinType (on insert, by the entity type).
const Column kProviderColumns[] = {
    {"EntityID", "ProviderID", Kind::Id},
    {"Identifier", "Identifier", Kind::Text},
    {"IdentifierType", "IdentifierType", Kind::Text},
    {"ETIN", "ETIN", Kind::Text},
    {"TaxonomyCode", "TaxonomyCode", Kind::Text},
    {"EntityTypeID", "EntityTypeID", Kind::Number},
    {"AccountName", "Name", Kind::Text},
    {"LastName", "LastName", Kind::Text},
    {"FirstName", "FirstName", Kind::Text},
    {"MiddleName", "MiddleName", Kind::Text},
    {"NamePrefix", "NamePrefix", Kind::Text},
    {"NameSuffix", "NameSuffix", Kind::Text},
    {"AddressLine1", "AddressLine1", Kind::Text},
    {"AddressLine2", "AddressLine2", Kind::Text},
    {"City", "City", Kind::Text},
    {"State", "State", Kind::Text},
    {"Zip", "ZipCode", Kind::Text},
    {"Country", "Country", Kind::Text},
    {"MedicareAssignment", "MedicareAssignment", Kind::Text},
    {"IsBilling", "IsBilling", Kind::FlagOrOff},
    {"IsRendering", "IsRendering", Kind::FlagOrOff},
    {"IsReferring", "IsReferring", Kind::FlagOrOff},
    {"Active", "Active", Kind::FlagOrOff},
    {"NPI", "NPINumber", Kind::Text},
};

// A reply is a list of rows: "Rows" holding only "R" elements. An error page or a
// document of another kind that happens to be XML must fail, never pass as "no changes".
void checkRows(const pugi::xml_node& root, const QString& source)
{
    const auto notRows = [&](const QString& what) {
        return MvError(
            nuvrel::kErrNotRows, source,
            QStringLiteral("The clearinghouse's reply is no list of rows (%1)").arg(what));
    };
    if (QLatin1String(root.name()) != QLatin1String("Rows"))
        throw notRows(QStringLiteral("its root is <%1>").arg(xml::name(root).left(50)));
    for (auto child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            if (QLatin1String(child.name()) != QLatin1String("R"))
                throw notRows(QStringLiteral("a row is <%1>").arg(xml::name(child).left(50)));
        } else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                   !QString::fromUtf8(child.value()).trimmed().isEmpty()) {
            throw notRows(QStringLiteral("it holds text"));
        }
    }
}

int countRows(const pugi::xml_node& root)
{
    int n = 0;
    for (auto child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ++n;
    return n;
}

template <class F> void forEachRow(const pugi::xml_node& root, F f)
{
    for (auto child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            if (!f(child))
                return;
}

// The keys of a table before a reply is applied. A reply row with a known key updates its
// row each time; a new key twice in one reply is refused, as an insert of it would be.
class ReplyKeys
{
public:
    ReplyKeys(db::Connection& c, const QString& table, const QString& key)
        : table_(table), key_(key)
    {
        const auto ids = c.query(QStringLiteral("SELECT %1 FROM %2").arg(key, table));
        for (const auto& r : ids.rows())
            known_.insert(r.value(0).toLongLong());
    }
    void check(const QVariant& key)
    {
        const qint64 k = key.toLongLong();
        if (known_.contains(k))
            return;
        if (added_.contains(k))
            throw MvError(
                db::kDatabaseError, QStringLiteral("Database"),
                db::kDuplicateKeyText +
                    QStringLiteral(" (UNIQUE constraint failed: %1.%2)").arg(table_, key_));
        added_.insert(k);
    }

private:
    QString table_, key_;
    QSet<qint64> known_, added_;
};

// A reply value that names a place on this machine.
bool looksLikeLocalPath(const QString& value)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    static const QRegularExpression parent(QStringLiteral("(^|[\\\\/])\\.\\.([\\\\/]|$)"));
    const QString v = value.trimmed();
    return v.startsWith(QLatin1Char('/')) || v.startsWith(QLatin1Char('\\')) ||
           v.startsWith(QLatin1Char('~')) || drive.match(v).hasMatch() ||
           parent.match(v).hasMatch();
}

} // namespace

struct CSyncData::Task
{
    SYNC_TASKS id;
    int request;
    const char* applyName;
};

const CSyncData::Task& CSyncData::task(SYNC_TASKS id)
{
    static const Task tasks[] = {
        {ST_ICD9, 1, "ApplySyncICD9Codes"},         {ST_PROC_CODES, 2, "ApplySyncProcedureCodes"},
        {ST_ENTITIES, 3, "ApplySyncEntities"},      {ST_MASTER_PROV, 4, "ApplySyncMasterProviders"},
        {ST_CH_SETTINGS, 5, "ApplySyncCHSettings"},
    };
    return tasks[static_cast<int>(id)];
}

CSyncData::CSyncData()
{
    try {
        lastSyncDate_ = CArdlow().GetMvSetting(QStringLiteral("sLastSyncDate"));
    } catch (...) {
        lastSyncDate_ = kNeverSynchronised;
    }
}

CSyncData::~CSyncData() = default;

QString CSyncData::NowText()
{
    return text::timeStamp();
}

QString CSyncData::replyFolder()
{
    return injectedReplyFolder().isEmpty() ? libraryFolder() : injectedReplyFolder();
}

void CSyncData::setReplyFolder(const QString& folder)
{
    injectedReplyFolder() = folder;
}

QString CSyncData::replyFilePath(int requestId)
{
    return QDir(replyFolder()).filePath(QStringLiteral("Sync%1.xml").arg(requestId));
}

bool CSyncData::isLocalOnlySetting(const QString& key, const QString& value)
{
    static const QSet<QString> localOnly = {
        QStringLiteral("connectionstring"), QStringLiteral("sserver"),   QStringLiteral("bssl"),
        QStringLiteral("susername"),        QStringLiteral("spassword"), QStringLiteral("scafile"),
    };
    const QString k = key.toLower();
    if (localOnly.contains(k) || k.contains(QLatin1String("folder")) ||
        k.contains(QLatin1String("path")) || k.endsWith(QLatin1String("dir")))
        return true;
    return looksLikeLocalPath(value);
}

int CSyncData::wholePercent(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    const qint64 scaled = done * 100;
    qint64 q = scaled / total;
    const qint64 twice = 2 * (scaled % total);
    if (twice > total || (twice == total && (q % 2) != 0))
        ++q;
    return static_cast<int>(q);
}

bool CSyncData::taskProgress(TASK_TYPE type, SYNC_TASKS id, double percent)
{
    bool cancel = false;
    if (enableEvents_ && listener_)
        listener_->OnTaskProgress(type, id, percent, cancel);
    return enableEvents_ && cancel;
}

bool CSyncData::wholePercentProgress(SYNC_TASKS id, int done, int total, int& lastPercent)
{
    if (!enableEvents_)
        return false;
    const int percent = wholePercent(done, total);
    if (percent == lastPercent)
        return false;
    lastPercent = percent;
    return taskProgress(TT_UPDATE, id, percent);
}

bool CSyncData::overall(TASK_TYPE type, double percent)
{
    bool cancel = false;
    if (enableEvents_ && listener_)
        listener_->OnOverAllProgress(type, percent, cancel);
    return enableEvents_ && cancel;
}

void CSyncData::error(TASK_TYPE type, SYNC_TASKS id, const QString& message)
{
    if (listener_)
        listener_->OnError(type, id, message);
}

QString CSyncData::sendRequest(int requestId)
{
    pugi::xml_document doc;
    xml::loadText(doc, QStringLiteral("<Req/>"));
    auto req = doc.document_element();
    xml::setAttr(req, QStringLiteral("RequestID"), QString::number(requestId));
    xml::setAttr(req, QStringLiteral("LastUpdate"), lastSyncDate_);

    CWebTransport transport;
    const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
    transport.setPagePath(kPagePath);

    QString privateBrand;
    {
        CArdlow store;
        store.GetMvSetting(QStringLiteral("sPassword")); // a missing key is the caller's error
        password_ = services::readAccountPassword(store);
        privateBrand = store.GetMvSetting(QStringLiteral("PrivateBrand"));
        try {
            transport.setCAFile(store.GetMvSetting(QStringLiteral("sCAFile")));
        } catch (const MvError&) {
        }
    }
    transport.setPassword(password_);
    transport.setSSL(settings->SSL());
    transport.setServerName(settings->ServerName());
    transport.setUserName(settings->UserName());
    userName_ = settings->UserName();
    if (enableEvents_ && listener_)
        transport.setCancelCheck([this] {
            bool cancel = false;
            listener_->OnTransferring(cancel);
            return cancel;
        });

    xml::setAttr(req, QStringLiteral("UN"), settings->UserName());
    xml::setAttr(req, QStringLiteral("PB"), privateBrand);

    QString data = xml::saveText(doc);
    bool errorFlag = false;
    const bool sent = transport.Send(0, data, errorFlag);
    if (!sent || errorFlag)
        throw MvError(nuvrel::kErrSendRequest, QStringLiteral("SendRequest"),
                      QStringLiteral("Error Sending Syncrhonization Request\r\n") + data);
    QString why;
    if (!xml::loadText(doc, data, &why) || !doc.document_element())
        throw MvError(
            nuvrel::kErrInvalidResponse, QStringLiteral("SendRequest"),
            QStringLiteral("Invalid Server Response\r\n") +
                (why.contains(QLatin1String("nested")) ? why + QStringLiteral("\r\n") : QString()) +
                transport.ErrorExcerpt(data));
    checkRows(doc.document_element(), QStringLiteral("SendRequest"));
    return data;
}

void CSyncData::openConnection()
{
    QString connectionString;
    {
        CArdlow store;
        connectionString = store.GetMvSetting(QStringLiteral("ConnectionString"));
    }
    auto connection = std::make_unique<db::Connection>();
    connection->open(connectionString);
    connection_ = std::move(connection);
}

QString CSyncData::download(SYNC_TASKS id)
{
    const Task& t = task(id);
    QString result = QStringLiteral("False");
    try {
        if (taskProgress(TT_DOWNLOAD, id, 0))
            return result;
        const QString path = replyFilePath(t.request);
        // A reply of an earlier run must never stand in for this one.
        if (QFile::exists(path) && !QFile::remove(path))
            throw MvError(75, QStringLiteral("SendRequest"),
                          QStringLiteral("Path/File access error: ") + path);
        // Kept byte for byte as it came (the transport reads the body as Latin-1).
        const QByteArray reply = text::toLatin1(sendRequest(t.request));
        QString why;
        if (!text::atomicWrite(path, reply, true, &why))
            throw MvError(75, QStringLiteral("SendRequest"),
                          QStringLiteral("Path/File access error: ") + path + QStringLiteral(" (") +
                              why + QStringLiteral(")"));
        result = path;
        taskProgress(TT_DOWNLOAD, id, 100);
    } catch (const MvError& e) {
        if (!enableEvents_)
            throw;
        error(TT_DOWNLOAD, id, e.description());
        return QStringLiteral("False");
    }
    return result;
}

QString CSyncData::SyncICD9Codes()
{
    return download(ST_ICD9);
}
QString CSyncData::SyncProcedureCodes()
{
    return download(ST_PROC_CODES);
}
QString CSyncData::SyncEntities()
{
    return download(ST_ENTITIES);
}
QString CSyncData::SyncMasterProviders()
{
    return download(ST_MASTER_PROV);
}
QString CSyncData::SyncCHSettings()
{
    return download(ST_CH_SETTINGS);
}

bool CSyncData::ApplySyncICD9Codes(const QString& FileName)
{
    return apply(ST_ICD9, FileName);
}
bool CSyncData::ApplySyncProcedureCodes(const QString& FileName)
{
    return apply(ST_PROC_CODES, FileName);
}
bool CSyncData::ApplySyncEntities(const QString& FileName)
{
    return apply(ST_ENTITIES, FileName);
}
bool CSyncData::ApplySyncMasterProviders(const QString& FileName)
{
    return apply(ST_MASTER_PROV, FileName);
}
bool CSyncData::ApplySyncCHSettings(const QString& FileName)
{
    return apply(ST_CH_SETTINGS, FileName);
}

bool CSyncData::apply(SYNC_TASKS id, const QString& fileName)
{
    const Task& t = task(id);
    QString path = fileName;
    try {
        if (id != ST_CH_SETTINGS && !connection_)
            openConnection();
        pugi::xml_document doc;
        // "False" is what a failed download hands on, never a file of ours.
        if (path.isEmpty() || path == QLatin1String("False") || !xml::loadFile(doc, path) ||
            !doc.document_element()) {
            const QString downloaded = download(id);
            path = replyFilePath(t.request);
            QString why;
            if (downloaded == QLatin1String("False"))
                throw MvError(nuvrel::kErrNoReplyFile, QString::fromLatin1(t.applyName),
                              QStringLiteral("The clearinghouse's reply could not be downloaded."));
            if (!xml::loadFile(doc, path, &why) || !doc.document_element())
                throw MvError(nuvrel::kErrNoReplyFile, QString::fromLatin1(t.applyName),
                              QStringLiteral("The reply file could not be read: ") + why);
        }
        const auto root = doc.document_element();
        checkRows(root, QString::fromLatin1(t.applyName));
        const int total = countRows(root);
        if (total == 0) {
            taskProgress(TT_UPDATE, id, 100);
        } else {
            bool done = false;
            switch (id) {
            case ST_ICD9:
            case ST_PROC_CODES:
                done = applyCodes(id, root, total);
                break;
            case ST_ENTITIES:
                done = applyEntities(root, total);
                break;
            case ST_MASTER_PROV:
                done = applyProviders(root, total);
                break;
            case ST_CH_SETTINGS:
                done = applyChSettings(root);
                break;
            }
            if (!done)
                return false;
        }
        QFile::remove(path);
        return true;
    } catch (const MvError& e) {
        // A reply that cannot be applied is of no further use, and it holds account data.
        if (!path.isEmpty() && path != QLatin1String("False"))
            QFile::remove(path);
        if (!enableEvents_)
            throw;
        error(TT_UPDATE, id, e.description());
        return false;
    }
}

bool CSyncData::applyCodes(SYNC_TASKS id, const pugi::xml_node& root, int total)
{
    const QString source = QString::fromLatin1(task(id).applyName);
    db::Connection& c = *connection_;
    db::Transaction transaction(c);
    const bool icd9 = id == ST_ICD9;
    if (icd9) {
        c.execute(QStringLiteral("DELETE FROM Codes_ICD9"));
    } else {
        c.execute(QStringLiteral("DELETE FROM Codes_ProcedureCodes"));
        c.execute(QStringLiteral("DELETE FROM Codes_ProcedureCodesCDT"));
    }
    // Procedure codes of type P are the dental ones; any other goes to the second table.
    const std::span<const Column> map =
        icd9 ? std::span<const Column>(kIcd9Columns) : std::span<const Column>(kProcedureColumns);
    db::Upsert codes(
        c, icd9 ? QStringLiteral("Codes_ICD9") : QStringLiteral("Codes_ProcedureCodesCDT"),
        columnNames(map));
    std::optional<db::Upsert> otherCodes;
    if (!icd9)
        otherCodes.emplace(c, QStringLiteral("Codes_ProcedureCodes"), columnNames(map));

    int done = 0;
    int lastPercent = 0;
    bool cancelled = false;
    forEachRow(root, [&](const pugi::xml_node& node) {
        const Row row(node, source);
        db::Upsert& target = icd9 || row.is("Ty", "P") ? codes : *otherCodes;
        row.bind(target, map);
        target.write();
        ++done;
        if (wholePercentProgress(id, done, total, lastPercent)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (cancelled)
        return false;
    transaction.commit();
    return true;
}

bool CSyncData::applyEntities(const pugi::xml_node& root, int total)
{
    const QString source = QStringLiteral("ApplySyncEntities");
    db::Connection& c = *connection_;
    CArdlow store;
    // Settings follow the rows they come from, once the rows are in.
    std::vector<std::pair<QString, QString>> settingWrites; // value null: delete the key
    // Hashed once, and only when the reply holds the account's row.
    QString passwordHash;
    const auto accountPasswordHash = [&] {
        if (passwordHash.isEmpty() && !password_.isEmpty())
            passwordHash = services::EncodePassword(password_);
        return passwordHash;
    };

    db::Transaction transaction(c);
    QStringList columns = columnNames(kEntityColumns);
    columns << QStringLiteral("CreationDate") << QStringLiteral("LastUpdate");
    db::Upsert entities(c, QStringLiteral("Entities"), columns, QStringLiteral("EntityID"),
                        {QStringLiteral("CreationDate")});
    ReplyKeys keys(c, QStringLiteral("Entities"), QStringLiteral("EntityID"));
    // One time for the rows of one reply, written in one transaction.
    const QByteArray now = NowText().toUtf8();
    int done = 0;
    bool cancelled = false;
    forEachRow(root, [&](const pugi::xml_node& node) {
        const Row row(node, source);
        const QString code = row.text("IdentifierCode");
        if (code == QLatin1String("C")) {
            settingWrites.emplace_back(QStringLiteral("CHIdentifier"), row.text("Identifier"));
            settingWrites.emplace_back(QStringLiteral("CHIdentifierQual"), QString());
        } else if (code == QLatin1String("P")) {
            settingWrites.emplace_back(QStringLiteral("DefaultIdentifier"), row.text("Identifier"));
            settingWrites.emplace_back(QStringLiteral("DefaultIdentifierType"),
                                       row.text("IdentifierType"));
            settingWrites.emplace_back(QStringLiteral("DefaultApplicationID"),
                                       row.text("ApplicationID"));
            settingWrites.emplace_back(QStringLiteral("DefaultETIN"), row.text("ETIN"));
            const QVariantList userValues = {
                db::textValue(row.text("UName")),
                db::textValue(row.text("UPhone")),
                db::textValue(row.text("UEmail")),
                row.number("UserTypeID"),
                db::textValue(row.text("URestrictionsList")),
                row.flag("UBlocked"),
                row.flag("UActive"),
                NowText(),
                db::textValue(row.text("UserExpirationDate")),
                row.number("UInactivityDaysCount"),
                row.flag("UIsWebUser"),
                row.flag("UMustChangePwd"),
            };
            const QVariant userId = row.id("UserID");
            const QVariant entityId = row.id("EntityID");
            // A login nobody can sign in with, or anyone can, is never written.
            if (!userName_.isEmpty() && !accountPasswordHash().isEmpty()) {
                const qint64 existing =
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE UserName = ?"),
                             {userName_})
                        .toLongLong();
                if (existing == 0) {
                    QVariantList values = {userId, entityId, userName_, passwordHash};
                    values += userValues;
                    values << NowText();
                    c.execute(QStringLiteral(
                                  "INSERT INTO Users (UserID, EntityID, UserName, Password, Name, "
                                  "Phone, Email, UserTypeID, RestrictionsList, Blocked, Active, "
                                  "LastUpdate, UserExpirationDate, InactivityDaysCount, IsWebUser, "
                                  "MustChangePwd, UserCreationDate) VALUES "
                                  "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              values);
                } else {
                    QVariantList values = {passwordHash};
                    values += userValues;
                    values << userName_;
                    c.execute(
                        QStringLiteral(
                            "UPDATE Users SET Password = ?, Name = ?, Phone = ?, Email = ?, "
                            "UserTypeID = ?, RestrictionsList = ?, Blocked = ?, Active = ?, "
                            "LastUpdate = ?, UserExpirationDate = ?, InactivityDaysCount = ?, "
                            "IsWebUser = ?, MustChangePwd = ? WHERE UserName = ?"),
                        values);
                }
            }
        }

        keys.check(row.id("EntityID"));
        const int n = row.bind(entities, kEntityColumns);
        entities.setText(n, now.constData(), int(now.size()));
        entities.setText(n + 1, now.constData(), int(now.size()));
        entities.write();
        ++done;
        if (taskProgress(TT_UPDATE, ST_ENTITIES, done * 100.0 / total)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (cancelled)
        return false;
    transaction.commit();
    for (const auto& [key, value] : settingWrites) {
        if (value.isNull())
            store.DelMvSetting(key);
        else
            store.SetMvSetting(key, value);
    }
    return true;
}

bool CSyncData::applyProviders(const pugi::xml_node& root, int total)
{
    const QString source = QStringLiteral("ApplySyncMasterProviders");
    db::Connection& c = *connection_;
    db::Transaction transaction(c);
    QStringList columns = columnNames(kProviderColumns);
    columns << QStringLiteral("UseNPI") << QStringLiteral("EtinType");
    db::Upsert providers(c, QStringLiteral("MasterProviders"), columns,
                         QStringLiteral("ProviderID"), {QStringLiteral("EtinType")});
    ReplyKeys keys(c, QStringLiteral("MasterProviders"), QStringLiteral("ProviderID"));
    int done = 0;
    bool cancelled = false;
    forEachRow(root, [&](const pugi::xml_node& node) {
        const Row row(node, source);
        const QString entityType = row.text("EntityTypeID");
        const QString npi = row.text("NPI");
        keys.check(row.id("EntityID"));
        const int n = row.bind(providers, kProviderColumns);
        providers.set(n, db::yesNo(!npi.isEmpty()));
        providers.setText(n + 1, entityType == QLatin1String("1") ? "34" : "24");
        providers.write();
        ++done;
        if (taskProgress(TT_UPDATE, ST_MASTER_PROV, done * 100.0 / total)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (cancelled)
        return false;
    transaction.commit();
    return true;
}

bool CSyncData::applyChSettings(const pugi::xml_node& root)
{
    pugi::xml_node first;
    for (auto child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) {
            first = child;
            break;
        }
    int total = 0;
    for (auto a = first.first_attribute(); a; a = a.next_attribute())
        ++total;
    // One save for the whole row: a save rewrites the settings file, and a server may send
    // thousands of attributes. A cancel keeps what was read before it, as a save per
    // attribute would have.
    QList<std::pair<QString, QString>> writes;
    writes.reserve(total);
    int done = 0;
    int lastPercent = 0;
    bool cancelled = false;
    for (auto a = first.first_attribute(); a; a = a.next_attribute()) {
        const QString key = QString::fromUtf8(a.name());
        const QString value = QString::fromUtf8(a.value());
        // The server sets what it serves, never where this installation keeps its things.
        if (!isLocalOnlySetting(key, value))
            writes.append({key, value});
        ++done;
        if (wholePercentProgress(ST_CH_SETTINGS, done, total, lastPercent)) {
            cancelled = true;
            break;
        }
    }
    if (!writes.isEmpty())
        CArdlow().SetMvSettings(writes);
    return !cancelled;
}

bool CSyncData::SyncAllData(bool blnSyncAll)
{
    // Changes made on the server while this run works come again next time.
    const QString started = NowText();
    struct Step
    {
        SYNC_TASKS id;
        double percentAll;
        double percentPart;
    };
    std::vector<Step> steps = {
        {ST_CH_SETTINGS, 5, 25},
        {ST_ENTITIES, 15, 50},
        {ST_MASTER_PROV, 30, 100},
    };
    if (blnSyncAll) {
        steps.push_back({ST_ICD9, 65, 0});
        steps.push_back({ST_PROC_CODES, 100, 0});
    }
    const auto percentOf = [&](const Step& s) { return blnSyncAll ? s.percentAll : s.percentPart; };

    TASK_TYPE phase = TT_DOWNLOAD;
    SYNC_TASKS current = ST_CH_SETTINGS;
    try {
        if (overall(TT_DOWNLOAD, 0))
            return false;
        std::vector<QString> paths;
        for (const Step& s : steps) {
            current = s.id;
            paths.push_back(download(s.id));
            if (overall(TT_DOWNLOAD, percentOf(s)))
                return false;
        }
        phase = TT_UPDATE;
        if (overall(TT_UPDATE, 0))
            return false;
        for (size_t i = 0; i < steps.size(); ++i) {
            current = steps[i].id;
            if (!apply(steps[i].id, paths[i]))
                return false;
            if (overall(TT_UPDATE, percentOf(steps[i])))
                return false;
        }
        CArdlow().SetMvSetting(QStringLiteral("sLastSyncDate"), started);
        return true;
    } catch (const MvError& e) {
        if (!enableEvents_)
            throw;
        error(phase, current, e.description());
        return false;
    }
}
