#pragma once

// The one place that names the transaction we send and its envelope: everything that
// writes the version or the delimiters reads it here.
namespace x12 {

// Implementation guide of the 837 dental claim (GS08 and the REF*87 of every set).
inline constexpr const char* kImplementationReference = "004010X097A1";
// Interchange control version (ISA12) and standards identifier (ISA11).
inline constexpr const char* kInterchangeVersion = "00401";
inline constexpr const char* kInterchangeStandards = "U";
inline constexpr const char* kTransactionSetId = "837";
inline constexpr const char* kFunctionalIdentifier = "HC";
inline constexpr const char* kResponsibleAgency = "X";

// Delimiters of the interchange. The clearinghouse turns our XML form into X12 with these,
// so no value may carry one of them.
inline constexpr char kElementSeparator = '*';
inline constexpr char kComponentSeparator = ':';
inline constexpr char kSegmentTerminator = '~';
// What a delimiter or a control character inside a value becomes.
inline constexpr char kDelimiterReplacement = ' ';

// Fixed widths of the interchange header's identifiers.
inline constexpr int kQualifierWidth = 2;
inline constexpr int kIdentifierWidth = 15;

} // namespace x12
