#pragma once

#include <QDate>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace app {
struct CurrentClaim;
}

// The field validators every data-entry screen uses: the character whitelist, the date of
// an "MM/DD/YYYY" box, the NPI check digit and the one-box check with its warning. They
// know nothing of the claim windows, so the eligibility panel and the master-data editors
// link them alone.
namespace mFormValidation {

// Field kinds of ValidateTextField; any other value checks only presence and length.
enum FieldKind : int { kText = 1, kNumber = 2, kDate = 3 };

// Only the digits 0 to 9, at least one.
bool isAllDigits(QStringView text);

// Letters, digits, the apostrophe and " =/.,:;()-_+%$@" only, and none of the encoded
// sequences that would smuggle markup or quotes into the claim file. The empty text passes.
bool HasOnlyAllowedChars(const QString& text);
// The first character or sequence that HasOnlyAllowedChars refuses; "" when none.
QString RefusedChars(const QString& text);
// For a refusal message: ' Refused: "#".' (or "a line break"), "" when nothing is refused.
QString RefusedCharsNote(const QString& text);

// The date of a month-first text, whatever the regional date order: the month before the
// first "/", the day after it, the year in the last four characters, added up from
// 1 January 2004 without range checks (02/30/2005 is 2 March 2005). Invalid for empty
// text and for text that does not have those three numbers.
QDate DateFromMDY(const QString& text);

// A National Provider Identifier: one blank (else one hyphen) after the first character
// is dropped, then 10 or 15 digits whose Luhn sum, with the 80840 prefix counted for 10
// digits, is a multiple of 10.
bool IsValidNPI(const QString& text);

// A number as users type one: sign, digits, the regional (or plain) decimal point and
// grouping, a currency sign, an exponent.
bool IsNumberText(const QString& text);
// The number such a text denotes; 0 when it is none.
double NumberFromText(const QString& text);

// A real calendar date written month first: 1 or 2 digits of month, 1 or 2 of day and a
// year of 2 or 4 digits, separated by "/". Day-first dates such as 25/12/2005 are refused
// rather than read the wrong way round.
bool IsDateText(const QString& text);

// The checks of ValidateTextField on the text alone: trims it (written back into `text`)
// and returns the reason shown after the field name ("is required.", "invalid number.",
// ...), or "" when it passes.
QString FieldReason(QString& text, int kind, int maxLength, bool required);

// Checks one box: the trimmed value goes back into the box; on failure warns "Field: <name>,
// <reason>", brings the box forward (switching to claim tab `claimTab` when it is 0 or more) with
// its whole text selected and returns false. A box on a claim tab names the current claim too.
bool ValidateTextField(QLineEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required, int claimTab = -1, app::CurrentClaim* claim = nullptr);
bool ValidateTextField(QPlainTextEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required, int claimTab = -1, app::CurrentClaim* claim = nullptr);

// Brings a control in front of the user: for a claim tab index of 0 or more the main
// window shows the claim view (keeping what the tabs hold) and that tab; then the control
// takes the focus. `claim` is the current claim, whose next reload that switch skips.
void FocusClaimControl(QWidget* control, int claimTab, app::CurrentClaim* claim);

} // namespace mFormValidation
