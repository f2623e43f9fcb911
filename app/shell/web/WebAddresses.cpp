#include "app/shell/web/WebAddresses.h"

#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"

namespace mWeb {

namespace {

QString orDefault(QString (*read)(), const QString& fallback)
{
    const QString value = read();
    return value.isEmpty() ? fallback : value;
}

QUrl fromText(const QString& text)
{
    return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}

} // namespace

QString WebsiteAddressOrDefault()
{
    return orDefault(mFormsDentSettings::GetWebsiteAddress, kBuiltInWebsiteAddress);
}

QString WebsiteNameOrDefault()
{
    return orDefault(mFormsDentSettings::GetWebsiteName, kBuiltInWebsiteName);
}

QString HIPAAAddressOrDefault()
{
    return orDefault(mFormsDentSettings::GetHIPAAAddress, kBuiltInHIPAAAddress);
}

QString InfoBarAddressOrDefault()
{
    return orDefault(mFormsDentSettings::GetInfoBarAddress, kBuiltInHIPAAAddress);
}

QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl AccessTokenUrl(const QString& base, const QString& user, const QString& token,
                    const QString& page)
{
    return fromText(base + QStringLiteral("UseAccessToken.asp?Username=") + queryValue(user) +
                    QStringLiteral("&AccessToken=") + queryValue(token) + QStringLiteral("&Page=") +
                    queryValue(page));
}

QUrl InfoBarUrl(const QString& base, const QString& user, const QString& chIdentifier,
                const QString& appVersion)
{
    return fromText(base + QStringLiteral("MarvossClaim") + QStringLiteral("InfoBar/") +
                    QStringLiteral("MarvossClaim") + QStringLiteral("InfoBar.asp?Username=") +
                    queryValue(user) + QStringLiteral("&CHID=") + queryValue(chIdentifier) +
                    QStringLiteral("&AppShort=") + queryValue(kAppShortName) +
                    QStringLiteral("&AppVersion=") + queryValue(appVersion));
}

} // namespace mWeb
