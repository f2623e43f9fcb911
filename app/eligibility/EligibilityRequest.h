#pragma once

#include <QColor>
#include <QString>

// The eligibility page's request and its answer envelope, without windows.
namespace mEligibility {

inline const QString kEligibilityPage = QStringLiteral("/QlvHIPAAEng/QlvEligibilityChkWS.asp");

// The values of one request, as the panel holds them after its checks.
struct EligibilityRequest
{
    QString userName;
    QString password;
    QString payerId;    // the payer's ETIN
    QString providerId; // the service provider's ETIN, as chosen
    QString memberNo;   // trimmed
    QString groupNo;    // trimmed
    QString birthDate;  // YYYYMMDD or ""
    QString sex;        // "F", "M" or ""
    QString memberLastName;
    QString memberFirstName;
    QString dependentLastName;
    QString dependentFirstName;
    QString memberSSN;
    QString serviceType;
    QString eligibilityDate; // YYYYMMDD or ""
    QString providerType;    // "AD", "PE" or ""
    QString providerCode;
};

// The page path with its twenty query values, each percent-encoded from Latin-1.
QString EligibilityPagePath(const EligibilityRequest& request);

// "YYYYMMDD" of a month-first date text; "" for an empty box.
QString requestDate(const QString& mdy);

// The answer envelope. `code` is the root's Code; with "0", `statusText` and `statusCode`
// come from XMLResponse and `x12` from X12Response.
struct EligibilityReply
{
    QString code;
    QString description;
    QString statusText;
    QString statusCode;
    QString x12;
    bool hasX12 = false;
};

// False when the text is not XML. A missing Code, or with "0" a missing status, is an
// MvError; a missing X12Response only leaves `hasX12` false, for the caller to report
// after it has shown the status.
bool ReadEligibilityReply(const QString& text, EligibilityReply& reply);

// The status colour: blue for "1", dark orange for "6", red for any other.
QColor statusColor(const QString& statusCode);
// "1" and "6" are answers about the member that the panel shows.
bool isPositiveStatus(const QString& statusCode);

} // namespace mEligibility
