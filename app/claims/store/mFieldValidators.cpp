#include "app/claims/store/mFieldValidators.h"

#include "platform/db/Money.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace mFormValidation {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool digitAt(const QString& text, qsizetype i)
{
    return i >= 0 && i < text.size() && isDigit(text.at(i));
}

// The text without a leading or trailing currency sign, as the regional number test
// accepted it.
QString withoutCurrency(QString text)
{
    QStringList signs{QStringLiteral("$")};
    const QString regional = QLocale().currencySymbol();
    if (!regional.isEmpty())
        signs << regional;
    for (const QString& sign : signs) {
        if (text.startsWith(sign))
            text = text.mid(sign.size()).trimmed();
        else if (text.endsWith(sign))
            text.chop(sign.size());
        // "-$5" keeps its sign in front of the amount.
        else if ((text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) &&
                 text.mid(1).startsWith(sign))
            text = text.left(1) + text.mid(1 + sign.size());
    }
    return text.trimmed();
}

std::optional<double> parseNumber(const QString& input)
{
    const QString text = withoutCurrency(input.trimmed());
    if (text.isEmpty())
        return std::nullopt;
    // The reading of the amounts, so that every box takes "7,5" under a comma locale and
    // "7.5" everywhere, and what the check passes is what the save stores.
    if (const auto exact = db::Money::parseRegional(text, QLocale()))
        return exact->toDouble();
    // Beyond that reading (an exponent, more than four decimals): the locale's own.
    // Only what a typed number holds; keeps out "inf", "nan" and hexadecimal forms.
    const QLocale regional;
    for (const QChar c : text)
        if (!isDigit(c) && !QStringLiteral("+-.,eE").contains(c) &&
            c != regional.decimalPoint().front() && c != regional.groupSeparator().front())
            return std::nullopt;
    for (const QLocale& locale : {regional, QLocale::c()}) {
        bool ok = false;
        const double value = locale.toDouble(text, &ok);
        if (ok && std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

// One blank, or failing that one hyphen, found from the second character on.
QString withoutOneSeparator(const QString& text)
{
    for (const QChar sep : {QLatin1Char(' '), QLatin1Char('-')}) {
        const qsizetype at = text.indexOf(sep, 1);
        if (at > 0)
            return text.left(at) + text.mid(at + 1);
    }
    return text;
}

} // namespace

QString RefusedChars(const QString& text)
{
    // The apostrophe belongs to names (O'BRIEN) and every value is bound, so it passes.
    // One pass over the text; every refused sequence holds a "%" or a "-", so a text
    // without either needs no search (member records are long and mostly blank).
    bool sequencePossible = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'%':
        case u'-':
            sequencePossible = true;
            continue;
        case u' ':
        case u'=':
        case u'/':
        case u'.':
        case u',':
        case u':':
        case u';':
        case u'(':
        case u')':
        case u'_':
        case u'+':
        case u'$':
        case u'@':
        case u'\'':
            continue;
        default:
            break;
        }
        if (u < 48 || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || u > 122)
            return QString(c);
    }
    if (!sequencePossible)
        return {};
    static const QStringList refused{
        QStringLiteral("--"),  QStringLiteral("%2D%2D"), QStringLiteral("%22"),
        QStringLiteral("%3C"), QStringLiteral("%3E"),    QStringLiteral("%2F"),
        QStringLiteral("%21"), QStringLiteral("%3F"),    QStringLiteral("%27"),
        QStringLiteral("%28"), QStringLiteral("%29"),    QStringLiteral("%5B"),
        QStringLiteral("%5D"), QStringLiteral("%7B"),    QStringLiteral("%7D"),
        QStringLiteral("%7C"), QStringLiteral("%5E"),    QStringLiteral("%60"),
        QStringLiteral("%7E")};
    for (const QString& sequence : refused)
        if (text.contains(sequence, Qt::CaseSensitive))
            return sequence;
    return {};
}

bool HasOnlyAllowedChars(const QString& text)
{
    return RefusedChars(text).isEmpty();
}

