#include "app/masterdata/rates/RateStore.h"
#include "app/masterdata/rates/RatesFromUsage.h"
#include "app/masterdata/rates/tests/RatesFixture.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

using namespace rates;

namespace {

RateRow goodRow(qint64 plan)
{
    RateRow r;
    r.payerId = 10;
    r.planId = plan;
    r.procCode = "D0120";
    r.unitRate = qlonglong(455000);
    r.effectiveDate = QDate(1900, 1, 1);
    r.expirationDate = QDate(2039, 12, 31);
    r.priceQlv = qlonglong(0);
    return r;
}

QStringList names(const std::vector<ListItem>& items)
{
    QStringList out;
    for (const ListItem& i : items)
        out << QString::number(i.id) + ":" + i.name;
    return out;
}

} // namespace

TEST_F(RatesTest, RowCheckStopsAtTheFirstFailureInColumnOrder)
{
    struct Case
    {
        std::function<void(RateRow&)> change;
        const char* message;
        int column;
    } cases[] = {
        {[](RateRow& r) { r.payerId = QVariant(); }, "Please select a Payer for this rate.",
         kPayer},
        {[](RateRow& r) { r.planId = QVariant(); }, "Please select a Plan for this rate.", kPlan},
        {[](RateRow& r) { r.planId = 0; }, "", -1}, // all plans of the payer
        {[](RateRow& r) { r.procCode = "  "; }, "Please type an ADA Code", kProcCode},
        {[](RateRow& r) { r.procCode = "D9999"; }, "Please type a valid ADA Code.", kProcCode},
        {[](RateRow& r) { r.procCode = "d01'20"; }, "", -1},
        {[](RateRow& r) {
             r.mods[0] = "AB";
             r.mods[2] = "CD";
         },
         "Procedure Modifier Code #2 must be filled before using Procedure Modifier Code#3.",
         kMod3},
        {[](RateRow& r) {
             r.mods[0] = "AB";
             r.mods[1] = "A";
         },
         "Invalid Length for Procedure Modifier Code#2", kMod2},
        {[](RateRow& r) { r.mods[0] = "ZZ"; }, "Please type a valid Procedure Modifier Code#1",
         kMod1},
        {[](RateRow& r) { r.mods[0] = "ab"; }, "", -1},
        {[](RateRow& r) { r.unitRate = QVariant(); },
         "Please type the Rate amount for this procedure.", kUnitRate},
        {[](RateRow& r) { r.unitRate = "12x"; },
         "Please type a a valid Rate amount for this procedure.", kUnitRate},
        {[](RateRow& r) { r.unitRate = qlonglong(-10000); }, "", -1}, // a negative rate
        {[](RateRow& r) { r.effectiveDate = "13/45/2020"; },
         "Please type or select a valid Effective Date.", kEffectiveDate},
        {[](RateRow& r) { r.expirationDate = QVariant(); },
         "Please type or select a valid Expiration Date.", kExpirationDate},
        {[](RateRow& r) { r.effectiveDate = QDate(2030, 1, 1); }, "", -1}, // after expiration
    };
    int i = 0;
    for (const Case& c : cases) {
        RateRow r = goodRow(ppo);
        c.change(r);
        int column = -2;
        EXPECT_EQ(ValidateRateRow(*context.connection, r, &column).toStdString(), c.message) << i;
        EXPECT_EQ(column, c.column) << i;
        ++i;
    }
}

TEST_F(RatesTest, CheckedRowIsStoredAsTheLookUpReadsIt)
{
    RateRow r = goodRow(ppo);
    r.procCode = "d01'20";
    r.mods[0] = "ab";
    r.mods[1] = " ";
    r.priceQlv = QVariant();
    ASSERT_EQ(ValidateRateRow(*context.connection, r), "");
    saveRate(*context.connection, r);
    EXPECT_GT(r.rateId.toInt(), 0);
    EXPECT_EQ(scalar("SELECT ProcCode || '|' || RevCode || '|' || Mod1 || '|' || Mod2 || '|' || "
                     "PriceQlv || '|' || PriceLocal || '|' || EffectiveDate || '|' || "
                     "ExpirationDate FROM ProcedureRates")
                  .toString(),
              "D0120||AB||0|455000|1900-01-01 00:00:00|2039-12-31 00:00:00");

    // The same key again is refused by the database and recognised as a duplicate rate.
    RateRow again = goodRow(ppo);
    again.mods[0] = "AB";
    ASSERT_EQ(ValidateRateRow(*context.connection, again), "");
    try {
        saveRate(*context.connection, again);
        FAIL() << "stored twice";
    } catch (const MvError& e) {
        EXPECT_EQ(rateWriteMessage(e.description()), "Rate already exists in database.");
    }
    EXPECT_EQ(rateWriteMessage("disk I/O error"), "disk I/O error");
}

