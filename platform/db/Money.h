#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

namespace db {

// A currency amount: whole ten-thousandths in an int64, stored as INTEGER. Sums and
// products never carry binary fractions.
//
// Rounding: prices are rounded to the configured number of decimals by formatting them
// with that many decimals and reading the text back, which rounds halves away from
// zero; rounded(), toString() and times() all round that way (2.345 -> 2.35,
// -2.345 -> -2.35), so a price shown and the price stored never differ.
class Money
{
public:
    static constexpr qint64 kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 tenThousandths)
    {
        Money m;
        m.raw_ = tenThousandths;
        return m;
    }
    static Money fromCents(qint64 cents) { return fromRaw(cents * 100); }
    // Rounded to the nearest ten-thousandth.
    static Money fromDouble(double value);
    // "12", "12.5", "-0.25", " 1,234.56 " ('.' decimal point, ',' grouping ignored);
    // nullopt for anything else or more than four decimals.
    static std::optional<Money> parse(const QString& text);
    // A typed amount in the regional form of `locale` ("1.234,5" in de_DE); where that
    // reads nothing, the plain form of parse() ("12.50" in de_DE, which cannot be grouping).
    static std::optional<Money> parseRegional(const QString& text,
                                              const QLocale& locale = QLocale());
    // From a stored column value; Null is zero.
    static Money fromVariant(const QVariant& v);

    constexpr qint64 raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / kScale; }
    QVariant toVariant() const { return QVariant::fromValue(raw_); }
    // Fixed decimals, '.' point, no grouping: "1234.50".
    QString toString(int decimals = 2) const;
    // Fixed decimals in the regional form of `locale`, grouped as its number options say:
    // "1,234.50", "1.234,50" in de_DE.
    QString toRegionalString(int decimals = 2, const QLocale& locale = QLocale()) const;

    // Rounded to `decimals` places (0..4), halves away from zero.
    Money rounded(int decimals) const;
    // Times a quantity given in ten-thousandths (so 1.5 is 15000), rounded to a
    // ten-thousandth, halves away from zero.
    Money times(qint64 quantityTenThousandths) const;
    Money times(int quantity) const { return fromRaw(raw_ * quantity); }

    Money operator+(Money o) const { return fromRaw(raw_ + o.raw_); }
    Money operator-(Money o) const { return fromRaw(raw_ - o.raw_); }
    Money operator-() const { return fromRaw(-raw_); }
    Money& operator+=(Money o)
    {
        raw_ += o.raw_;
        return *this;
    }
    Money& operator-=(Money o)
    {
        raw_ -= o.raw_;
        return *this;
    }
    auto operator<=>(const Money&) const = default;
    bool isZero() const { return raw_ == 0; }

private:
    qint64 raw_ = 0;
};

} // namespace db
