#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;
namespace db {
class Connection;
}

// What the member and code windows take from their surroundings, replaceable for tests.
namespace members {

// The program's shared connection (oConnection); MvError when it is not open.
db::Connection& sharedConnection();

// Shows a window modally and returns when it is closed. Tests drive the window instead.
void runModal(QDialog& dialog);
void setModalRunner(std::function<void(QDialog&)> runner); // empty: QDialog::exec

// A warning box with the standard title.
void warn(const QString& text, QWidget* parent = nullptr);

// Removes "]", "[" and "'" from a code filter box's text (names are looked for as typed).
QString cleanFilter(const QString& text);
// Like patterns for bound parameters: "%text%" and "text%", with %, _ and \ of the text
// escaped by "\"; the query says ESCAPE '\'.
QString containsPattern(const QString& text);
QString startsWithPattern(const QString& text);

} // namespace members
