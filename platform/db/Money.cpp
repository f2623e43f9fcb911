#include "platform/db/Money.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>
#include <limits>

namespace db {

namespace {

constexpr qint64 kPow10[] = {1, 10, 100, 1000, 10000};

// Integer division rounding halves away from zero.
qint64 divRound(__int128 value, qint64 divisor)
{
    const __int128 half = divisor / 2;
    return static_cast<qint64>(value >= 0 ? (value + half) / divisor : (value - half) / divisor);
}

} // namespace

Money Money::fromDouble(double value)
{
    return fromRaw(static_cast<qint64>(std::llround(value * kScale)));
}

std::optional<Money> Money::parse(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)((?:\\d{1,3}(?:,\\d{3})+)|\\d*)(?:\\.(\\d*))?$"));
    const QString s = text.trimmed();
    const QRegularExpressionMatch m = pattern.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (fraction.size() > 4)
        return std::nullopt;
    whole.remove(QLatin1Char(','));
    if (whole.size() > 14)
        return std::nullopt;
    qint64 raw = whole.isEmpty() ? 0 : whole.toLongLong() * kScale;
    if (!fraction.isEmpty())
        raw += fraction.toLongLong() * kPow10[4 - fraction.size()];
    if (m.captured(1) == QLatin1String("-"))
        raw = -raw;
    return fromRaw(raw);
}

std::optional<Money> Money::parseRegional(const QString& text, const QLocale& locale)
{
    const QString s = text.trimmed();
    bool regional = false;
    // The locale's own recogniser judges the grouping; the digits are read exactly below.
    locale.toDouble(s, &regional);
    if (regional) {
        QString plain = s;
        plain.remove(locale.groupSeparator());
        plain.remove(QLatin1Char(' ')); // a space stands for a space-like separator
        plain.replace(locale.decimalPoint(), QLatin1String("."));
        plain.replace(locale.negativeSign(), QLatin1String("-"));
        plain.replace(locale.positiveSign(), QLatin1String("+"));
        if (const auto m = parse(plain))
            return m;
    }
    return parse(s);
}

Money Money::fromVariant(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // A stored column always holds ten-thousandths, even if it came back as a real.
        return fromRaw(static_cast<qint64>(std::llround(v.toDouble())));
    case QMetaType::QString: {
        bool ok = false;
        const qint64 raw = v.toString().trimmed().toLongLong(&ok);
        return ok ? fromRaw(raw) : Money();
    }
    default:
        return fromRaw(v.toLongLong());
    }
}

QString Money::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const qint64 r = rounded(decimals).raw();
    const qint64 magnitude = r < 0 ? -r : r;
    QString s = QString::number(magnitude / kScale);
    if (decimals > 0) {
        const qint64 fraction = (magnitude % kScale) / kPow10[4 - decimals];
        s +=
            QLatin1Char('.') + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    }
    return r < 0 ? QLatin1Char('-') + s : s;
}

QString Money::toRegionalString(int decimals, const QLocale& locale) const
{
    decimals = std::clamp(decimals, 0, 4);
    const qint64 r = rounded(decimals).raw();
    const qint64 magnitude = r < 0 ? -r : r;
    QString s = locale.toString(magnitude / kScale);
    if (decimals > 0) {
        const qint64 fraction = (magnitude % kScale) / kPow10[4 - decimals];
        s += locale.decimalPoint() +
             QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    }
    return r < 0 ? locale.negativeSign() + s : s;
}

Money Money::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const qint64 unit = kPow10[4 - decimals];
    return fromRaw(divRound(raw_, unit) * unit);
}

Money Money::times(qint64 quantityTenThousandths) const
{
    return fromRaw(divRound(static_cast<__int128>(raw_) * quantityTenThousandths, kScale));
}

} // namespace db