QString RefusedCharsNote(const QString& text)
{
    const QString refused = RefusedChars(text);
    if (refused.isEmpty())
        return {};
    QString shown;
    if (refused == QLatin1String("\n") || refused == QLatin1String("\r"))
        shown = QStringLiteral("a line break");
    else if (refused == QLatin1String("\t"))
        shown = QStringLiteral("a tab");
    else if (refused.size() == 1 && refused.at(0).unicode() < 0x20)
        shown = QStringLiteral("a control character");
    else
        shown = u'"' + refused + u'"';
    return QStringLiteral(" Refused: ") + shown + u'.';
}

QDate DateFromMDY(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    const qsizetype first = text.indexOf(QLatin1Char('/'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('/'), first + 1);
    if (second < 0 || text.size() < 4)
        return {};
    const QString month = text.left(first);
    const QString day = text.mid(first + 1, second - first - 1);
    const QString year = text.right(4);
    if (!isAllDigits(month) || !isAllDigits(day) || !isAllDigits(year) || month.size() > 2 ||
        day.size() > 2)
        return {};
    return QDate(2004, 1, 1)
        .addYears(year.toInt() - 2004)
        .addMonths(month.toInt() - 1)
        .addDays(day.toInt() - 1);
}

bool IsValidNPI(const QString& input)
{
    const QString text = withoutOneSeparator(input);
    if ((text.size() != 10 && text.size() != 15) || !isAllDigits(text))
        return false;
    int sum = 0;
    qsizetype i = text.size() - 1;
    for (; i >= 1; i -= 2) {
        sum += text.at(i).digitValue();
        const int twice = 2 * text.at(i - 1).digitValue();
        sum += twice / 10 + twice % 10;
    }
    if (i == 0)
        sum += text.at(0).digitValue();
    if (text.size() == 10)
        sum += 24;
    return sum % 10 == 0;
}

bool IsNumberText(const QString& text)
{
    return parseNumber(text).has_value();
}

double NumberFromText(const QString& text)
{
    return parseNumber(text).value_or(0.0);
}

bool IsDateText(const QString& input)
{
    const QStringList parts = input.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return false;
    const QString& m = parts[0];
    const QString& d = parts[1];
    const QString& y = parts[2];
    if (!isAllDigits(m) || !isAllDigits(d) || !isAllDigits(y) || m.size() > 2 || d.size() > 2 ||
        (y.size() != 2 && y.size() != 4))
        return false;
    int year = y.toInt();
    // Two-digit years as the usual window reads them: 00-29 this century, else the last.
    if (y.size() == 2)
        year += year < 30 ? 2000 : 1900;
    return QDate(year, m.toInt(), d.toInt()).isValid();
}

QString FieldReason(QString& text, int kind, int maxLength, bool required)
{
    text = text.trimmed();
    if (required && text.isEmpty())
        return QStringLiteral("is required.");
    if (text.size() > maxLength)
        return QStringLiteral("maximun length exceed: ") + QString::number(maxLength);
    if (text.isEmpty())
        return {};
    switch (kind) {
    case kText:
        if (!HasOnlyAllowedChars(text))
            return QStringLiteral("invalid characters were found.") + RefusedCharsNote(text);
        break;
    case kNumber:
        if (!IsNumberText(text))
            return QStringLiteral("invalid number.");
        break;
    case kDate:
        if (!IsDateText(text))
            return QStringLiteral("invalid date.");
        // 3/15/1975 is the date it shows: month and day take their two digits here.
        if (const QStringList parts = text.split(u'/'); parts.size() == 3)
            text = parts[0].rightJustified(2, u'0') + u'/' + parts[1].rightJustified(2, u'0') +
                   u'/' + parts[2];
        if (!digitAt(text, 0) || !digitAt(text, 1))
            return QStringLiteral("invalid date month. Please use two (2) digits.");
        if (!digitAt(text, 3) || !digitAt(text, 4))
            return QStringLiteral("invalid date day. Please use two (2) digits.");
        if (!isAllDigits(QStringView(text).right(4)))
            return QStringLiteral("invalid date year. Please use four (4) digits.");
        break;
    default:
        break;
    }
    return {};
}

bool isAllDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!isDigit(c))
            return false;
    return true;
}

} // namespace mFormValidation
