#include "platform/db/Values.h"

#include <algorithm>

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
    // The stored form, read by hand: the general parser consults the time zone files on
    // every call, and claim documents read thousands of dates.
    if (s.size() == 19 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-') &&
        s.at(10) == QLatin1Char(' ') && s.at(13) == QLatin1Char(':') &&
        s.at(16) == QLatin1Char(':')) {
        bool ok[6] = {};
        const int parts[6] = {s.mid(0, 4).toInt(&ok[0]),  s.mid(5, 2).toInt(&ok[1]),
                              s.mid(8, 2).toInt(&ok[2]),  s.mid(11, 2).toInt(&ok[3]),
                              s.mid(14, 2).toInt(&ok[4]), s.mid(17, 2).toInt(&ok[5])};
        const QDate d(parts[0], parts[1], parts[2]);
        const QTime t(parts[3], parts[4], parts[5]);
        if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && d.isValid() &&
            t.isValid())
            return QDateTime(d, t);
    }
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
    // The stored form's date part read by hand: a local date and time is never built, so
    // the time zone is never consulted.
    if (stored.typeId() == QMetaType::QString) {
        const QString s = stored.toString().trimmed();
        if ((s.size() == 10 || (s.size() == 19 && s.at(10) == QLatin1Char(' '))) &&
            s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
            bool okY = false, okM = false, okD = false;
            const QDate d(s.mid(0, 4).toInt(&okY), s.mid(5, 2).toInt(&okM),
                          s.mid(8, 2).toInt(&okD));
            bool timeOk = s.size() == 10;
            if (!timeOk && s.at(13) == QLatin1Char(':') && s.at(16) == QLatin1Char(':')) {
                bool okH = false, okMi = false, okS = false;
                timeOk = QTime(s.mid(11, 2).toInt(&okH), s.mid(14, 2).toInt(&okMi),
                               s.mid(17, 2).toInt(&okS))
                             .isValid() &&
                         okH && okMi && okS;
            }
            if (okY && okM && okD && d.isValid() && timeOk)
                return d;
        }
    }
    return toDateTime(stored).date();
}

QVariant nullValue()
{
    return QVariant();
}

bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return !value.isNull();
    default:
        return false;
    }
}

} // namespace db