TEST_F(RatesTest, PlanListHoldsThePayersPlansAfterTheAllPlansRow)
{
    const QString all = "0:<ALL PLANS FOR THIS PAYER>";
    EXPECT_EQ(names(planList(*context.connection, 10)),
              QStringList({all, QString::number(ppo) + ":PPO", QString::number(hmo) + ":HMO"}));
    EXPECT_EQ(names(planList(*context.connection, 20)),
              QStringList({all, QString::number(basic) + ":BASIC"}));
    EXPECT_EQ(names(planList(*context.connection, -5)), QStringList({all}));
    EXPECT_EQ(planList(*context.connection, 0).size(), 4u);
    exec("DELETE FROM PayerInfo");
    EXPECT_TRUE(planList(*context.connection, 10).empty());

    exec("UPDATE Entities SET Active = 0 WHERE EntityID = 20");
    EXPECT_EQ(names(payerList(*context.connection)),
              QStringList({"10:ACME DENTAL", "-5:PAPER PAYER"}));
}

TEST_F(RatesTest, UsageRebuildTakesTheNewestClaimsHighestUnitPrice)
{
    addRate(10, 0, "D0120", 9900);    // all plans: gone afterwards
    addRate(20, basic, "D2140", 100); // replaced by usage
    addClaim(7, ppo);
    addLine(7, 1, "D0120", 5000, 1);
    addClaim(9, ppo);
    addLine(9, 1, "D0120", 4000, 1);
    addLine(9, 2, "d0120 ", 4500, 1); // grouped with the line above
    addLine(9, 3, "D0120", 3000, 1, {"ab"});
    addClaim(11, ppo);
    addLine(11, 1, "D0120", 9999, 0); // no quantity: takes no part
    addClaim(12, hmo);
    addLine(12, 1, "D0120", 10000, 4); // 25.00 a unit, the same code on the second plan
    addClaim(13, basic);
    addLine(13, 1, "D2140", 10000, 3); // 33.3333...
    addLine(13, 2, "D1110", 200, 0.3); // 6.6666... rounds up
    addClaim(14, 999);                 // a plan that no longer exists
    addLine(14, 1, "D0120", 100, 1);

    EXPECT_EQ(BuildRatesFromUsage(*context.connection), 5);
    const QString p = QString::number(ppo), h = QString::number(hmo), b = QString::number(basic);
    EXPECT_EQ(rates(), QStringList({"10|" + p + "|D0120||450000", "10|" + p + "|D0120|AB|300000",
                                    "10|" + h + "|D0120||250000", "20|" + b + "|D1110||66667",
                                    "20|" + b + "|D2140||333333"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ProcedureRates WHERE RevCode = '' AND PriceQlv = 0 AND "
                     "EffectiveDate = '1900-01-01 00:00:00' AND ExpirationDate = '2039-12-31 "
                     "00:00:00'")
                  .toInt(),
              5);
}

TEST_F(RatesTest, UsageRebuildThatFailsKeepsTheOldRates)
{
    addRate(10, ppo, "D0120", 9900);
    addClaim(7, ppo);
    addLine(7, 1, "D1110", 5000, 1);
    exec("CREATE TRIGGER RefuseRates BEFORE INSERT ON ProcedureRates BEGIN SELECT RAISE(ABORT, "
         "'disk full'); END");
    EXPECT_THROW(BuildRatesFromUsage(*context.connection), MvError);
    EXPECT_EQ(rates(), QStringList({"10|" + QString::number(ppo) + "|D0120||990000"}));
}

TEST_F(RatesTest, UsageRebuildWithoutUsageLeavesNoRate)
{
    addRate(10, ppo, "D0120", 9900);
    EXPECT_EQ(BuildRatesFromUsage(*context.connection), 0);
    EXPECT_TRUE(rates().isEmpty());
}
