#include "app/claims/store/ServiceLine.h"

#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <QStringList>
#include <QVariantList>

namespace claimstore {

namespace {

const QString kColumns = QStringLiteral(
    "ClaimID, LineID, ServiceDate, OralCavityArea1, OralCavityArea2, OralCavityArea3, "
    "OralCavityArea4, OralCavityArea5, ToothNumber, ToothSurface1, ToothSurface2, "
    "ToothSurface3, ToothSurface4, ToothSurface5, ProcedureCode, ProcedureModifier1, "
    "ProcedureModifier2, ProcedureModifier3, ProcedureModifier4, Replacement, "
    "PriorPlacementDate, Quantity, Rate, Charges, RateID");

bool holdsNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default: {
        bool ok = false;
        v.toString().toDouble(&ok);
        return ok;
    }
    }
}

// Every text of a line is a code, and codes are kept in capitals.
QVariant code(const QString& text)
{
    return db::textValue(text.trimmed().toUpper());
}

QVariant money(const std::optional<db::Money>& amount)
{
    return amount ? amount->toVariant() : db::nullValue();
}

QVariantList values(const ServiceLine& line)
{
    QVariantList v;
    v << static_cast<qint64>(line.claimId) << static_cast<qint64>(line.lineId)
      << db::dateValue(line.serviceDate);
    for (const QString& area : line.oralCavityAreas)
        v << code(area);
    v << code(line.toothNumber);
    for (const QString& surface : line.toothSurfaces)
        v << code(surface);
    v << code(line.procedureCode);
    for (const QString& modifier : line.procedureModifiers)
        v << code(modifier);
    v << code(line.replacement) << db::dateValue(line.priorPlacementDate)
      << (line.quantity ? QVariant(*line.quantity) : db::nullValue()) << money(line.rate)
      << money(line.charges)
      << (line.rateId ? QVariant(static_cast<qint64>(*line.rateId)) : db::nullValue());
    return v;
}

} // namespace

ServiceLine serviceLineFromRow(const db::Recordset& rows, int row)
{
    const auto value = [&](const QString& column) { return rows.at(row, column); };
    const auto text = [&](const QString& column) { return rows.textAt(row, column); };
    const auto number = [&](const QString& column) -> std::optional<QVariant> {
        const QVariant v = value(column);
        if (!holdsNumber(v))
            return std::nullopt;
        return v;
    };

    ServiceLine line;
    line.claimId = static_cast<qint32>(value(QStringLiteral("ClaimID")).toLongLong());
    line.lineId = static_cast<qint32>(value(QStringLiteral("LineID")).toLongLong());
    line.serviceDate = db::toDate(value(QStringLiteral("ServiceDate")));
    for (int i = 0; i < int(line.oralCavityAreas.size()); ++i)
        line.oralCavityAreas[i] = text(QStringLiteral("OralCavityArea%1").arg(i + 1));
    line.toothNumber = text(QStringLiteral("ToothNumber"));
    for (int i = 0; i < int(line.toothSurfaces.size()); ++i)
        line.toothSurfaces[i] = text(QStringLiteral("ToothSurface%1").arg(i + 1));
    line.procedureCode = text(QStringLiteral("ProcedureCode"));
    for (int i = 0; i < int(line.procedureModifiers.size()); ++i)
        line.procedureModifiers[i] = text(QStringLiteral("ProcedureModifier%1").arg(i + 1));
    line.replacement = text(QStringLiteral("Replacement"));
    line.priorPlacementDate = db::toDate(value(QStringLiteral("PriorPlacementDate")));
    if (const auto q = number(QStringLiteral("Quantity")))
        line.quantity = q->toDouble();
    if (const auto r = number(QStringLiteral("Rate")))
        line.rate = db::Money::fromVariant(*r);
    if (const auto c = number(QStringLiteral("Charges")))
        line.charges = db::Money::fromVariant(*c);
    if (const auto id = number(QStringLiteral("RateID")))
        line.rateId = static_cast<qint32>(id->toLongLong());
    return line;
}

ServiceLines readServiceLines(db::Connection& c, qint32 claimId)
{
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT * FROM ClaimsDetails WHERE ClaimID = ? ORDER BY LineID"), {claimId});
    ServiceLines lines;
    lines.reserve(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r)
        lines.push_back(serviceLineFromRow(rs, r));
    return lines;
}

void writeServiceLines(db::Connection& c, qint32 claimId, const ServiceLines& lines)
{
    ServiceLines numbered = lines;
    for (int i = 0; i < int(numbered.size()); ++i) {
        numbered[i].claimId = claimId;
        numbered[i].lineId = i + 1;
    }
    const ServiceLines stored = readServiceLines(c, claimId);
    const auto unchanged = [&](const ServiceLine& line) {
        const int i = line.lineId - 1;
        return i >= 0 && i < int(numbered.size()) && numbered[i] == line;
    };

    const QString remove =
        QStringLiteral("DELETE FROM ClaimsDetails WHERE ClaimID = ? AND LineID = ?");
    QList<qint32> kept;
    for (const ServiceLine& line : stored) {
        if (unchanged(line))
            kept << line.lineId;
        else
            c.execute(remove, {claimId, line.lineId});
    }
    const QString insert = QStringLiteral("INSERT INTO ClaimsDetails (") + kColumns +
                           QStringLiteral(") VALUES (?") + QStringLiteral(", ?").repeated(24) +
                           QLatin1Char(')');
    for (const ServiceLine& line : numbered)
        if (!kept.contains(line.lineId))
            c.execute(insert, values(line));
}

} // namespace claimstore
