#include "platform/text/TimeStamp.h"

#include <QRegularExpression>

namespace text {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString timeStamp(const QDateTime& t)
{
    return t.toString(kFormat);
}

QDateTime parseTimeStamp(const QString& s)
{
    // Qt's parser is lenient about digit counts; the stored form is not.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!form.match(s).hasMatch())
        return {};
    return QDateTime::fromString(s, kFormat);
}

} // namespace text
