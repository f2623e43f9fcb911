#include "app/claims/lines/Amounts.h"

#include <QLocale>

#include <cmath>

namespace claimlines {

QString formatAmount(db::Money amount, int decimals)
{
    decimals = qBound(0, decimals, 4);
    const qint64 raw = amount.rounded(decimals).raw();
    const qint64 magnitude = raw < 0 ? -raw : raw;
    const QLocale locale;
    QString text = locale.toString(magnitude / db::Money::kScale);
    if (decimals > 0) {
        const QString fraction =
            QString::number(magnitude % db::Money::kScale).rightJustified(4, QLatin1Char('0'));
        text += locale.decimalPoint() + fraction.left(decimals);
    }
    return raw < 0 ? locale.negativeSign() + text : text;
}

QString currencyText(db::Money amount, int decimals)
{
    decimals = qBound(0, decimals, 4);
    const QLocale locale;
    const QString number = formatAmount(amount < db::Money() ? -amount : amount, decimals);
    // The symbol and its place come from the locale; the digits from the exact amount.
    QString pattern = locale.toCurrencyString(amount < db::Money() ? -1.0 : 1.0, QString(), 0);
    return pattern.replace(locale.toString(1), number);
}

std::optional<db::Money> parseAmount(const QString& text)
{
    const QLocale locale;
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    s.remove(locale.groupSeparator());
    if (locale.decimalPoint() != QLatin1String("."))
        s.replace(locale.decimalPoint(), QLatin1String("."));
    if (locale.negativeSign() != QLatin1String("-"))
        s.replace(locale.negativeSign(), QLatin1String("-"));
    return db::Money::parse(s);
}

qint64 quantityTenThousandths(double quantity)
{
    return std::llround(quantity * static_cast<double>(db::Money::kScale));
}

} // namespace claimlines
