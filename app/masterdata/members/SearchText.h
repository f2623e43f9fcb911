#pragma once

#include <QString>

#include <initializer_list>

class QLineEdit;

// The filter boxes of the pickers and look-ups: what a typed filter may hold and how it
// becomes a bound LIKE pattern.
namespace members {

// Removes "]", "[" and "'" from a filter box's text (names are looked for as typed).
QString cleanFilter(const QString& text);
// Writes the cleaned text back into the first box that needed it and says so; the write
// fires the box's change again, which then finds every box clean.
bool cleanFilterBoxes(std::initializer_list<QLineEdit*> boxes);

// Like patterns for bound parameters: "%text%" and "text%", with %, _ and \ of the text
// escaped by "\"; the query says ESCAPE '\'.
QString containsPattern(const QString& text);
QString startsWithPattern(const QString& text);

} // namespace members
