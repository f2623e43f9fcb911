#include "platform/db/Values.h"

namespace db {

namespace {
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QVariant yesNo(bool value)
{
    return QVariant(qint64(value ? 1 : 0));
}

bool isYes(const QVariant& value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        bool ok = false;
        const double n = s.toDouble(&ok);
        if (ok)
            return n != 0;
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    }
    return value.toDouble() != 0;
}

QVariant dateValue(const QDate& date)
{
    if (!date.isValid())
        return QVariant();
    return QVariant(date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
}

QVariant dateTimeValue(const QDateTime& value)
{
    if (!value.isValid())
        return QVariant();
    return QVariant(value.toString(kDateTimeFormat));
}

QDateTime toDateTime(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime();
    if (stored.typeId() == QMetaType::QDate)
        return QDateTime(stored.toDate(), QTime(0, 0));
    const QString s = stored.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, kDateTimeFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QDate toDate(const QVariant& stored)
{
    return toDateTime(stored).date();
}

QVariant nullValue()
{
    return QVariant();
}

} // namespace db
