#pragma once

#include <QString>
#include <QUrl>

// The brand's web addresses: the synchronised settings, or the built-in ones when a
// setting is empty. The two base addresses end with "/" and take page names directly.
namespace mWeb {

// Host of the public web site, without scheme.
inline const QString kBuiltInWebsiteAddress = QStringLiteral("www.marvossedi.com");
inline const QString kBuiltInWebsiteName = QStringLiteral("MarvossTrack");
inline const QString kBuiltInHIPAAAddress = QStringLiteral("https://hipaa.marvossedi.com/hipaa/");

QString WebsiteAddressOrDefault();
QString WebsiteNameOrDefault();
QString HIPAAAddressOrDefault();
QString InfoBarAddressOrDefault();

// A value as one query value: every character but the unreserved ones percent-encoded.
QString queryValue(const QString& value);

// The log-on page: base + "UseAccessToken.asp?Username=..&AccessToken=..&Page=..".
QUrl AccessTokenUrl(const QString& base, const QString& user, const QString& token,
                    const QString& page);
// The info bar page of the user.
QUrl InfoBarUrl(const QString& base, const QString& user, const QString& chIdentifier,
                const QString& appVersion);

} // namespace mWeb
