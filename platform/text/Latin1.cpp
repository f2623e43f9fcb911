#include "platform/text/Latin1.h"

#include <QFile>

namespace text {

QByteArray toLatin1(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.unicode() <= 0xFF) {
            out.append(static_cast<char>(c.unicode()));
            continue;
        }
        // One '?' for a character outside Latin-1, also when it takes two code units.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        out.append('?');
    }
    return out;
}

QString fromLatin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

bool readLatin1File(const QString& path, QString& content, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    content = fromLatin1(data);
    return true;
}

} // namespace text
