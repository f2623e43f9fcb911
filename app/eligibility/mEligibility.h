#pragma once

#include <QString>

#include <pugixml.hpp>

namespace db {
class Connection;
}

// The eligibility answer without its windows: the benefit rows of EligBenefitsTemp and the
// walk through a converted 271 (see clearinghouse/CXMLX12.h for its form). Every failure is
// an MvError for the caller to show.
namespace mEligibility {

// The texts of one EB segment, each empty when the segment leaves the element out.
struct Benefit
{
    QString eb01, eb02, eb03, eb04, eb05, eb06, eb07, eb08, eb09, eb10, eb11, eb12;
};

// One row of EligBenefitsTemp; the value is cut to 255 characters.
void AddBenefitRow(db::Connection& connection, const QString& title, const QString& description,
                   const QString& value);

// The rows of one benefit: its own and its companions'. `position` stands on the EB
// element and is left on the first element after the companions (or on nothing).
void AddBenefitRows(db::Connection& connection, pugi::xml_node& position, const Benefit& eb);

// The title the rows of a benefit share.
QString BenefitTitle(const Benefit& eb);
// The amount of the benefit's first row: EB07 as currency, or for co-insurance EB08 as a
// percent, in the user's regional form; empty for none. The 271 writes "." whatever the
// locale; a value that is no number is an MvError.
QString BenefitAmount(const Benefit& eb);

// What the walk found of the subscriber; dates are CCYYMMDD texts as sent.
struct Subscriber
{
    QString lastName, firstName, middleName;
    QString address1, address2, city, state, zipCode;
    QString birthDate, sex;
    QString effectiveDate, expirationDate;
    QString planDescription;
};

// Empties EligBenefitsTemp, walks the answer from the subscriber's NM1 and writes the
// benefit rows. A document without a subscriber gives an empty Subscriber.
Subscriber ReadEligibilityAnswer(db::Connection& connection, const pugi::xml_document& answer);

// "MM/DD/YYYY" of an 8-character CCYYMMDD text, else "".
QString displayDate(const QString& ccyymmdd);
// "MALE" or "FEMALE" for a one-character M or F in either case, else "".
QString sexText(const QString& code);

} // namespace mEligibility
