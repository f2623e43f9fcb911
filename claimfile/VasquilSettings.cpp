#include "claimfile/VasquilSettings.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"

#include <algorithm>

VasquilSettings::VasquilSettings() = default;

VasquilSettings::~VasquilSettings()
{
    CloseSettings();
}

void VasquilSettings::OpenSettings()
{
    if (open_)
        return;
    services::OpenSettings();
    open_ = true;
}

void VasquilSettings::CloseSettings()
{
    if (!open_)
        return;
    open_ = false;
    services::CloseSettings();
}

QString VasquilSettings::ReadSetting(const QString& key)
{
    services::SettingsBracket bracket;
    return services::ReadSetting(key);
}

void VasquilSettings::WriteSetting(const QString& key, const QString& value)
{
    services::SettingsBracket bracket;
    services::WriteSetting(key, value);
}

int VasquilSettings::GetDocProcAttempts()
{
    try {
        bool ok = false;
        const int n = ReadSetting(QStringLiteral("DocProcAttempts")).trimmed().toInt(&ok);
        if (ok)
            return n;
    } catch (const MvError& e) {
        if (!services::isMissingKey(e.number()))
            throw;
    }
    WriteSetting(QStringLiteral("DocProcAttempts"), QStringLiteral("3"));
    return 3;
}

int VasquilSettings::GetWaitMs(const QString& key, int defaultMs)
{
    try {
        bool ok = false;
        const int n = ReadSetting(key).trimmed().toInt(&ok);
        if (ok && n >= 0)
            return std::min(n, 60000);
    } catch (const MvError& e) {
        if (!services::isMissingKey(e.number()))
            throw;
    }
    return defaultMs;
}

QString VasquilSettings::GetCHIdentifierQual()
{
    try {
        return ReadSetting(QStringLiteral("CHIdentifierQual"));
    } catch (...) {
    }
    try {
        db::Connection connection(services::GetConnectionString());
        const QVariant type =
            connection.scalar(QStringLiteral("SELECT IdentifierType FROM Entities WHERE ETIN = ?"),
                              {services::GetCHIdentifier()});
        const QString qualifier = type.isNull() ? QString() : type.toString().trimmed();
        if (qualifier.isEmpty())
            return QString::fromLatin1(kFallbackQualifier);
        SetCHIdentifierQual(qualifier);
        return qualifier;
    } catch (...) {
        return QString::fromLatin1(kFallbackQualifier);
    }
}

void VasquilSettings::SetCHIdentifierQual(const QString& value)
{
    WriteSetting(QStringLiteral("CHIdentifierQual"), value);
}

QString VasquilSettings::GetDefaultIdentifier()
{
    return ReadSetting(QStringLiteral("DefaultIdentifier"));
}

QString VasquilSettings::GetDefaultIdentifierType()
{
    return ReadSetting(QStringLiteral("DefaultIdentifierType"));
}

QString VasquilSettings::GetDefaultApplicationID()
{
    return ReadSetting(QStringLiteral("DefaultApplicationID"));
}
