/*
 * Turns what a user types into a filter box into a LIKE pattern: unwanted characters are dropped
 * from the box first, then the rest is escaped and given its wildcards.
 */
#include "app/masterdata/members/SearchText.h"

#include <QLineEdit>

namespace members {

QString cleanFilter(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char(']')).remove(QLatin1Char('[')).remove(QLatin1Char('\''));
    return s;
}

bool cleanFilterBoxes(std::initializer_list<QLineEdit*> boxes)
{
    for (QLineEdit* box : boxes) {
        const QString clean = cleanFilter(box->text());
        if (clean != box->text()) {
            box->setText(clean);
            return true;
        }
    }
    return false;
}

namespace {
// % and _ are letters to the user; the patterns' own wildcards are the only ones.
QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // The backslash is escaped too, or it would swallow the character after it: 50%_a becomes
    // 50\%\_a, and containsPattern() makes that %50\%\_a%.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
} // namespace

QString containsPattern(const QString& text)
{
    return QLatin1Char('%') + likeLiteral(text) + QLatin1Char('%');
}

QString startsWithPattern(const QString& text)
{
    return likeLiteral(text) + QLatin1Char('%');
}

} // namespace members
