#include "app/masterdata/rates/RatesFromUsage.h"

#include "app/claims/lines/mProcedureRates.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"

#include <QtMath>

#include <map>
#include <tuple>

namespace rates {

namespace {

// Charges / quantity in ten-thousandths, rounded half away from zero. The quantity is
// taken to the ten-thousandth as well, so the division is one of whole numbers.
db::Money unitPrice(const db::Money& charges, double quantity)
{
    const qint64 q = qRound64(quantity * 10000.0);
    if (q <= 0)
        return {};
    const qint64 n = charges.raw() * 10000;
    qint64 whole = n / q;
    const qint64 rest = n % q;
    if (2 * (rest < 0 ? -rest : rest) >= q)
        whole += n < 0 ? -1 : 1;
    return db::Money::fromRaw(whole);
}

struct Usage
{
    qint32 payerId = 0;
    qint32 newestClaim = 0;
    db::Money price;
};

} // namespace

int BuildRatesFromUsage(db::Connection& conn)
{
    const db::Recordset lines = conn.query(QStringLiteral(
        "SELECT C.ClaimID, P.PayerID, C.PayerID AS PlanID, D.ProcedureCode, "
        "D.ProcedureModifier1, D.ProcedureModifier2, D.ProcedureModifier3, D.ProcedureModifier4, "
        "D.Charges, D.Quantity FROM ClaimsDetails D JOIN Claims C ON D.ClaimID = C.ClaimID JOIN "
        "PayerInfo P ON P.PayerInfoID = C.PayerID WHERE D.Quantity > 0"));

    using Key = std::tuple<qint32, QString, QString, QString, QString, QString>;
    std::map<Key, Usage> usage;
    for (const QVariantList& row : lines.rows()) {
        const auto text = [&](int i) { return row.value(i).toString().trimmed().toUpper(); };
        const QString code = text(3);
        if (code.isEmpty())
            continue; // a rate without a code could never price a line
        const qint32 claim = row.value(0).toInt();
        const db::Money price =
            unitPrice(db::Money::fromVariant(row.value(8)), row.value(9).toDouble());
        Usage& u = usage[{row.value(2).toInt(), code, text(4), text(5), text(6), text(7)}];
        if (u.newestClaim == 0 || claim > u.newestClaim) {
            u.newestClaim = claim;
            u.payerId = row.value(1).toInt();
            u.price = price;
        } else if (claim == u.newestClaim && price > u.price) {
            u.price = price;
        }
    }

    const QVariant effective = db::dateValue(mProcedureRates::learnedEffectiveDate());
    const QVariant expiration = db::dateValue(mProcedureRates::learnedExpirationDate());
    db::Transaction tx(conn);
    conn.execute(QStringLiteral("DELETE FROM ProcedureRates"));
    for (const auto& [key, u] : usage) {
        const auto& [plan, code, m1, m2, m3, m4] = key;
        conn.execute(QStringLiteral("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, "
                                    "RevCode, Mod1, Mod2, Mod3, Mod4, PriceQlv, PriceLocal, "
                                    "EffectiveDate, ExpirationDate) VALUES (?, ?, ?, '', ?, ?, ?, "
                                    "?, 0, ?, ?, ?)"),
                     {u.payerId, plan, code, db::textValue(m1), db::textValue(m2),
                      db::textValue(m3), db::textValue(m4), u.price.toVariant(), effective,
                      expiration});
    }
    tx.commit();
    return static_cast<int>(usage.size());
}

} // namespace rates
