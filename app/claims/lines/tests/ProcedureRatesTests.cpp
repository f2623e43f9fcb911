#include "app/claims/lines/mProcedureRates.h"
#include "app/claims/lines/tests/LinesFixture.h"

#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"

using mProcedureRates::lookUp;

class RateLookUp : public LinesTest
{
protected:
    mProcedureRates::StoredRate find(qint32 plan, const QString& code, const QStringList& mods = {},
                                     const QDate& date = QDate(2026, 11, 2))
    {
        const QVariant payer =
            conn().scalar("SELECT PayerID FROM PayerInfo WHERE PayerInfoID = ?", {plan});
        return lookUp(conn(), payer.toInt(), plan, code, mods, date, context.settings.numOfDecimal);
    }
};

TEST_F(RateLookUp, ByPlanThenByPayer)
{
    const qint32 otherPlanOfPayer = addRate(500, 11, "D0120", 4000);
    EXPECT_EQ(find(10, "D0120").rateID, otherPlanOfPayer) << "another plan of the payer";
    EXPECT_EQ(find(10, "D0120").price.raw(), 400000);

    const qint32 allPlans = addRate(500, 0, "D0120", 4500);
    EXPECT_EQ(find(10, "D0120").rateID, allPlans) << "the payer's rate for all plans first";

    const qint32 ownPlan = addRate(500, 10, "D0120", 5500);
    EXPECT_EQ(find(10, "D0120").rateID, ownPlan);
    EXPECT_EQ(find(10, "D0120").price.raw(), 550000);

    EXPECT_EQ(find(12, "D0120").rateID, 0) << "another payer's rates never apply";
    EXPECT_EQ(lookUp(conn(), 0, 0, "D0120", {}, QDate(2026, 11, 2), 2).rateID, 0)
        << "nor any rate without a plan";
    EXPECT_TRUE(find(12, "D0120").price.isZero());
}

TEST_F(RateLookUp, ModifiersDatesAndRevenueCodes)
{
    const qint32 withMods = addRate(500, 10, "D2740", 9000, {"AB", "CD"});
    const qint32 plain = addRate(500, 10, "D2740", 8000);
    const qint32 dated = addRate(500, 10, "D1110", 3000, {}, "2026-01-01", "2026-06-30");
    addRate(500, 10, "D1110", 9900, {}, "1900-01-01", "2039-12-31", "R1");

    EXPECT_EQ(find(10, "D2740", {"AB", "CD"}).rateID, withMods);
    EXPECT_EQ(find(10, "D2740", {"ab", "cd", "", ""}).rateID, withMods);
    EXPECT_EQ(find(10, "D2740").rateID, plain);
    EXPECT_EQ(find(10, "D2740", {"AB"}).rateID, 0);

    EXPECT_EQ(find(10, "D1110", {}, QDate(2026, 3, 1)).rateID, dated);
    EXPECT_EQ(find(10, "D1110", {}, QDate(2026, 6, 30)).rateID, dated) << "both ends included";
    EXPECT_EQ(find(10, "D1110", {}, QDate(2026, 7, 1)).rateID, 0) << "a revenue code never";
    // No service date prices as of 1900-01-01.
    EXPECT_EQ(find(10, "D1110", {}, QDate()).rateID, 0);
    EXPECT_EQ(find(10, "D2740", {}, QDate()).rateID, plain);
}

TEST_F(RateLookUp, PriceIsRoundedToTheConfiguredDecimals)
{
    conn().execute("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, PriceLocal) VALUES "
                   "(500, 10, 'D0120', 123456)"); // 12.3456
    context.settings.numOfDecimal = 2;
    EXPECT_EQ(find(10, "D0120").price.raw(), 123500);
    context.settings.numOfDecimal = 3;
    EXPECT_EQ(find(10, "D0120").price.raw(), 123460);
}

TEST_F(RateLookUp, RowWithoutPriceIsAnErrorAndNoPrice)
{
    conn().execute("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, PriceLocal) VALUES "
                   "(500, 10, 'D0120', NULL)");
    EXPECT_THROW(find(10, "D0120"), MvError);
    const auto r =
        mProcedureRates::LookUpProcedureRate(conn(), 500, 10, "D0120", {}, QDate(2026, 1, 1), 2);
    EXPECT_EQ(r.rateID, 0);
    EXPECT_TRUE(r.price.isZero());
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("ERROR: "));
}

