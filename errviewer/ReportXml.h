#pragma once

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

// Reading reports and writing the viewer's files. Errors carry the numbers that the
// viewer's callers have always seen for these cases; their source is "Skelmor".
namespace reportxml {

inline constexpr int kErrOverflow = 6;
inline constexpr int kErrTypeMismatch = 13;
inline constexpr int kErrObjectNotSet = 91;
inline constexpr int kErrInvalidUseOfNull = 94;
inline constexpr int kErrFileAccess = 75;
inline const char* const kSource = "Skelmor";

QString name(const pugi::xml_node& node);
// Empty text when the attribute is missing.
QString attr(const pugi::xml_node& node, const char* name);
// Raises when the element or the attribute is missing.
QString requiredAttr(const pugi::xml_node& node, const char* name);
pugi::xml_node requiredChild(const pugi::xml_node& node, const char* name);
// A 32-bit whole number as the reports write it; raises when it is none.
int toLong(const QString& value, const char* attrName);
int requiredLong(const pugi::xml_node& node, const char* name);

// Loads a file of the viewer's own or a stored report; false when missing or damaged.
bool loadFile(pugi::xml_document& doc, const QString& path);
// The document as the viewer stores it (Latin-1 with its declaration).
QByteArray documentBytes(const pugi::xml_document& doc);
// Replaces the file in one step; raises when it cannot be written.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace reportxml
