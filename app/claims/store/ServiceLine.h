#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace claimstore {

// A service line of a claim as the claim detail tab edits it: a row of ClaimsDetails.
// Codes are kept as typed and written trimmed, in capitals; a value never given is empty,
// an invalid date or nullopt.
struct ServiceLine
{
    qint32 claimId = 0;
    qint32 lineId = 0; // 1..n in the order of the claim's lines
    QDate serviceDate;
    std::array<QString, 5> oralCavityAreas;
    QString toothNumber;
    std::array<QString, 5> toothSurfaces;
    QString procedureCode;
    std::array<QString, 4> procedureModifiers;
    QString replacement; // placement status
    QDate priorPlacementDate;
    std::optional<double> quantity;
    std::optional<db::Money> rate;
    std::optional<db::Money> charges;
    // The fee-schedule row the line was priced from, or the mark that the user kept a fee
    // of his own; the save's learning uses it and empties it.
    std::optional<qint32> rateId;

    bool operator==(const ServiceLine&) const = default;
};

using ServiceLines = std::vector<ServiceLine>;

// The line's values in the order of the ClaimsDetails columns, which the service-line grid
// keeps too: dates as QDate, texts as typed, ids and amounts as numbers; Null for a value
// never given.
QVariantList serviceLineValues(const ServiceLine& line);
// The line of values in that order, as a query or the grid holds them: a date as QDate or
// stored text, a number only where the value is one.
ServiceLine serviceLineOfValues(const QVariantList& values);
// The claim's stored lines, in the order of their numbers.
ServiceLines readServiceLines(db::Connection& c, qint32 claimId);
// Inside the caller's transaction: the claim's stored lines become `lines`, numbered 1..n
// in their order. A line stored exactly so already is left as it is; every other stored
// line goes first, so lines that moved up never meet a number still in use. MvError on
// failure.
void writeServiceLines(db::Connection& c, qint32 claimId, const ServiceLines& lines);

} // namespace claimstore
