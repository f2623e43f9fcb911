#pragma once

#include <QString>

namespace testsupport {

// The source tree's root (for schema.sql, fixtures and golden files).
QString sourceDir();
// The build tree's root (build/bin, build/lib, build/Data).
QString binaryDir();
// The text of a file, read as Latin-1; empty when missing.
QString readLatin1(const QString& path);

} // namespace testsupport
