#pragma once

#include <QString>

#include <span>

// The fixed code lists of an eligibility answer. A code is found only by its exact text
// (letter case and blanks count); a code not in its list has the empty description.
namespace x12codes {

struct Code
{
    const char* code;
    const char* description; // UTF-8
};

QString EligibilityOrBenefit(const QString& code); // EB01
QString CoverageLevel(const QString& code);        // EB02
QString ServiceType(const QString& code);          // EB03
QString InsuranceType(const QString& code);        // EB04
QString TimePeriod(const QString& code);           // EB06
QString QuantityQualifier(const QString& code);    // EB09
QString YesNo(const QString& code);                // EB11, EB12
QString ReferenceQualifier(const QString& code);   // REF01
QString DateTimeQualifier(const QString& code);    // DTP01
QString EntityIdentifier(const QString& code);     // NM101

// The 142 service types in code order, also the request's service-type choice.
std::span<const Code> serviceTypes();

} // namespace x12codes
