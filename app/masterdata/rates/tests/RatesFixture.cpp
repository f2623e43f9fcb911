#include "app/masterdata/rates/tests/RatesFixture.h"

#include "platform/db/Connection.h"

void RatesTest::SetUp()
{
    ProvidersTest::SetUp();
    for (const char* code : {"D0120", "D1110", "D2140"})
        exec("INSERT INTO Codes_ProcedureCodesCDT (Code, Description, Type) VALUES (?, 'x', 'P')",
             {code});
    for (const char* code : {"AB", "CD", "EF", "GH", "X"})
        exec("INSERT INTO Codes_ProcedureCodes (Code, Description, Type) VALUES (?, 'x', 'M')",
             {code});
    ppo = addPlan(1, 10, "PPO");
    hmo = addPlan(1, 10, "HMO");
    basic = addPlan(2, 20, "BASIC");
}

void RatesTest::addClaim(int claimId, qint64 planId)
{
    exec("INSERT INTO Claims (ClaimID, PayerID) VALUES (?, ?)", {claimId, planId});
}

void RatesTest::addLine(int claimId, int lineId, const QString& code, qint64 charges,
                        double quantity, const QStringList& mods)
{
    exec("INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, ProcedureModifier1, "
         "ProcedureModifier2, ProcedureModifier3, ProcedureModifier4, Charges, Quantity) VALUES "
         "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {claimId, lineId, code, mods.value(0), mods.value(1), mods.value(2), mods.value(3),
          charges * 100, quantity});
}

void RatesTest::addRate(int payerId, qint64 planId, const QString& code, qint64 priceCents,
                        const QStringList& mods)
{
    exec("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, RevCode, Mod1, Mod2, Mod3, Mod4, "
         "PriceQlv, PriceLocal) VALUES (?, ?, ?, '', ?, ?, ?, ?, 0, ?)",
         {payerId, planId, code, mods.value(0, ""), mods.value(1, ""), mods.value(2, ""),
          mods.value(3, ""), priceCents * 100});
}

QStringList RatesTest::rates()
{
    const db::Recordset rs = context.connection->query(
        "SELECT PayerID || '|' || PlanID || '|' || ProcCode || '|' || Mod1 || Mod2 || Mod3 || "
        "Mod4 || '|' || PriceLocal FROM ProcedureRates ORDER BY PayerID, PlanID, ProcCode, Mod1");
    QStringList out;
    for (const QVariantList& row : rs.rows())
        out << row.value(0).toString();
    return out;
}

QString rateRecord(const QString& code, const QString& price1, const QString& price2,
                   const QString& effective, const QString& expiration, const QStringList& mods,
                   const QString& revCode)
{
    QString r = code.leftJustified(10) + revCode.leftJustified(10);
    for (int m = 0; m < 4; ++m)
        r += mods.value(m).leftJustified(2);
    return r + price1.leftJustified(9) + price2.leftJustified(9) + effective.leftJustified(8) +
           expiration.leftJustified(8);
}
