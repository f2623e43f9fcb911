#include "app/shell/mFormsDentSettings.h"

#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "services/SettingText.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"

#include <QLocale>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace mFormsDentSettings {

namespace {

using services::SettingsBracket;

QDate& todayOverride()
{
    static QDate d;
    return d;
}

using services::boolText;
using services::parseDigits;

// How a typed setting is stored: text as it is, a whole number, a flag as "1"/"0", or a
// Boolean as "True"/"False".
enum class Kind { Text, Whole, Flag, Boolean };

// When a default is stored: whenever the stored text cannot be used, only when the key is
// missing (the user's typing stays to be seen), or never (the clearinghouse sends it).
enum class Repair { Always, WhenMissing, Never };

// One typed setting: its key, kind and default. A read that fails or a text that does not
// convert gives the default.
struct Setting
{
    const char* key;
    Kind kind;
    const char* fallback;
    Repair repair = Repair::Always;
};

const Setting kAutoGenBatchNo{"AutoGenBatchNo", Kind::Flag, "0"};
const Setting kTrackingRecCount{"TrackingRecCount", Kind::Whole, "10"};
const Setting kLastBatchStatusUpd{"LastBatchStatusUpd", Kind::Text, "2000-01-01"};
const Setting kUseSavedTBSett{"UseSavedTBSett", Kind::Boolean, "False", Repair::WhenMissing};
// A damaged value must not round every price to whole units: the default applies, and
// the stored text is left for the user to see in the options.
const Setting kNumOfDecimal{"NumOfDecimal", Kind::Whole, "2", Repair::WhenMissing};
const Setting kAskPrintAfterSave{"AskPrintAfterSave", Kind::Boolean, "False"};
const Setting kPrintFormType{"PrintFormType", Kind::Whole, "0"};
const Setting kSyncAtStartUp{"SyncAtStartUp", Kind::Whole, "2"};
const Setting kSyncAfterSendRecv{"SyncAfterSendRecv", Kind::Whole, "4"};
const Setting kSyncAtExiting{"SyncAtExiting", Kind::Whole, "0"};
const Setting kSendRecvAtStartUp{"SendRecvAtStartUp", Kind::Whole, "0"};
const Setting kSendRecvAtExiting{"SendRecvAtExiting", Kind::Whole, "1"};
// The brand's addresses, as the last synchronisation brought them.
const Setting kWebsiteAddress{"WebsiteAddress", Kind::Text, "", Repair::Never};
const Setting kWebsiteName{"WebsiteName", Kind::Text, "", Repair::Never};
const Setting kHIPAAAddress{"HIPAAAddress", Kind::Text, "", Repair::Never};
const Setting kInfoBarAddress{"InfoBarAddress", Kind::Text, "", Repair::Never};

// The stored text when it converts to the setting's kind.
std::optional<QString> converted(const Setting& s, const QString& text)
{
    switch (s.kind) {
    case Kind::Text:
        return text;
    case Kind::Whole: {
        const auto n = services::parseWhole(text);
        if (!n || *n < std::numeric_limits<qint32>::min() ||
            *n > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return text;
    }
    case Kind::Flag:
    case Kind::Boolean:
        return services::parseBool(text) ? std::optional<QString>(text) : std::nullopt;
    }
    return std::nullopt;
}

// The setting's text, or its default (stored as the setting says) when it cannot be used.
QString readText(const Setting& s, const QString& fallback)
{
    const QString key = QString::fromLatin1(s.key);
    SettingsBracket bracket;
    bool missing = false;
    try {
        if (auto v = converted(s, services::ReadSetting(key)))
            return *v;
    } catch (...) {
        missing = true;
    }
    if (s.repair == Repair::Always || (missing && s.repair == Repair::WhenMissing)) {
        try {
            services::WriteSetting(key, fallback);
        } catch (...) {
        }
    }
    return fallback;
}
QString readText(const Setting& s)
{
    return readText(s, *s.fallback ? QString::fromLatin1(s.fallback) : QString());
}

qint32 readWhole(const Setting& s)
{
    return qint32(services::parseWhole(readText(s)).value_or(0));
}

bool readFlag(const Setting& s)
{
    return services::parseBool(readText(s)).value_or(false);
}

void writeValue(const Setting& s, const QString& text);
void writeValue(const Setting& s, qint32 value)
{
    writeValue(s, QString::number(value));
}
void writeValue(const Setting& s, bool value)
{
    writeValue(s, s.kind == Kind::Flag ? QString::fromLatin1(value ? "1" : "0") : boolText(value));
}

void write(const QString& key, const QString& value)
{
    SettingsBracket bracket;
    services::WriteSetting(key, value);
}

void writeValue(const Setting& s, const QString& text)
{
    write(QString::fromLatin1(s.key), text);
}

QString read(const QString& key)
{
    SettingsBracket bracket;
    return services::ReadSetting(key);
}

QString tenDigits(qint64 n)
{
    return (QStringLiteral("0000000000") + QString::number(n)).right(10);
}

} // namespace

void setToday(const QDate& day)
{
    todayOverride() = day;
}

QDate today()
{
    return todayOverride().isValid() ? todayOverride() : QDate::currentDate();
}

void OpenSettings()
{
    services::OpenSettings();
}

void CloseSettings()
{
    services::CloseSettings();
}

QString ReadSetting(const QString& key)
{
    return read(key);
}

void WriteSetting(const QString& key, const QString& value)
{
    write(key, value);
}

void DeleteLastSyncDate()
{
    SettingsBracket bracket;
    services::DeleteSetting(QStringLiteral("sLastSyncDate"));
}

QString GetConnectionString()
{
    return services::GetConnectionString();
}

void SetConnectionString(const QString& value)
{
    services::SetConnectionString(value);
}

QString GetLastSyncDate()
{
    return read(QStringLiteral("sLastSyncDate"));
}

QString GetDefaultETIN()
{
    return read(QStringLiteral("DefaultETIN"));
}

QString GetAccountPassword()
{
    return services::GetAccountPassword();
}

QString GetCHIdentifier()
{
    return services::GetCHIdentifier();
}

void SetCHIdentifier(const QString& value)
{
    services::SetCHIdentifier(value);
}

QString NextClaimNumber(bool advance)
{
    SettingsBracket bracket;
    QString candidate = QStringLiteral("1");
    try {
        candidate = services::ReadSetting(QStringLiteral("ClaimNoIndex"));
    } catch (...) {
    }
    db::Connection connection;
    bool connected = false;
    try {
        connection.open(services::GetConnectionString());
        connected = true;
    } catch (...) {
    }

    std::optional<qint64> number = parseDigits(candidate);
    if (number)
        candidate = tenDigits(*number);

    const auto taken = [&](const QString& c) -> bool {
        if (!connected)
            return false;
        try {
            return connection
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE ClaimNumber = ?"),
                               {c})
                       .toLongLong() > 0;
        } catch (...) {
            return true;
        }
    };
    if (taken(candidate)) {
        // A taken number, or a typed counter that is no number: continue after the
        // largest numeric claim number rather than give a blank or a duplicate.
        try {
            const QVariant max = connection.scalar(QStringLiteral(
                "SELECT MAX(CAST(ClaimNumber AS INTEGER)) FROM Claims WHERE ClaimNumber <> '' "
                "AND ClaimNumber NOT GLOB '*[^0-9]*'"));
            number = (max.isValid() && !max.isNull()) ? max.toLongLong() + 1 : 1;
            candidate = tenDigits(*number);
            for (int i = 0; i < 100000 && taken(candidate); ++i)
                candidate = tenDigits(++*number);
        } catch (...) {
        }
    }
    if (advance && number) {
        try {
            SetClaimNoIndex(QString::number(candidate.toLongLong() + 1));
        } catch (...) {
        }
    }
    return candidate;
}

