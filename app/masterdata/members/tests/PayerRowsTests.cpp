/*
 * Checks how PayerRows accepts or refuses a grid row made of a payer and three texts. The fixture
 * gives it a callback that checks the payer, then the characters of the texts, and calls accept()
 * only when both pass. The test types rows with editCell, ends them with commitRow, and reads the
 * outcome from the message boxes and rowInvalid.
 */
#include "app/masterdata/members/PayerRows.h"
#include "app/masterdata/members/PayerTypeAhead.h"
#include "app/masterdata/members/tests/MembersFixture.h"

#include "platform/grid/DataGrid.h"

#include <memory>

using members::PayerRows;

namespace {

// A grid of a payer and three texts, checked as the member numbers and the plans are.
class PayerRowsTest : public MembersTest
{
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        addPayers();
        grid = std::make_unique<grid::DataGrid>();
        grid->setColumns({PayerRows::payerColumn(),
                          {.key = "A", .caption = "A"},
                          {.key = "B", .caption = "B"},
                          {.key = "C", .caption = "C"}});
        // The && stops at the first refusal, so a row without a payer gives one message and its
        // texts are not looked at. The cells are read when the callback runs, not when it is
        // built.
        rows = new PayerRows(context, grid.get(), 0, grid.get(), [this](grid::RowUpdate& u) {
            const auto text = [&](int c) { return grid->value(u.row, c).toString(); };
            if (rows->checkPayer(u) &&
                rows->checkAllowedChars(
                    u, {{text(1), 1, "Alpha"}, {text(2), 2, "Beta No"}, {text(3), 3, "Gamma"}}))
                rows->accept();
        });
        rows->typeAhead()->FilterPayerDropDown(QString());
    }
    void TearDown() override
    {
        // The grid goes first, while the context handed to its rows is still set up.
        grid.reset();
        MembersTest::TearDown();
    }

    std::unique_ptr<grid::DataGrid> grid;
    PayerRows* rows = nullptr;
};

} // namespace

TEST_F(PayerRowsTest, EachTextIsCheckedInItsOrderAndARefusalStandsUntilTheRowPasses)
{
    // The second row has faults in A and B but only Alpha is named; the third has faults in B and
    // C but only Beta No is named. Checking therefore ends at the first bad text, in column order.
    struct Case
    {
        const char* payer;
        const char* a;
        const char* b;
        const char* c;
        QString message;
    } cases[] = {
        {"", "A1", "", "", "Please select a valid Payer."},
        {"ACME DENTAL", "A#1", "B--1", "",
         "Invalid characters were found in Alpha. Refused: \"#\"."},
        {"ACME DENTAL", "A1", "B--1", "C#",
         "Invalid characters were found in Beta No. Refused: \"--\"."},
        {"ACME DENTAL", "A1", "", "C#", "Invalid characters were found in Gamma. Refused: \"#\"."},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        // The row count used as an index addresses the new row below the last one.
        const int row = grid->rowCount();
        if (*c.payer) {
            ASSERT_TRUE(grid->editCell(row, 0, QString(c.payer)));
        }
        ASSERT_TRUE(grid->editCell(row, 1, QString(c.a)));
        if (*c.b) {
            ASSERT_TRUE(grid->editCell(row, 2, QString(c.b)));
        }
        if (*c.c) {
            ASSERT_TRUE(grid->editCell(row, 3, QString(c.c)));
        }
        EXPECT_FALSE(rows->commitRow()) << c.message.toStdString();
        EXPECT_TRUE(rows->rowInvalid());
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        grid->cancelRowEdit();
        EXPECT_FALSE(rows->rowInvalid()) << "a row given up no longer stands in the way";
    }
    ASSERT_TRUE(grid->editCell(grid->rowCount(), 0, QString("BETA CARE")));
    // Typing the payer has made the new row count, so it is now found at rowCount() - 1.
    ASSERT_TRUE(grid->editCell(grid->rowCount() - 1, 1, QString("A1")));
    EXPECT_TRUE(rows->commitRow());
    EXPECT_FALSE(rows->rowInvalid());
}
