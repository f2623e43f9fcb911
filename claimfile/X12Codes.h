#pragma once

#include <QString>

// The code lists of the dental claim guide that the claim file relies on.
namespace x12codes {

// PAT01 of a patient who is not the subscriber.
bool isPatientRelationship(const QString& code);
// SBR02 of another plan's insured: a patient relationship or "18", self.
bool isOtherInsuredRelationship(const QString& code);
// SBR09, the claim filing indicator.
bool isFilingIndicator(const QString& code);
// NM108 of the service facility: "24" (EIN), "34" (SSN) or "XX" (NPI).
bool isFacilityIdQualifier(const QString& code);
// Ten digits whose check digit holds under the card-issuer prefix 80840.
bool isValidNpi(const QString& npi);
// The identifier a qualifier "24", "34" or "XX" asks for: nine digits, or a valid NPI.
bool isValidIdentifier(const QString& qualifier, const QString& id);

} // namespace x12codes
