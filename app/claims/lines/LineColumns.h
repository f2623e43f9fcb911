#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The columns of the service-line grid "jsDetail", in the order of ClaimsDetails. Every
// column's key is its field name; the numbers here are the grid's (0-based) indexes.
namespace claimlines::col {

inline constexpr int kClaimID = 0;
inline constexpr int kLineID = 1;
inline constexpr int kServiceDate = 2;
inline constexpr int kOralCavityArea1 = 3; // to kOralCavityArea1 + 4
inline constexpr int kToothNumber = 8;
inline constexpr int kToothSurface1 = 9; // to kToothSurface1 + 4
inline constexpr int kProcedureCode = 14;
inline constexpr int kProcedureModifier1 = 15; // to kProcedureModifier1 + 3
inline constexpr int kReplacement = 19;
inline constexpr int kPriorPlacementDate = 20;
inline constexpr int kQuantity = 21;
inline constexpr int kRate = 22;
inline constexpr int kCharges = 23;
inline constexpr int kRateID = 24;
inline constexpr int kCount = 25;

inline constexpr int kAreaCount = 5;
inline constexpr int kSurfaceCount = 5;
inline constexpr int kModifierCount = 4;

} // namespace claimlines::col

namespace claimlines {

// A date cell of the grid: a QDate, a date typed month first, or stored text; invalid when
// it is none of them.
inline QDate lineDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString s = value.toString().trimmed();
    QDate d = QDate::fromString(s, QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("M/d/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d;
}

} // namespace claimlines
