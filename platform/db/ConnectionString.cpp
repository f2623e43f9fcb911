#include "platform/db/Connection.h"

#include <QStringList>

namespace db {

// "Key=Value;Key=Value" as ADO wrote it: keys without regard to case, values may be
// quoted. The path keeps its backslashes as the stored separator and they
// become '/' here, so a string written on either system opens the same file.
QString dataSource(const QString& connectionString)
{
    const QStringList parts = connectionString.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed();
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 &&
            (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        value.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return value;
    }
    return {};
}

} // namespace db
