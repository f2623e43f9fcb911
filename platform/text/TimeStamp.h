#pragma once

#include <QDateTime>
#include <QString>

namespace text {

// "yyyy-mm-dd HH:MM:SS", the form of settings and database text columns.
QString timeStamp(const QDateTime& t = QDateTime::currentDateTime());
// Invalid QDateTime when the text is not in that form.
QDateTime parseTimeStamp(const QString& s);

} // namespace text
