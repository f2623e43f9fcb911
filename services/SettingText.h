#pragma once

#include <QString>

#include <optional>

// How settings hold their values as text, read the same way by the program's accessors,
// the connector settings and the shared services.
namespace services {

// "True" or "False" in any case, or a number where 0 is false.
std::optional<bool> parseBool(const QString& text);
// A whole number, blanks around it allowed.
std::optional<qint64> parseWhole(const QString& text);
// One to eighteen digits only, blanks around them allowed (counters and indexes).
std::optional<qint64> parseDigits(const QString& text);
// "True" or "False".
QString boolText(bool value);

} // namespace services
