#include "app/claims/lines/mProcedureRates.h"

#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <cmath>
#include <map>
#include <tuple>

namespace mProcedureRates {

namespace {

// A blank modifier and an empty one name the same thing; so does a lower-case one.
QString modifierKey(const QString& text)
{
    return text.trimmed().toUpper();
}

QStringList fourModifiers(const QStringList& modifiers)
{
    QStringList mods;
    for (int i = 0; i < 4; ++i)
        mods << (i < modifiers.size() ? modifierKey(modifiers[i]) : QString(""));
    return mods;
}

const QString kModifiersMatch = QStringLiteral(
    "TRIM(COALESCE(Mod1, '')) = ? COLLATE NOCASE AND TRIM(COALESCE(Mod2, '')) = ? COLLATE NOCASE "
    "AND TRIM(COALESCE(Mod3, '')) = ? COLLATE NOCASE AND TRIM(COALESCE(Mod4, '')) = ? COLLATE "
    "NOCASE");

StoredRate firstRow(db::Connection& conn, const QString& owner, qint32 ownerID,
                    const QString& order, const QString& procCode, const QStringList& mods,
                    const QDate& serviceDate)
{
    const QString sql =
        QStringLiteral("SELECT RateID, PriceLocal FROM ProcedureRates WHERE ") + owner +
        QStringLiteral(" = ? AND ProcCode = ? AND TRIM(COALESCE(RevCode, '')) = "
                       "'' AND ") +
        kModifiersMatch +
        QStringLiteral(" AND EffectiveDate <= ? AND ExpirationDate >= ? ORDER BY ") + order +
        QStringLiteral(" LIMIT 1");
    const QVariant date = db::dateValue(serviceDate);
    const db::Recordset rs = conn.query(
        sql, {ownerID, db::textValue(procCode.trimmed()), db::textValue(mods[0]),
              db::textValue(mods[1]), db::textValue(mods[2]), db::textValue(mods[3]), date, date});
    StoredRate found{};
    if (rs.isEmpty())
        return found;
    found.rateID = rs.value(QStringLiteral("RateID")).toInt();
    if (rs.isNull(QStringLiteral("PriceLocal")))
        throw MvError(0, QStringLiteral("LookUpProcedureRate"),
                      QStringLiteral("The stored rate %1 has no price.").arg(found.rateID));
    found.price = db::Money::fromVariant(rs.value(QStringLiteral("PriceLocal")));
    return found;
}

} // namespace

QDate learnedEffectiveDate()
{
    return QDate(1900, 1, 1);
}

QDate learnedExpirationDate()
{
    return QDate(2039, 12, 31);
}

StoredRate lookUp(db::Connection& conn, qint32 payerID, qint32 planID, const QString& procCode,
                  const QStringList& modifiers, const QDate& serviceDate, int decimals)
{
    const QStringList mods = fourModifiers(modifiers);
    const QDate date = serviceDate.isValid() ? serviceDate : learnedEffectiveDate();
    // Several rows may apply: the one that took effect last wins, and among a payer's
    // rows the one for all its plans before another plan's. Without a plan (0 marks the
    // all-plans rows of every payer) or a payer nothing applies: another payer's price
    // must never be offered.
    StoredRate found;
    if (planID > 0)
        found = firstRow(conn, QStringLiteral("PlanID"), planID,
                         QStringLiteral("EffectiveDate DESC, RateID DESC"), procCode, mods, date);
    if (found.rateID == 0 && payerID != 0)
        found = firstRow(conn, QStringLiteral("PayerID"), payerID,
                         QStringLiteral("CASE WHEN PlanID = 0 THEN 0 ELSE 1 END, EffectiveDate "
                                        "DESC, RateID DESC"),
                         procCode, mods, date);
    found.price = found.price.rounded(qBound(0, decimals, 4));
    return found;
}

StoredRate LookUpProcedureRate(db::Connection& conn, qint32 payerID, qint32 planID,
                               const QString& procCode, const QStringList& modifiers,
                               const QDate& serviceDate, int decimals)
{
    StoredRate found;
    mCommon::ShowErrorsOf(
        [&] { found = lookUp(conn, payerID, planID, procCode, modifiers, serviceDate, decimals); });
    return found;
}

void learnRates(db::Connection& conn, qint32 claimID, qint32 payerID)
{
    // A savepoint of the caller's transaction: a failure takes back only the learning,
    // and the lines keep their rate ids so the next save tries again.
    db::Transaction learning(conn);

    const db::Recordset lines = conn.query(
        QStringLiteral("SELECT LineID, ProcedureCode, ProcedureModifier1, ProcedureModifier2, "
                       "ProcedureModifier3, ProcedureModifier4, Quantity, Rate, Charges, RateID "
                       "FROM ClaimsDetails WHERE ClaimID = ? ORDER BY LineID"),
        {claimID});
    const QVariant plan =
        conn.scalar(QStringLiteral("SELECT PayerID FROM Claims WHERE ClaimID = ?"), {claimID});
    const qint32 planID = plan.isValid() && !plan.isNull() ? plan.toInt() : 0;

    // Confirmed prices: the last line that a stored row priced gives that row its rate.
    std::map<qint32, db::Money> confirmed;
    struct Learned
    {
        bool hasRate = false;
        db::Money highestRate;
        db::Money highestUnitCharge;
    };
    std::map<std::tuple<QString, QString, QString, QString, QString>, Learned> learned;

    for (const QVariantList& row : lines.rows()) {
        const auto field = [&](const char* name) { return row.at(lines.fieldIndex(name)); };
        const QVariant rateID = field("RateID");
        const QVariant rate = field("Rate");
        const bool priced = rateID.isValid() && !rateID.isNull() && rateID.toInt() > 0;
        if (rateID.isValid() && !rateID.isNull() && rateID.toInt() == kKeptTypedRate)
            continue; // its fee was kept for this claim only
        if (priced) {
            if (rate.isValid() && !rate.isNull())
                confirmed[rateID.toInt()] = db::Money::fromVariant(rate);
            continue;
        }
        const QVariant quantity = field("Quantity");
        const double q = quantity.isNull() ? 0.0 : quantity.toDouble();
        const QString code = field("ProcedureCode").toString().trimmed().toUpper();
        if (q <= 0 || code.isEmpty())
            continue;
        Learned& l = learned[{code, modifierKey(field("ProcedureModifier1").toString()),
                              modifierKey(field("ProcedureModifier2").toString()),
                              modifierKey(field("ProcedureModifier3").toString()),
                              modifierKey(field("ProcedureModifier4").toString())}];
        if (rate.isValid() && !rate.isNull()) {
            const db::Money r = db::Money::fromVariant(rate);
            if (!l.hasRate || r > l.highestRate)
                l.highestRate = r;
            l.hasRate = true;
        } else {
            const db::Money unit = db::Money::fromRaw(std::llround(
                static_cast<double>(db::Money::fromVariant(field("Charges")).raw()) / q));
            if (unit > l.highestUnitCharge)
                l.highestUnitCharge = unit;
        }
    }

    for (const auto& [rateID, price] : confirmed)
        conn.execute(QStringLiteral("UPDATE ProcedureRates SET PriceLocal = ? WHERE RateID = ?"),
                     {price.toVariant(), rateID});

    const QVariant effective = db::dateValue(learnedEffectiveDate());
    const QVariant expiration = db::dateValue(learnedExpirationDate());
    for (const auto& [key, l] : learned) {
        const db::Money price = l.hasRate ? l.highestRate : l.highestUnitCharge;
        // A schedule row without a price would never price a line and would keep a
        // later real price from being learned.
        if (price <= db::Money())
            continue;
        const auto& [code, m1, m2, m3, m4] = key;
        const QVariant exists = conn.scalar(
            QStringLiteral("SELECT RateID FROM ProcedureRates WHERE PayerID = ? AND PlanID = ? "
                           "AND ProcCode = ? AND ") +
                kModifiersMatch +
                QStringLiteral(" AND substr(EffectiveDate, 1, 10) = '1900-01-01' AND "
                               "substr(ExpirationDate, 1, 10) = '2039-12-31' LIMIT 1"),
            {payerID, planID, code, db::textValue(m1), db::textValue(m2), db::textValue(m3),
             db::textValue(m4)});
        if (exists.isValid())
            continue;
        conn.execute(QStringLiteral("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, "
                                    "RevCode, Mod1, Mod2, Mod3, Mod4, PriceQlv, PriceLocal, "
                                    "EffectiveDate, ExpirationDate) VALUES (?, ?, ?, '', ?, ?, ?, "
                                    "?, 0, ?, ?, ?)"),
                     {payerID, planID, code, db::textValue(m1), db::textValue(m2),
                      db::textValue(m3), db::textValue(m4), price.toVariant(), effective,
                      expiration});
    }

    conn.execute(QStringLiteral("UPDATE ClaimsDetails SET RateID = NULL WHERE ClaimID = ?"),
                 {claimID});
    learning.commit();
}

bool LearnProcedureRates(db::Connection& conn, qint32 claimID, qint32 payerID)
{
    return mCommon::ShowErrorsOf([&] { learnRates(conn, claimID, payerID); });
}

} // namespace mProcedureRates