void SetClaimNoIndex(const QString& value)
{
    write(QStringLiteral("ClaimNoIndex"), value);
}

QString NextBatchNumber(bool advance)
{
    SettingsBracket bracket;
    const QString day = today().toString(QStringLiteral("yyyyMMdd"));
    QString stored;
    try {
        stored = services::ReadSetting(QStringLiteral("BatchNoIndex"));
    } catch (...) {
        stored = QStringLiteral("1@") + day;
    }
    const QStringList parts = stored.split(QLatin1Char('@'));
    QString sequence = parts.value(0);
    if (parts.value(1) != day)
        sequence = QStringLiteral("1");
    // A damaged sequence starts the day's count again; the caller skips numbers in use.
    if (!parseDigits(sequence))
        sequence = QStringLiteral("1");
    const QString three = (QStringLiteral("000") + sequence.trimmed()).right(3);
    if (advance) {
        try {
            SetBatchNoIndex(QString::number(three.toInt() + 1) + QLatin1Char('@') + day);
        } catch (...) {
        }
    }
    return day + three;
}

void SetBatchNoIndex(const QString& value)
{
    write(QStringLiteral("BatchNoIndex"), value);
}

QString NextInterchangeNumber(bool advance)
{
    return services::NextInterchangeNumber(advance);
}

void SetInterchangeControlNoIndex(const QString& value)
{
    services::SetInterchangeControlNoIndex(value);
}

bool GetAutoGenBatchNo()
{
    return readFlag(kAutoGenBatchNo);
}
void SetAutoGenBatchNo(bool value)
{
    writeValue(kAutoGenBatchNo, value);
}

QString GetLastUpdateCheck()
{
    const QString yesterday = QLocale::system().toString(today().addDays(-1), QLocale::ShortFormat);
    return readText({"LastUpdateCheck", Kind::Text, ""}, yesterday);
}
void SetLastUpdateCheck(const QString& value)
{
    write(QStringLiteral("LastUpdateCheck"), value);
}

