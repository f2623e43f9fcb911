#pragma once

#include <QString>

// Where the library's own files live: the folder of libardlow.so, and the per-user root
// that takes a file the library folder cannot hold. Shared by the settings file and the
// code table look-up; tests inject both roots (CArdlow::setDefaultRoots).
namespace ardlow {

QString libraryFolder();
QString perUserRoot();

void setRoots(const QString& libraryFolder, const QString& perUserRoot);
void resetRoots();

} // namespace ardlow
