#pragma once

#include "platform/db/Money.h"

#include <QString>

#include <optional>

// Amounts as the claim detail tab shows and reads them: the regional number format,
// computed from the whole ten-thousandths so no binary fraction ever shows.
namespace claimlines {

// "1,234.50" in the regional format: the amount rounded (halves away from zero) to
// `decimals` places, with grouping.
QString formatAmount(db::Money amount, int decimals = 2);
// The regional currency format with `decimals` places ("$55.00").
QString currencyText(db::Money amount, int decimals);
// A typed amount in the regional format ("1,234.5", "-3"); nullopt when it is none.
std::optional<db::Money> parseAmount(const QString& text);
// A quantity in ten-thousandths (2.5 -> 25000), rounded.
qint64 quantityTenThousandths(double quantity);

} // namespace claimlines
