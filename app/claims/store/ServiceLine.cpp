#include "app/claims/store/ServiceLine.h"

#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <QStringList>

namespace claimstore {

namespace {

// The ClaimsDetails columns in their order, and where the kinds of value stand in it.
const QString kColumns = QStringLiteral(
    "ClaimID, LineID, ServiceDate, OralCavityArea1, OralCavityArea2, OralCavityArea3, "
    "OralCavityArea4, OralCavityArea5, ToothNumber, ToothSurface1, ToothSurface2, "
    "ToothSurface3, ToothSurface4, ToothSurface5, ProcedureCode, ProcedureModifier1, "
    "ProcedureModifier2, ProcedureModifier3, ProcedureModifier4, Replacement, "
    "PriorPlacementDate, Quantity, Rate, Charges, RateID");
constexpr int kColumnCount = 25;
constexpr int kServiceDate = 2;
constexpr int kFirstCode = 3; // codes run from here to Replacement
constexpr int kReplacement = 19;
constexpr int kPriorPlacementDate = 20;

// A stored number may come back as its text.
bool holdsNumber(const QVariant& v)
{
    if (v.typeId() != QMetaType::QString)
        return db::isNumeric(v);
    bool ok = false;
    v.toString().toDouble(&ok);
    return ok;
}

QVariant text(const QString& t)
{
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant date(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace

QVariantList serviceLineValues(const ServiceLine& line)
{
    QVariantList v;
    v.reserve(kColumnCount);
    v << static_cast<qint64>(line.claimId) << static_cast<qint64>(line.lineId)
      << date(line.serviceDate);
    for (const QString& area : line.oralCavityAreas)
        v << text(area);
    v << text(line.toothNumber);
    for (const QString& surface : line.toothSurfaces)
        v << text(surface);
    v << text(line.procedureCode);
    for (const QString& modifier : line.procedureModifiers)
        v << text(modifier);
    v << text(line.replacement) << date(line.priorPlacementDate)
      << (line.quantity ? QVariant(*line.quantity) : QVariant())
      << (line.rate ? line.rate->toVariant() : QVariant())
      << (line.charges ? line.charges->toVariant() : QVariant())
      << (line.rateId ? QVariant(static_cast<qint64>(*line.rateId)) : QVariant());
    return v;
}

ServiceLine serviceLineOfValues(const QVariantList& values)
{
    int c = 0;
    const auto next = [&] { return values.value(c++); };
    const auto nextText = [&] {
        const QVariant v = next();
        return v.isNull() ? QString("") : v.toString();
    };
    const auto nextNumber = [&]() -> std::optional<QVariant> {
        const QVariant v = next();
        return holdsNumber(v) ? std::optional<QVariant>(v) : std::nullopt;
    };

    ServiceLine line;
    line.claimId = static_cast<qint32>(next().toLongLong());
    line.lineId = static_cast<qint32>(next().toLongLong());
    line.serviceDate = db::toDate(next());
    for (QString& area : line.oralCavityAreas)
        area = nextText();
    line.toothNumber = nextText();
    for (QString& surface : line.toothSurfaces)
        surface = nextText();
    line.procedureCode = nextText();
    for (QString& modifier : line.procedureModifiers)
        modifier = nextText();
    line.replacement = nextText();
    line.priorPlacementDate = db::toDate(next());
    if (const auto q = nextNumber())
        line.quantity = q->toDouble();
    if (const auto r = nextNumber())
        line.rate = db::Money::fromVariant(*r);
    if (const auto a = nextNumber())
        line.charges = db::Money::fromVariant(*a);
    if (const auto id = nextNumber())
        line.rateId = static_cast<qint32>(id->toLongLong());
    return line;
}

ServiceLines readServiceLines(db::Connection& c, qint32 claimId)
{
    const db::Recordset rs = c.query(QStringLiteral("SELECT ") + kColumns +
                                         QStringLiteral(" FROM ClaimsDetails WHERE ClaimID = ? "
                                                        "ORDER BY LineID"),
                                     {claimId});
    ServiceLines lines;
    lines.reserve(rs.recordCount());
    for (const QVariantList& row : rs.rows())
        lines.push_back(serviceLineOfValues(row));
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

    QList<qint32> kept;
    for (const ServiceLine& line : stored) {
        if (unchanged(line))
            kept << line.lineId;
        else
            c.execute(QStringLiteral("DELETE FROM ClaimsDetails WHERE ClaimID = ? AND LineID = ?"),
                      {claimId, line.lineId});
    }
    const QString insert = QStringLiteral("INSERT INTO ClaimsDetails (") + kColumns +
                           QStringLiteral(") VALUES (?") +
                           QStringLiteral(", ?").repeated(kColumnCount - 1) + QLatin1Char(')');
    for (const ServiceLine& line : numbered) {
        if (kept.contains(line.lineId))
            continue;
        QVariantList params = serviceLineValues(line);
        for (int i : {kServiceDate, kPriorPlacementDate})
            params[i] = db::dateValue(params[i].toDate());
        // Every text of a line is a code, and codes are kept in capitals.
        for (int i = kFirstCode; i <= kReplacement; ++i)
            params[i] = db::textValue(params[i].toString().trimmed().toUpper());
        c.execute(insert, params);
    }
}

} // namespace claimstore