class RateLearning : public LinesTest
{
protected:
    void line(int lineId, const QString& code, double quantity, QVariant rate, QVariant rateId,
              const QString& mod1 = "", qint64 chargesCents = 0)
    {
        conn().execute("INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, "
                       "ProcedureModifier1, Quantity, Rate, Charges, RateID) VALUES (?, ?, ?, ?, "
                       "?, ?, ?, ?)",
                       {claimId, lineId, code, QString(mod1 + ""), quantity, rate,
                        chargesCents * 100, rateId});
    }
    QVariant price(qint32 rateId)
    {
        return conn().scalar("SELECT PriceLocal FROM ProcedureRates WHERE RateID = ?", {rateId});
    }
    int rateCount() { return conn().scalar("SELECT COUNT(*) FROM ProcedureRates").toInt(); }
};

TEST_F(RateLearning, ConfirmedPricesNewRatesAndRateIdsEmptied)
{
    const qint32 stored = addRate(500, 10, "D2740", 5500);
    line(1, "D2740", 1, 600000, stored);     // the user kept 60 against 55
    line(2, "D0120", 1, 400000, QVariant()); // no stored rate: 40
    line(3, "D0120", 2, 450000, QVariant()); // and 45 for the same procedure
    line(4, "D1110", 0, 300000, QVariant()); // quantity 0 teaches nothing
    line(5, "D0120", 1, 700000, QVariant(), "AB");

    conn().beginTransaction();
    mProcedureRates::learnRates(conn(), claimId, 500);
    conn().commit();

    EXPECT_EQ(price(stored).toLongLong(), 600000);
    const db::Recordset learned =
        conn().query("SELECT * FROM ProcedureRates WHERE RateID <> ? ORDER BY Mod1", {stored});
    ASSERT_EQ(learned.recordCount(), 2);
    EXPECT_EQ(learned.textAt(0, "ProcCode"), "D0120");
    EXPECT_EQ(learned.textAt(0, "Mod1"), "");
    EXPECT_EQ(learned.at(0, "PriceLocal").toLongLong(), 450000);
    EXPECT_EQ(learned.at(0, "PayerID").toInt(), 500);
    EXPECT_EQ(learned.at(0, "PlanID").toInt(), 10);
    EXPECT_EQ(learned.textAt(0, "EffectiveDate"), "1900-01-01 00:00:00");
    EXPECT_EQ(learned.textAt(0, "ExpirationDate"), "2039-12-31 00:00:00");
    EXPECT_EQ(learned.textAt(1, "Mod1"), "AB");
    EXPECT_EQ(learned.at(1, "PriceLocal").toLongLong(), 700000);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM ClaimsDetails WHERE RateID IS NOT NULL").toInt(),
              0);

    // Saving again finds the open-ended rows and adds none.
    conn().beginTransaction();
    mProcedureRates::learnRates(conn(), claimId, 500);
    conn().commit();
    EXPECT_EQ(rateCount(), 3);
}

TEST_F(RateLearning, WithoutRatesTheUnitChargeIsLearned)
{
    line(1, "D0120", 4, QVariant(), QVariant(), "", 10000); // charges 100 for 4
    conn().beginTransaction();
    mProcedureRates::learnRates(conn(), claimId, 500);
    conn().commit();
    EXPECT_EQ(conn().scalar("SELECT PriceLocal FROM ProcedureRates").toLongLong(), 250000);
}

TEST_F(RateLearning, BlankAndEmptyModifiersAreOneRate)
{
    addRate(500, 10, "D0120", 5000, {" "});
    line(1, "D0120", 1, 600000, QVariant());
    conn().beginTransaction();
    mProcedureRates::learnRates(conn(), claimId, 500);
    conn().commit();
    EXPECT_EQ(rateCount(), 1);
}

TEST_F(RateLearning, AFailureUndoesOnlyTheLearning)
{
    const qint32 stored = addRate(500, 10, "D2740", 5500);
    line(1, "D2740", 1, 600000, stored);
    line(2, "D0120", 1, 400000, QVariant());
    conn().execute("CREATE TRIGGER NoNewRates BEFORE INSERT ON ProcedureRates BEGIN SELECT "
                   "RAISE(ABORT, 'refused'); END");

    conn().beginTransaction();
    conn().execute("UPDATE Claims SET Remarks = 'SAVED' WHERE ClaimID = ?", {claimId});
    EXPECT_FALSE(mProcedureRates::LearnProcedureRates(conn(), claimId, 500));
    conn().commit();

    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("ERROR: "));
    EXPECT_EQ(conn().scalar("SELECT Remarks FROM Claims WHERE ClaimID = ?", {claimId}).toString(),
              "SAVED");
    EXPECT_EQ(price(stored).toLongLong(), 550000) << "the price update was taken back";
    EXPECT_EQ(conn().scalar("SELECT RateID FROM ClaimsDetails WHERE LineID = 1").toInt(), stored)
        << "so the next save tries again";
}
