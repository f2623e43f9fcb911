#include "app/shell/mFormsDentSettings.h"

#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"

#include <QLocale>
#include <QRegularExpression>

#include <optional>

namespace mFormsDentSettings {

namespace {

using services::SettingsBracket;

QDate& todayOverride()
{
    static QDate d;
    return d;
}

std::optional<qint64> digitsValue(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// True or False in any case, or a number where 0 is false.
std::optional<bool> toBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}

std::optional<qint32> toInt(const QString& text)
{
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(n) : std::nullopt;
}

// A reader with a default: any failure of the read, or a stored text that does not
// convert, gives the default, written back when `writeBack` is set.
template <class T, class Convert>
T readOr(const QString& key, T fallback, bool writeBack, Convert convert, const QString& stored)
{
    SettingsBracket bracket;
    try {
        if (auto v = convert(services::ReadSetting(key)))
            return *v;
    } catch (...) {
    }
    if (writeBack) {
        try {
            services::WriteSetting(key, stored);
        } catch (...) {
        }
    }
    return fallback;
}

QString readTextOr(const QString& key, const QString& fallback, bool writeBack)
{
    return readOr<QString>(
        key, fallback, writeBack, [](const QString& s) { return std::optional<QString>(s); },
        fallback);
}

qint32 readIntOr(const QString& key, qint32 fallback)
{
    return readOr<qint32>(key, fallback, true, toInt, QString::number(fallback));
}

void write(const QString& key, const QString& value)
{
    SettingsBracket bracket;
    services::WriteSetting(key, value);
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

    std::optional<qint64> number = digitsValue(candidate);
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
    if (!digitsValue(sequence))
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
    return readOr<bool>(QStringLiteral("AutoGenBatchNo"), false, true, toBool, QStringLiteral("0"));
}

void SetAutoGenBatchNo(bool value)
{
    write(QStringLiteral("AutoGenBatchNo"), value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString GetLastUpdateCheck()
{
    const QString yesterday = QLocale::system().toString(today().addDays(-1), QLocale::ShortFormat);
    return readTextOr(QStringLiteral("LastUpdateCheck"), yesterday, true);
}

void SetLastUpdateCheck(const QString& value)
{
    write(QStringLiteral("LastUpdateCheck"), value);
}

qint32 GetTrackingRecCount()
{
    return readIntOr(QStringLiteral("TrackingRecCount"), 10);
}

void SetTrackingRecCount(qint32 value)
{
    write(QStringLiteral("TrackingRecCount"), QString::number(value));
}

QString GetLastBatchStatusUpd()
{
    return readTextOr(QStringLiteral("LastBatchStatusUpd"), QStringLiteral("2000-01-01"), true);
}

void SetLastBatchStatusUpd(const QString& value)
{
    write(QStringLiteral("LastBatchStatusUpd"), value);
}

bool GetUseSavedTBSett()
{
    QString stored;
    try {
        stored = read(QStringLiteral("UseSavedTBSett"));
    } catch (...) {
        try {
            SetUseSavedTBSett(false);
        } catch (...) {
        }
        return false;
    }
    // A word that is no Boolean reads as False and stays as it is.
    return toBool(stored).value_or(false);
}

void SetUseSavedTBSett(bool value)
{
    write(QStringLiteral("UseSavedTBSett"), boolText(value));
}

qint32 GetNumOfDecimal()
{
    QString stored;
    try {
        stored = read(QStringLiteral("NumOfDecimal"));
    } catch (...) {
        try {
            SetNumOfDecimal(2);
        } catch (...) {
        }
        return 2;
    }
    // A damaged value must not round every price to whole units: the default applies, and
    // the stored text is left for the user to see in the options.
    return toInt(stored).value_or(2);
}

void SetNumOfDecimal(qint32 value)
{
    write(QStringLiteral("NumOfDecimal"), QString::number(value));
}

bool GetAskPrintAfterSave()
{
    return readOr<bool>(QStringLiteral("AskPrintAfterSave"), false, true, toBool,
                        QStringLiteral("False"));
}

void SetAskPrintAfterSave(bool value)
{
    write(QStringLiteral("AskPrintAfterSave"), boolText(value));
}

qint32 GetPrintFormType()
{
    return readIntOr(QStringLiteral("PrintFormType"), 0);
}

void SetPrintFormType(qint32 value)
{
    write(QStringLiteral("PrintFormType"), QString::number(value));
}

qint32 GetSyncAtStartUp()
{
    return readIntOr(QStringLiteral("SyncAtStartUp"), 2);
}

void SetSyncAtStartUp(qint32 value)
{
    write(QStringLiteral("SyncAtStartUp"), QString::number(value));
}

qint32 GetSyncAfterSendRecv()
{
    return readIntOr(QStringLiteral("SyncAfterSendRecv"), 4);
}

void SetSyncAfterSendRecv(qint32 value)
{
    write(QStringLiteral("SyncAfterSendRecv"), QString::number(value));
}

qint32 GetSyncAtExiting()
{
    return readIntOr(QStringLiteral("SyncAtExiting"), 0);
}

void SetSyncAtExiting(qint32 value)
{
    write(QStringLiteral("SyncAtExiting"), QString::number(value));
}

qint32 GetSendRecvAtStartUp()
{
    return readIntOr(QStringLiteral("SendRecvAtStartUp"), 0);
}

void SetSendRecvAtStartUp(qint32 value)
{
    write(QStringLiteral("SendRecvAtStartUp"), QString::number(value));
}

qint32 GetSendRecvAtExiting()
{
    return readIntOr(QStringLiteral("SendRecvAtExiting"), 1);
}

void SetSendRecvAtExiting(qint32 value)
{
    write(QStringLiteral("SendRecvAtExiting"), QString::number(value));
}

const QString kBuiltInErrContactMsg =
    QStringLiteral("Phone: 1-800-555-0142@vbCrLf@E-mail: support@marvoss-edi.example@vbCrLf@"
                   "Web: www.marvoss-edi.example");

QString GetErrContactMsg()
{
    QString text = readTextOr(QStringLiteral("ErrContactMsg"), kBuiltInErrContactMsg, false);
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
        return readTextOr(QStringLiteral("PrintFrmADAFile"),
                          ProgramFolder() + QStringLiteral("/PrintFrmADA.dll"), true);
    if (type == 0)
        return readTextOr(QStringLiteral("PrintBlnkADAFile"),
                          ProgramFolder() + QStringLiteral("/PrintBlnkADA.dll"), true);
    return {};
}

QString GetWebsiteAddress()
{
    return readTextOr(QStringLiteral("WebsiteAddress"), QString(), false);
}

QString GetWebsiteName()
{
    return readTextOr(QStringLiteral("WebsiteName"), QString(), false);
}

QString GetHIPAAAddress()
{
    return readTextOr(QStringLiteral("HIPAAAddress"), QString(), false);
}

QString GetInfoBarAddress()
{
    return readTextOr(QStringLiteral("InfoBarAddress"), QString(), false);
}

void SetPrivateBrand(const QString& value)
{
    write(QStringLiteral("PrivateBrand"), value);
}

} // namespace mFormsDentSettings
