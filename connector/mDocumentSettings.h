#pragma once

#include <QString>

#include <pugixml.hpp>

// The document settings ("Folders.qlv"): root "Folders", one "Document" per document type
// of the account, keyed by its Code. The server names the types; the connector program's
// configuration (folders, FTP settings, Compact) is never touched by a download.
namespace mDocumentSettings {

// Merges the children of a document-list reply (ID, Code, Name, IsCatalog, BodyFormat)
// into the local root, in reply order: a new code gets a complete entry, a known one new
// ID, Name, Standard, IsCatalog and BodyFormat and the attributes it lacks. Every reply
// child is checked before the local document changes: a child without one of its five
// attributes, or with a number that is none, raises MvError and changes nothing.
void MergeDocumentList(pugi::xml_node localRoot, const pugi::xml_node& replyRoot);

// A whole number of a reply or of an entry; MvError 13 (source given) when the text holds
// none.
qint64 wholeNumber(const QString& text, const QString& what, const QString& source);

} // namespace mDocumentSettings
