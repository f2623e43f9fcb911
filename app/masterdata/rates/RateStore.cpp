#include "app/masterdata/rates/RateStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"

#include <optional>

namespace rates {

namespace {

bool isEmptyCell(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

bool isAmount(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return true;
    default:
        return false;
    }
}

// A typed amount as the grid reads one; nullopt for anything else.
std::optional<db::Money> amountOf(const QVariant& v)
{
    if (isAmount(v))
        return db::Money::fromRaw(v.toLongLong());
    if (v.typeId() == QMetaType::Double)
        return db::Money::fromDouble(v.toDouble());
    return db::Money::parseRegional(v.toString().trimmed());
}

QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    QDate d = db::toDate(t);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    return d;
}

bool codeExists(db::Connection& conn, const QString& table, const QString& code)
{
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                           QStringLiteral(" WHERE Code = ?"),
                       {code})
               .toInt() > 0;
}

std::vector<ListItem> items(const db::Recordset& rs)
{
    std::vector<ListItem> list;
    for (const QVariantList& row : rs.rows())
        list.push_back({row.value(0).toInt(), row.value(1).toString()});
    return list;
}

} // namespace

std::vector<ListItem> payerList(db::Connection& conn)
{
    return items(conn.query(
        QStringLiteral("SELECT EntityID AS EntityID, AccountName as Name FROM Entities WHERE "
                       "IdentifierCode IN ('I', 'M') AND Active <> 0 ORDER BY AccountName ASC")));
}

std::vector<ListItem> planList(db::Connection& conn, qint32 payerId)
{
    return items(conn.query(
        QStringLiteral("SELECT 0 AS PlanID, '<ALL PLANS FOR THIS PAYER>' AS Name WHERE EXISTS "
                       "(SELECT 1 FROM PayerInfo) UNION ALL SELECT PayerInfoID AS PlanID, PlanID "
                       "AS Name FROM PayerInfo WHERE PayerID = ? OR 0 = ? ORDER BY 1"),
        {payerId, payerId}));
}

RateRows loadRates(db::Connection& conn)
{
    const db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM ProcedureRates"));
    return {rs.fieldNames(), rs.rows()};
}

QString ValidateRateRow(db::Connection& conn, RateRow& row, int* column)
{
    int ignored = 0;
    int& at = column ? *column : ignored;
    at = -1;
    const auto refuse = [&](int c, const QString& message) {
        at = c;
        return message;
    };
    if (isEmptyCell(row.payerId))
        return refuse(kPayer, QStringLiteral("Please select a Payer for this rate."));
    if (isEmptyCell(row.planId))
        return refuse(kPlan, QStringLiteral("Please select a Plan for this rate."));
    if (row.procCode.trimmed().isEmpty())
        return refuse(kProcCode, QStringLiteral("Please type an ADA Code"));
    row.procCode = row.procCode.remove(QLatin1Char('\'')).trimmed().toUpper();
    if (!codeExists(conn, QStringLiteral("Codes_ProcedureCodesCDT"), row.procCode))
        return refuse(kProcCode, QStringLiteral("Please type a valid ADA Code."));

    bool gap = false;
    for (int n = 1; n <= 4; ++n) {
        const QString typed = row.mods[n - 1];
        if (typed.trimmed().isEmpty()) {
            gap = true;
            continue;
        }
        const int c = kMod1 + n - 1;
        if (gap)
            return refuse(c, QStringLiteral("Procedure Modifier Code #%1 must be filled before "
                                            "using Procedure Modifier Code#%2.")
                                 .arg(n - 1)
                                 .arg(n));
        if (typed.size() == 2 &&
            !codeExists(conn, QStringLiteral("Codes_ProcedureCodes"), typed.toUpper()))
            return refuse(c,
                          QStringLiteral("Please type a valid Procedure Modifier Code#%1").arg(n));
        if (typed.size() != 2)
            return refuse(c,
                          QStringLiteral("Invalid Length for Procedure Modifier Code#%1").arg(n));
    }
    for (QString& mod : row.mods)
        mod = mod.trimmed().toUpper();

    if (isEmptyCell(row.unitRate))
        return refuse(kUnitRate, QStringLiteral("Please type the Rate amount for this procedure."));
    const std::optional<db::Money> rate = amountOf(row.unitRate);
    if (!rate)
        return refuse(kUnitRate,
                      QStringLiteral("Please type a a valid Rate amount for this procedure."));
    row.unitRate = rate->toVariant();
    if (!dateOf(row.effectiveDate).isValid())
        return refuse(kEffectiveDate,
                      QStringLiteral("Please type or select a valid Effective Date."));
    if (!dateOf(row.expirationDate).isValid())
        return refuse(kExpirationDate,
                      QStringLiteral("Please type or select a valid Expiration Date."));

    // What the row check does not look at still goes in as the look-up expects it.
    row.revCode = row.revCode.trimmed().toUpper();
    const std::optional<db::Money> second =
        isEmptyCell(row.priceQlv) ? std::optional<db::Money>(db::Money()) : amountOf(row.priceQlv);
    row.priceQlv = second.value_or(db::Money()).toVariant();
    row.effectiveDate = dateOf(row.effectiveDate);
    row.expirationDate = dateOf(row.expirationDate);
    return {};
}

void saveRate(db::Connection& conn, RateRow& row)
{
    QVariantList values{row.payerId.toInt(),
                        row.planId.toInt(),
                        db::textValue(row.procCode),
                        db::textValue(row.revCode),
                        db::textValue(row.mods[0]),
                        db::textValue(row.mods[1]),
                        db::textValue(row.mods[2]),
                        db::textValue(row.mods[3]),
                        row.priceQlv,
                        row.unitRate,
                        db::dateValue(dateOf(row.effectiveDate)),
                        db::dateValue(dateOf(row.expirationDate))};
    if (isEmptyCell(row.rateId)) {
        conn.execute(QStringLiteral("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, "
                                    "RevCode, Mod1, Mod2, Mod3, Mod4, PriceQlv, PriceLocal, "
                                    "EffectiveDate, ExpirationDate) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?)"),
                     values);
        row.rateId = conn.lastInsertId();
        return;
    }
    values.append(row.rateId.toInt());
    conn.execute(
        QStringLiteral("UPDATE ProcedureRates SET PayerID = ?, PlanID = ?, ProcCode = ?, "
                       "RevCode = ?, Mod1 = ?, Mod2 = ?, Mod3 = ?, Mod4 = ?, PriceQlv = ?, "
                       "PriceLocal = ?, EffectiveDate = ?, ExpirationDate = ? WHERE "
                       "RateID = ?"),
        values);
}

void deleteRate(db::Connection& conn, qint32 rateId)
{
    conn.execute(QStringLiteral("DELETE FROM ProcedureRates WHERE RateID = ?"), {rateId});
}

QString rateWriteMessage(const QString& description)
{
    if (description.toLower().contains(QLatin1String(
            "they would create duplicate values in the index, primary key, or relationship")))
        return QStringLiteral("Rate already exists in database.");
    return description;
}

} // namespace rates
