#include "app/claims/lines/tests/LinesFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/lines/ClaimLinesInstall.h"
#include "app/claims/lines/LineColumns.h"
#include "app/claims/lines/mProcedureRates.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"

using namespace claimlines;

class Pricing : public LinesTest
{
protected:
    grid::DataGrid* g() { return control<grid::DataGrid>(tab, "jsDetail"); }
    qint64 cell(int row, int column) { return g()->value(row, column).toLongLong(); }
    // What the claim save does with the lines.
    void save()
    {
        conn().beginTransaction();
        writeLines();
        const bool learned = mProcedureRates::LearnProcedureRates(conn(), claimId, 500);
        conn().commit();
        tab->linesSaved(learned);
    }
};

TEST_F(Pricing, StoredPriceFillsANewLine)
{
    const qint32 rate = addRate(500, 10, "D0120", 5500);
    type(-1, col::kProcedureCode, "D0120");
    EXPECT_TRUE(messages().isEmpty()) << "no question";
    EXPECT_EQ(g()->value(0, col::kQuantity).toInt(), 1);
    EXPECT_EQ(cell(0, col::kRate), 550000);
    EXPECT_EQ(cell(0, col::kCharges), 550000);
    EXPECT_EQ(cell(0, col::kRateID), rate);
    EXPECT_EQ(control<QLineEdit>(tab, "txtTotalCharge")->text(), "55.00")
        << "the total follows at once";
}

TEST_F(Pricing, DifferingTypedRateAsksAndNoKeepsItForThisLineOnly)
{
    const qint32 stored = addRate(500, 10, "D0120", 5500);
    enterLine("D0120", "55", "2");
    clearMessages();
    // While the question is open the line shows the typed fee with its own charge.
    std::vector<std::pair<qint64, qint64>> shownWhileAsked;
    boxes->onShow = [&](const msgbox::Recorder::Box&) {
        shownWhileAsked.emplace_back(cell(0, col::kRate), cell(0, col::kCharges));
    };
    boxes->answers = {msgbox::vbNo};
    type(0, col::kRate, "60");
    boxes->onShow = nullptr;
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              "The current price/rate for this procedure in the database is: $55.00\r\nDo you "
              "want to change it from: $55.00 to: $60.00 ?");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbYesNo | msgbox::vbInformation);
    EXPECT_EQ(boxes->boxes[0].title, kAppTitle);
    EXPECT_EQ(shownWhileAsked, (std::vector<std::pair<qint64, qint64>>{{600000, 1200000}}));
    EXPECT_EQ(cell(0, col::kRate), 600000);
    EXPECT_EQ(cell(0, col::kCharges), 1200000);
    EXPECT_EQ(control<QLineEdit>(tab, "txtTotalCharge")->text(), "120.00");

    // The save keeps the stored price and learns no other row from the line.
    ASSERT_TRUE(tab->CommitClaimLines());
    save();
    EXPECT_EQ(conn()
                  .scalar("SELECT PriceLocal FROM ProcedureRates WHERE RateID = ?", {stored})
                  .toLongLong(),
              550000);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM ProcedureRates").toInt(), 1);
    EXPECT_EQ(
        conn().scalar("SELECT Rate FROM ClaimsDetails WHERE ClaimID = ?", {claimId}).toLongLong(),
        600000);
}

TEST_F(Pricing, YesKeepsTheTypedRateAndTheSaveLearnsIt)
{
    const qint32 rate = addRate(500, 10, "D0120", 5500);
    enterLine("D0120", "55", "1");
    boxes->answers = {msgbox::vbYes};
    type(0, col::kRate, "60");
    EXPECT_EQ(cell(0, col::kRate), 600000);
    EXPECT_EQ(cell(0, col::kRateID), rate);
    ASSERT_TRUE(tab->CommitClaimLines());
    save();
    EXPECT_EQ(conn()
                  .scalar("SELECT PriceLocal FROM ProcedureRates WHERE RateID = ?", {rate})
                  .toLongLong(),
              600000);
    EXPECT_FALSE(g()->value(0, col::kRateID).isValid()) << "rate ids live until the save";
    EXPECT_FALSE(g()->hasPendingChanges());
}

TEST_F(Pricing, EqualTypedRateAsksNothing)
{
    const qint32 rate = addRate(500, 10, "D0120", 5500);
    enterLine("D0120", "55", "1");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(cell(0, col::kRateID), rate);
}

