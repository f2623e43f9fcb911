#include "app/eligibility/EligibilityRequest.h"

#include "app/claims/store/mFieldValidators.h"
#include "platform/com/MvError.h"
#include "platform/xml/Xml.h"

#include <QUrl>

#include <utility>

namespace mEligibility {

namespace {

const QString kSource = QStringLiteral("Check Eligibility");
constexpr int kErrAnswer = kObjectErrorBase + 903;

// The system's texts are Latin-1 on the wire; every byte outside the unreserved set is
// escaped, so "&", "=", "+" and "%" stay inside their value.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toLatin1()));
}

[[noreturn]] void missing(const QString& what)
{
    throw MvError(kErrAnswer, kSource,
                  QStringLiteral("The eligibility answer has no %1.").arg(what));
}

} // namespace

QString EligibilityPagePath(const EligibilityRequest& r)
{
    const std::pair<const char*, const QString*> values[] = {
        {"txtUsername", &r.userName},
        {"txtPassword", &r.password},
        {"txtPayerID", &r.payerId},
        {"txtProviderID", &r.providerId},
        {"txtSubscriberID", nullptr},
        {"txtDependentID", nullptr},
        {"txtResponseTypeID", nullptr},
        {"BirthDate", &r.birthDate},
        {"Sex", &r.sex},
        {"MemberLastName", &r.memberLastName},
        {"MemberFirstName", &r.memberFirstName},
        {"DependentLastName", &r.dependentLastName},
        {"DependentFirstName", &r.dependentFirstName},
        {"MemberSSN", &r.memberSSN},
        {"ServiceType", &r.serviceType},
        {"EligibilityDate", &r.eligibilityDate},
        {"ProviderType", &r.providerType},
        {"ProviderTypeQual", nullptr},
        {"ProviderIdentifier", &r.providerCode},
        {"GroupNumber", &r.groupNo},
    };
    const QString subscriber = r.memberNo + r.groupNo;
    const QString responseType = QStringLiteral("0");
    const QString qualifier = QStringLiteral("9K");
    QString path = kEligibilityPage;
    QChar joint = QLatin1Char('?');
    for (const auto& [name, value] : values) {
        const QString* v = value;
        const QString key = QString::fromLatin1(name);
        if (key == QLatin1String("txtSubscriberID"))
            v = &subscriber;
        else if (key == QLatin1String("txtResponseTypeID"))
            v = &responseType;
        else if (key == QLatin1String("ProviderTypeQual"))
            v = &qualifier;
        path += joint + key + QLatin1Char('=') + (v ? encoded(*v) : QString());
        joint = QLatin1Char('&');
    }
    return path;
}

QString requestDate(const QString& mdy)
{
    if (mdy.trimmed().isEmpty())
        return QString();
    const QDate date = mFormValidation::DateFromMDY(mdy.trimmed());
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

bool ReadEligibilityReply(const QString& text, EligibilityReply& reply)
{
    reply = {};
    pugi::xml_document doc;
    if (!xml::loadText(doc, text) || !doc.document_element())
        return false;
    const pugi::xml_node root = doc.document_element();
    if (!xml::hasAttr(root, QStringLiteral("Code")))
        missing(QStringLiteral("Code"));
    reply.code = xml::attr(root, QStringLiteral("Code"));
    reply.description = xml::attr(root, QStringLiteral("Description"));
    if (reply.code != QLatin1String("0"))
        return true;
    const pugi::xml_node status = root.child("XMLResponse");
    if (!status || !status.child("Text") || !status.child("Code"))
        missing(QStringLiteral("member status (XMLResponse)"));
    reply.statusText = xml::text(status.child("Text"));
    reply.statusCode = xml::text(status.child("Code")).trimmed();
    const pugi::xml_node x12 = root.child("X12Response");
    reply.hasX12 = bool(x12);
    reply.x12 = xml::text(x12);
    return true;
}

QColor statusColor(const QString& statusCode)
{
    if (statusCode == QLatin1String("1"))
        return QColor(0, 0, 255);
    if (statusCode == QLatin1String("6"))
        return QColor(192, 64, 0);
    return QColor(255, 0, 0);
}

bool isPositiveStatus(const QString& statusCode)
{
    return statusCode == QLatin1String("1") || statusCode == QLatin1String("6");
}

} // namespace mEligibility
