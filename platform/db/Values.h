#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// How values are kept in the local database: yes/no as INTEGER 0/1 read with "<> 0",
// dates and times as TEXT "yyyy-mm-dd HH:MM:SS".
namespace db {

QVariant yesNo(bool value);
bool isYes(const QVariant& value); // Null and 0 are no; any other number is yes

// A date is stored at midnight ("yyyy-mm-dd 00:00:00"), so date and time columns compare
// as text with each other and with bound values; write date literals in SQL that way too.
QVariant dateValue(const QDate& date);          // Null for an invalid date
QVariant dateTimeValue(const QDateTime& value); // Null for an invalid value
QDate toDate(const QVariant& stored);           // invalid for Null or bad text
QDateTime toDateTime(const QVariant& stored);

// A text value, Null for nothing. Empty text stays "".
inline QVariant textValue(const QString& s)
{
    return s.isNull() ? QVariant(QString("")) : QVariant(s);
}
// Null when the QVariant is invalid, so optional fields can be bound directly.
QVariant nullValue();
// The value is of a number type (text that reads as a number is not).
bool isNumeric(const QVariant& value);

} // namespace db
