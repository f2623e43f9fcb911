#pragma once

#include <QString>
#include <pugixml.hpp>

// pugixml with QString at the edges. Files are read and written as Latin-1 unless an
// encoding is given; attribute order is kept as written.
namespace xml {

// No document of ours nests deeper; a received or stored one that does is refused, so
// nothing that walks it can run out of stack.
inline constexpr int kMaxDepth = 100;

// A load that fails, or finds elements nested deeper than maxDepth, leaves doc empty.
bool loadText(pugi::xml_document& doc, const QString& text, QString* error = nullptr,
              int maxDepth = kMaxDepth);
bool loadFile(pugi::xml_document& doc, const QString& path, QString* error = nullptr,
              pugi::xml_encoding encoding = pugi::encoding_latin1, int maxDepth = kMaxDepth);

// The nesting of the deepest element below node (its children count 1), found without
// recursion; the walk stops once it passes limit.
int depth(const pugi::xml_node& node, int limit = kMaxDepth);
// False, with a clear error, when doc nests deeper than maxDepth.
bool checkDepth(const pugi::xml_node& node, QString* error, int maxDepth = kMaxDepth);

// indent "" writes everything on one line with no declaration.
QString saveText(const pugi::xml_node& node, const QString& indent = QString());
bool saveFile(const pugi::xml_document& doc, const QString& path, QString* error = nullptr,
              pugi::xml_encoding encoding = pugi::encoding_latin1);

// XPath 1.0; an invalid path gives an empty result.
pugi::xpath_node_set selectNodes(const pugi::xml_node& node, const QString& path);
pugi::xml_node selectSingleNode(const pugi::xml_node& node, const QString& path);

// An element or attribute name that XML allows. appendElement gives an empty node and
// setAttr does nothing for any other name, so no document is ever saved unreadable.
bool isValidName(const QString& name);
pugi::xml_node appendElement(pugi::xml_node parent, const QString& name);
void setAttr(pugi::xml_node node, const QString& name, const QString& value);
QString attr(const pugi::xml_node& node, const QString& name);
bool hasAttr(const pugi::xml_node& node, const QString& name);
// The node's text content (child text and CDATA), and replacing it.
QString text(const pugi::xml_node& node);
void setText(pugi::xml_node node, const QString& value);
void appendCData(pugi::xml_node parent, const QString& value);

QString name(const pugi::xml_node& node);
inline QString fromUtf8(const char* s)
{
    return QString::fromUtf8(s);
}
inline std::string toUtf8(const QString& s)
{
    return s.toStdString();
}

} // namespace xml
