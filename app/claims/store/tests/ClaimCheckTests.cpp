#include "app/claims/store/ClaimCheck.h"
#include "app/claims/store/ClaimStore.h"
#include "app/claims/store/tests/StoreFixture.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"

// The claim check and the store on the value alone, with no claim window.
class ClaimValueTest : public StoreTest
{
protected:
    // A claim that passes: plans, providers, members and one service line.
    claimstore::Claim complete()
    {
        claimstore::Claim c;
        c.claimId = addClaim(addBatch("B1", "O"), "CLM-1", "E");
        exec("INSERT INTO ClaimsDetails (ClaimID, LineID) VALUES (?, 1)", {c.claimId});
        c.claimNumber = "CLM-1";
        c.payerId = 10;
        c.billingProviderId = 1;
        c.renderingProviderId = 3;
        c.filingIndicator = "CI";
        c.facility = "11";
        c.insuredId = c.patientId = 1;
        c.insuredPatientRelation = "18";
        c.entered.amountPaid = c.entered.otherFee = "0";
        return c;
    }
};

TEST_F(ClaimValueTest, CheckNamesTheFailingFieldAndItsTab)
{
    struct Case
    {
        const char* name;
        std::function<void(claimstore::Claim&)> change;
        const char* field; // "" passes
        int tab;
    };
    const Case cases[] = {
        {"complete", nullptr, "", 0},
        {"noPlan", [](claimstore::Claim& c) { c.payerId = 0; }, "cmbPayers", 0},
        {"badReferralDate",
         [](claimstore::Claim& c) {
             c.referringProviderId = 6;
             c.referralNumber = "R1";
             c.entered.referralDate = "13/45/2024";
         },
         "txtReferralDate", 2},
        {"tertiaryWithoutSecondary", [](claimstore::Claim& c) { c.terciaryPayerId = 11; },
         "cmbSecondaryPayer", 3},
        {"negativeFee", [](claimstore::Claim& c) { c.entered.otherFee = "-2"; }, "txtOtherFee", 1},
        {"tooManyTeeth",
         [](claimstore::Claim& c) {
             QStringList all;
             for (int i = 4; i < 32; ++i)
                 all << QString::number(i);
             c.permanentMissingTeeth = all.join(',');
             c.primaryMissingTeeth = "0,1,2,3,4,5,6,7";
         },
         "chkPermanentMissingTeeth(4)", 1},
    };
    for (const Case& k : cases) {
        exec("DELETE FROM ClaimsDetails");
        exec("DELETE FROM Claims");
        exec("DELETE FROM ClaimBatches");
        claimstore::Claim c = complete();
        if (k.change)
            k.change(c);
        const auto problem = claimstore::checkClaim(*context.connection, c);
        if (QString::fromLatin1(k.field).isEmpty()) {
            EXPECT_FALSE(problem) << k.name << ": " << problem->message.toStdString();
            continue;
        }
        ASSERT_TRUE(problem) << k.name;
        EXPECT_EQ(problem->field, QString::fromLatin1(k.field)) << k.name;
        EXPECT_EQ(problem->tab, k.tab) << k.name;
    }
}

TEST_F(ClaimValueTest, CheckTrimsAndEmptiesWhatDoesNotApply)
{
    claimstore::Claim c = complete();
    c.claimNumber = "  CLM-1 ";
    c.otherFacilityName = "CLINIC";
    c.otherFacilityIDQualifier = "XX";
    c.entered.orthApplianceDatePlaced = "01/15/2025";
    c.orthApplianceDatePlaced = QDate(2025, 1, 15);
    c.entered.orthMonthRemaining = "12";
    c.orthMonthRemaining = 12;
    EXPECT_FALSE(claimstore::checkClaim(*context.connection, c));
    EXPECT_EQ(c.claimNumber, "CLM-1");
    EXPECT_EQ(c.otherFacilityName, "");
    EXPECT_EQ(c.otherFacilityIDQualifier, "");
    EXPECT_EQ(c.entered.orthApplianceDatePlaced, "");
    EXPECT_FALSE(c.orthApplianceDatePlaced.isValid());
    EXPECT_FALSE(c.orthMonthRemaining);
}

TEST_F(ClaimValueTest, StoreWritesAndReadsTheValue)
{
    claimstore::Claim c = complete();
    c.batchId = scalar("SELECT BatchID FROM Claims WHERE ClaimID = ?", {c.claimId}).toInt();
    c.remarks = "first visit";
    c.actualServices = false;
    c.referralDate = QDate(2024, 2, 29);
    c.orthMonthRemaining = 5;
    c.secondaryPayerId = 11;
    c.amountPaid = db::Money::fromCents(1250);
    c.permanentMissingTeeth = "0,15";
    c.status = "S";
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 30));
    const auto saved = claimstore::saveClaimRecord(*context.connection, c, {}, now);
    EXPECT_EQ(saved.outcome, claimstore::SaveOutcome::Saved);

    const auto back = claimstore::readClaim(*context.connection, c.claimId);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->remarks, "FIRST VISIT");
    EXPECT_FALSE(back->actualServices);
    EXPECT_EQ(back->referralDate, QDate(2024, 2, 29));
    EXPECT_EQ(back->orthMonthRemaining, 5.0);
    EXPECT_EQ(back->secondaryPayerId, 11);
    EXPECT_FALSE(back->terciaryPayerId.has_value() && *back->terciaryPayerId != 0);
    EXPECT_EQ(back->amountPaid, db::Money::fromCents(1250));
    EXPECT_EQ(back->permanentMissingTeeth, "0,15");
    EXPECT_EQ(back->statusDate, now);
    EXPECT_FALSE(claimstore::readClaim(*context.connection, c.claimId + 100));
}