qint32 GetTrackingRecCount()
{
    return readWhole(kTrackingRecCount);
}
void SetTrackingRecCount(qint32 value)
{
    writeValue(kTrackingRecCount, value);
}

QString GetLastBatchStatusUpd()
{
    return readText(kLastBatchStatusUpd);
}
void SetLastBatchStatusUpd(const QString& value)
{
    writeValue(kLastBatchStatusUpd, value);
}

// A word that is no Boolean reads as False and stays as it is.
bool GetUseSavedTBSett()
{
    return readFlag(kUseSavedTBSett);
}
void SetUseSavedTBSett(bool value)
{
    writeValue(kUseSavedTBSett, value);
}

qint32 GetNumOfDecimal()
{
    return readWhole(kNumOfDecimal);
}
void SetNumOfDecimal(qint32 value)
{
    writeValue(kNumOfDecimal, value);
}

bool GetAskPrintAfterSave()
{
    return readFlag(kAskPrintAfterSave);
}
void SetAskPrintAfterSave(bool value)
{
    writeValue(kAskPrintAfterSave, value);
}

qint32 GetPrintFormType()
{
    return readWhole(kPrintFormType);
}
void SetPrintFormType(qint32 value)
{
    writeValue(kPrintFormType, value);
}

qint32 GetSyncAtStartUp()
{
    return readWhole(kSyncAtStartUp);
}
void SetSyncAtStartUp(qint32 value)
{
    writeValue(kSyncAtStartUp, value);
}

qint32 GetSyncAfterSendRecv()
{
    return readWhole(kSyncAfterSendRecv);
}
void SetSyncAfterSendRecv(qint32 value)
{
    writeValue(kSyncAfterSendRecv, value);
}

qint32 GetSyncAtExiting()
{
    return readWhole(kSyncAtExiting);
}
void SetSyncAtExiting(qint32 value)
{
    writeValue(kSyncAtExiting, value);
}

qint32 GetSendRecvAtStartUp()
{
    return readWhole(kSendRecvAtStartUp);
}
void SetSendRecvAtStartUp(qint32 value)
{
    writeValue(kSendRecvAtStartUp, value);
}

qint32 GetSendRecvAtExiting()
{
    return readWhole(kSendRecvAtExiting);
}
void SetSendRecvAtExiting(qint32 value)
{
    writeValue(kSendRecvAtExiting, value);
}

const QString kBuiltInErrContactMsg =
    QStringLiteral("Phone: 1-800-555-0142@vbCrLf@E-mail: support@marvoss-edi.example@vbCrLf@"
                   "Web: www.marvoss-edi.example");

QString GetErrContactMsg()
{
    QString text =
        readText({"ErrContactMsg", Kind::Text, "", Repair::Never}, kBuiltInErrContactMsg);
    return text.replace(QLatin1String("@vbCrLf@"), QLatin1String("\r\n"));
}

void ReadAdaMargins(double& top, double& bottom, double& left, double& right)
{
    QString text;
    try {
        text = read(QStringLiteral("ADAMargins"));
    } catch (...) {
        text = QStringLiteral("0,0,0,0");
        WriteAdaMargins(text);
    }
    const QStringList pieces = text.split(QLatin1Char(','));
    double* targets[] = {&top, &bottom, &left, &right};
    for (int i = 0; i < 4 && i < pieces.size(); ++i) {
        bool ok = false;
        double v = QLocale::system().toDouble(pieces[i].trimmed(), &ok);
        if (!ok)
            v = QLocale::c().toDouble(pieces[i].trimmed(), &ok);
        if (ok)
            *targets[i] = v;
    }
}

void WriteAdaMargins(const QString& text)
{
    try {
        write(QStringLiteral("ADAMargins"), text);
    } catch (...) {
    }
}

QString PrintLayoutFile(int type)
{
    if (type == 1)
        return readText({"PrintFrmADAFile", Kind::Text, ""},
                        ProgramFolder() + QStringLiteral("/PrintFrmADA.dll"));
    if (type == 0)
        return readText({"PrintBlnkADAFile", Kind::Text, ""},
                        ProgramFolder() + QStringLiteral("/PrintBlnkADA.dll"));
    return {};
}

QString GetWebsiteAddress()
{
    return readText(kWebsiteAddress);
}

QString GetWebsiteName()
{
    return readText(kWebsiteName);
}

QString GetHIPAAAddress()
{
    return readText(kHIPAAAddress);
}

QString GetInfoBarAddress()
{
    return readText(kInfoBarAddress);
}

void SetPrivateBrand(const QString& value)
{
    write(QStringLiteral("PrivateBrand"), value);
}

} // namespace mFormsDentSettings
