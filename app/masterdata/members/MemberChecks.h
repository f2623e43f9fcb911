#pragma once

#include <QDate>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class ucValuedCombo;

// The field checks and code lists the member windows share with the claim screens.
namespace members {

enum FieldKind { kText = 1, kNumber = 2, kDate = 3 };

// Letters, digits and " =/.,:;()-_+%$@", without "--" or the percent-encoded sequences
// that reach web pages as markup or quotes. The empty text passes.
bool HasOnlyAllowedChars(const QString& text);

// The first reason a text fails, "" when it passes; trims the text and, for kind text,
// turns apostrophes into blanks first (the caller writes it back into its box).
QString FieldFailure(QString& text, int kind, int maxLength, bool required);

// Checks a box: on failure warns "Field: <name>, <reason>", focuses the box, selects its
// text and returns false.
bool ValidateTextField(QLineEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required);
bool ValidateTextField(QPlainTextEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required);

// "MM/DD/YYYY" into a date by arithmetic; an invalid date for "" or other text.
QDate DateFromMDY(const QString& text);

// Only the digits 0 to 9, at least one.
bool isAllDigits(const QString& text);

// Empties the combo, adds the placeholder with value "", then "Code, Description" per row
// of Codes_<suffix> by priority, and chooses the placeholder. Database errors go on.
void FillCodeCombo(ucValuedCombo* combo, const QString& placeholder, const QString& suffix);

} // namespace members
