#pragma once

#include <QByteArray>
#include <QString>

// Every text file of the system's own is Latin-1.
namespace text {

// Characters outside Latin-1 become '?'.
QByteArray toLatin1(const QString& s);
QString fromLatin1(const QByteArray& bytes);

// Whole-file helpers; false (and *error) when the file cannot be read.
bool readLatin1File(const QString& path, QString& content, QString* error = nullptr);

} // namespace text
