#include "services/SharedServices.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "services/AccountPassword.h"
#include "services/SettingText.h"
#include "services/SettingsBracket.h"

#include <optional>

namespace services {

namespace {

constexpr qint64 kInterchangeMax = 999999999;

// Control numbers run 1..999999999 and then start again at 1.
qint64 wrapInterchange(qint64 n)
{
    if (n < 1)
        return 1;
    return ((n - 1) % kInterchangeMax) + 1;
}

QString nineDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
}

} // namespace

QString GetConnectionString()
{
    SettingsBracket bracket;
    return ReadSetting(QStringLiteral("ConnectionString"));
}

void SetConnectionString(const QString& value)
{
    SettingsBracket bracket;
    WriteSetting(QStringLiteral("ConnectionString"), value);
}

QString GetAccountPassword()
{
    SettingsBracket bracket;
    return readAccountPassword(SettingsObject());
}

void SetAccountPassword(const QString& password)
{
    SettingsBracket bracket;
    writeAccountPassword(SettingsObject(), password);
}

QString GetCHIdentifier()
{
    SettingsBracket bracket;
    try {
        return ReadSetting(QStringLiteral("CHIdentifier"));
    } catch (...) {
    }
    const QString builtIn = QString::fromLatin1(kBuiltInCHIdentifier);
    try {
        SetCHIdentifier(builtIn);
    } catch (...) {
    }
    return builtIn;
}

void SetCHIdentifier(const QString& value)
{
    SettingsBracket bracket;
    WriteSetting(QStringLiteral("CHIdentifier"), value);
}

void SetInterchangeControlNoIndex(const QString& value)
{
    SettingsBracket bracket;
    WriteSetting(QStringLiteral("InterchageControlNoIndex"), value);
}

namespace {

// `shared` is the caller's connection; without one the draw opens its own.
QString drawInterchangeNumber(bool advance, db::Connection* shared)
{
    qint64 candidate = 1;
    db::Connection own;
    db::Connection& connection = shared ? *shared : own;
    bool connected = shared && shared->isOpen();
    SettingsBracket bracket;
    // The counter is read even when the database cannot be opened, so a locked database
    // never sends the stored counter back to 1.
    try {
        // A stored text that is no number is a damaged counter: start from 1 and let the
        // check below move past the numbers in use.
        candidate =
            parseDigits(ReadSetting(QStringLiteral("InterchageControlNoIndex"))).value_or(1);
    } catch (...) {
    }
    if (!shared) {
        try {
            own.open(GetConnectionString());
            connected = true;
        } catch (...) {
        }
    }
    candidate = wrapInterchange(candidate);

    if (connected) {
        const auto taken = [&](qint64 n) -> std::optional<bool> {
            try {
                return connection
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE "
                                                  "InterchangeControlNumber = ?"),
                                   {nineDigits(n)})
                           .toLongLong() > 0;
            } catch (...) {
                return std::nullopt;
            }
        };
        const auto first = taken(candidate);
        if (!first || *first) {
            try {
                const QVariant max = connection.scalar(QStringLiteral(
                    "SELECT MAX(CAST(InterchangeControlNumber AS INTEGER)) FROM Claims "
                    "WHERE InterchangeControlNumber <> '' AND "
                    "InterchangeControlNumber NOT GLOB '*[^0-9]*'"));
                if (max.isValid() && !max.isNull())
                    candidate = wrapInterchange(max.toLongLong() + 1);
                // After a wrap the low numbers may be in use again: step to a free one.
                // The bound keeps a broken database from holding us here.
                for (int i = 0; i < 100000; ++i) {
                    const auto t = taken(candidate);
                    if (!t || !*t)
                        break;
                    candidate = wrapInterchange(candidate + 1);
                }
            } catch (...) {
            }
        }
    }

    if (advance) {
        try {
            SetInterchangeControlNoIndex(QString::number(wrapInterchange(candidate + 1)));
        } catch (...) {
        }
    }
    return nineDigits(candidate);
}

} // namespace

QString NextInterchangeNumber(bool advance)
{
    return drawInterchangeNumber(advance, nullptr);
}

QString NextInterchangeControlNo()
{
    return drawInterchangeNumber(true, nullptr);
}

QString NextInterchangeControlNo(db::Connection& connection)
{
    return drawInterchangeNumber(true, &connection);
}

} // namespace services
