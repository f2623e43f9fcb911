#pragma once

#include <QString>

#include <pugixml.hpp>

// The connector's local files and system texts: the masking shared with the settings file,
// the version text every outgoing envelope carries, new unique tokens, and the library's
// folder, where the document settings ("Folders.qlv") and the server list ("Servers.qlv")
// live.
namespace mLocalFiles {

// The same call masks and unmasks.
QString MaskText(const QString& text);
// Rewrites the file with its masked (or unmasked) text, atomically; both directions run the
// same transformation. MvError when the file cannot be read or written.
void MaskDataFile(const QString& fileName, bool mask);
QString GetOSVersionText();
// 36 upper-case hexadecimal characters in the groups 8-4-4-4-12.
QString NewGuidString();

// The folder of libtrelkon.so, ending with "/"; tests point it elsewhere (empty: default).
QString LibraryFolder();
void SetLibraryFolder(const QString& folder);
QString FoldersFile();
QString ServersFile();

// A masked XML file loaded without ever putting its clear text on disk. False with *error
// when the file cannot be read or its text is no XML (doc is then empty).
bool loadMaskedXml(pugi::xml_document& doc, const QString& path, QString* error = nullptr);
// Saves doc masked, through a temporary file renamed over the old one, readable by its
// owner only (the document settings hold FTP passwords). MvError on failure.
void saveMaskedXml(const pugi::xml_document& doc, const QString& path, const QString& source);

} // namespace mLocalFiles