TEST_F(Pricing, AnotherPlanOfThePayerIsOffered)
{
    addRate(500, 11, "D0120", 4200);
    type(-1, col::kProcedureCode, "D0120");
    EXPECT_EQ(cell(0, col::kRate), 420000);
}

TEST_F(Pricing, WithoutStoredPriceTheTypedRateIsLearnedOnSave)
{
    enterLine("D2740", "80", "1");
    EXPECT_EQ(cell(0, col::kCharges), 800000);
    EXPECT_FALSE(g()->value(0, col::kRateID).isValid());
    ASSERT_TRUE(tab->CommitClaimLines());
    save();
    const db::Recordset rs = conn().query("SELECT * FROM ProcedureRates");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.at(0, "PlanID").toInt(), 10);
    EXPECT_EQ(rs.at(0, "PriceLocal").toLongLong(), 800000);

    // A later line with the same procedure on the same plan finds it.
    type(-1, col::kProcedureCode, "D2740");
    EXPECT_EQ(cell(1, col::kRate), 800000);
    EXPECT_EQ(cell(1, col::kRateID), rs.at(0, "RateID").toLongLong());
}

TEST_F(Pricing, QuantitiesAndRounding)
{
    struct Case
    {
        const char* quantity;
        const char* rate;
        double quantityAfter;
        qint64 charges;
    } cases[] = {
        {"0", "55", 1, 550000},        {"0.5", "55", 1, 550000}, {"2.5", "55", 2.5, 1375000},
        {"1.5", "33.33", 1.5, 500000}, // 49.995 rounds half away from zero
        {"3", "0.1", 3, 3000},
    };
    for (const auto& c : cases) {
        tab->LoadClaimLines();
        type(-1, col::kProcedureCode, "D1110");
        type(0, col::kRate, c.rate);
        type(0, col::kQuantity, c.quantity);
        EXPECT_DOUBLE_EQ(g()->value(0, col::kQuantity).toDouble(), c.quantityAfter) << c.quantity;
        EXPECT_EQ(cell(0, col::kCharges), c.charges) << c.quantity << " x " << c.rate;
    }
}

TEST_F(Pricing, ABadServiceDateStopsPricingWithTheErrorBox)
{
    addRate(500, 10, "D0120", 5500);
    type(-1, col::kServiceDate, "13/45/2026");
    clearMessages();
    type(0, col::kProcedureCode, "D0120");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("ERROR: "));
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbCritical);
    EXPECT_FALSE(g()->value(0, col::kRate).isValid());
}

TEST_F(Pricing, PredeterminationLinesPriceAsOf1900)
{
    addRate(500, 10, "D0120", 5500, {}, "2026-01-01", "2039-12-31");
    const qint32 open = addRate(500, 10, "D0120", 5000, {}, "1900-01-01", "2025-12-31");
    actualServices = false;
    type(-1, col::kProcedureCode, "D0120");
    EXPECT_EQ(cell(0, col::kRateID), open);
}

TEST_F(Pricing, InstalledServicesReachTheTab)
{
    install(context);
    const app::ClaimForm& views = context.claimForm;
    ASSERT_TRUE(views.claimDetailTab && views.loadClaimLines && views.commitClaimLines);
    // The slots reach the tab the part's factory made, as the main window hosts it.
    tab.reset(static_cast<frmTabClaimDetail*>(views.claimDetailTab(nullptr)));
    tab->resize(900, 600);
    EXPECT_EQ(context.serviceLines.grid(), control<grid::DataGrid>(tab, "jsDetail"));
    addLine(claimId, 1, "D0120", 2, 1250);
    views.loadClaimLines();
    EXPECT_EQ(control<QLineEdit>(tab, "txtTotalCharge")->text(), "25.00");
    // The other tabs reach the grid; the claim form the tab itself.
    EXPECT_EQ(context.serviceLines.grid(), g());
    tab->SetPermanentMissingTeeth("2,3");
    EXPECT_EQ(context.serviceLines.fieldControl("jsDetail"), g());
    EXPECT_EQ(tab->PermanentMissingTeeth(), "2,3");
    EXPECT_TRUE(context.serviceLines.hasLines());
    context.serviceLines.lock(true);
    EXPECT_FALSE(type(0, col::kProcedureCode, "D1110"));
    context.serviceLines.lock(false);
    EXPECT_TRUE(type(0, col::kProcedureCode, "D1110"));
    EXPECT_TRUE(views.commitClaimLines());
}
