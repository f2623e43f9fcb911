#pragma once

#include <QString>

#include <pugixml.hpp>

// X12 text of a claim document's XML form: its segment elements in document order, each
// element's position and composite part taken from the attribute names.
namespace x12 {

// `afterSegment` follows every segment terminator ("\n" gives one segment per line).
QString toX12Text(const pugi::xml_node& root, const QString& afterSegment = QString());
// The same from the serialised document; empty text when it does not parse.
QString toX12Text(const QString& documentText, const QString& afterSegment = QString());

} // namespace x12
