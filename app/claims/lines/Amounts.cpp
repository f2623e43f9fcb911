#include "app/claims/lines/Amounts.h"

#include <QLocale>

#include <cmath>

namespace claimlines {

QString formatAmount(db::Money amount, int decimals)
{
    return amount.toRegionalString(decimals);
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
    return db::Money::parseRegional(text);
}

qint64 quantityTenThousandths(double quantity)
{
    return std::llround(quantity * static_cast<double>(db::Money::kScale));
}

} // namespace claimlines
