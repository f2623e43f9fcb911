/*
 * Exercises the service line grid from typed cell to stored row. A typed value first passes a cell
 * check, which may mark the cell red; CommitClaimLines then checks the whole row and numbers it.
 * The fixture's writeLines collects the lines from the tab and stores them, and linesSaved tells
 * the tab that the save went through. Tests that store lines keep to that order: commit the row,
 * write inside a transaction, commit the transaction, then call linesSaved. Messages are read from
 * the fixture's recorded boxes, so tests clear them before the step they examine.
 */
#include "app/claims/lines/tests/LinesFixture.h"

#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/lines/LineColumns.h"
#include "app/claims/store/Claim.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

using namespace claimlines;

namespace {

// The message texts are compared whole, line breaks included, so a changed wording in the tab has
// to be changed here as well.
const QString kLimit = "HIPAA standard allows only 50 service lines per claim.\r\nPlease create a "
                       "new claim.";
const QString kNotExpected = "Service Date is NOT expected to be sent \r\nwhen sending a "
                             "Predetermination of Benefits.\r\n(Procedure Date of line 1)";

} // namespace

class LineChecks : public LinesTest
{
protected:
    grid::DataGrid* g() { return control<grid::DataGrid>(tab, "jsDetail"); }
};

// Types one value into a fresh line per case. A refused value still ends the edit with true: the
// cell is left and marked red, and one message is shown. A negative rate behaves differently and
// has its own test.
TEST_F(LineChecks, CellChecks)
{
    struct Case
    {
        int column;
        QString typed;
        bool actual;
        QString message; // "" when none
        bool red;
        QVariant stored; // invalid: not compared
    } cases[] = {
        {col::kServiceDate, "11/02/2026", true, "", false, QDate(2026, 11, 2)},
        {col::kServiceDate,
         "13/45/2026",
         true,
         "Please type or select a valid Service Date.\r\n(Procedure Date of line 1)",
         true,
         {}},
        {col::kServiceDate, "11/02/2026", false, kNotExpected, true, {}},
        {col::kToothNumber, QString(50, 'A'), true, "", false, {}},
        {col::kToothNumber,
         QString(51, 'A'),
         true,
         "Tooth Number(s) or Letters(s) too long.",
         true,
         {}},
        {col::kToothNumber, "ms", true, "", false, QString("MS")},
        {col::kProcedureCode, " d01'20 ", true, "", false, QString("D0120")},
        {col::kProcedureCode, "D9999", true, "Please type a valid Procedure Code.", true, {}},
        {col::kProcedureModifier1,
         "A",
         true,
         "Invalid Length for Procedure Modifier Code#1",
         true,
         {}},
        {col::kProcedureModifier1 + 1,
         "ZZ",
         true,
         "Please type a valid Procedure Modifier Code#2",
         true,
         {}},
        {col::kProcedureModifier1 + 2, "ab", true, "", false, QString("AB")},
        {col::kQuantity,
         "abc",
         true,
         "Please type a valid Quantity for this service line.",
         true,
         {}},
        {col::kQuantity,
         "-1",
         true,
         "Please type a valid Quantity for this service line.",
         true,
         {}},
        {col::kQuantity, "2.5", true, "", false, 2.5},
        {col::kRate,
         "abc",
         true,
         "Please type a valid Rate amount for this service line.",
         true,
         {}},
        {col::kRate, "12.5", true, "", false, qlonglong(125000)},
    };
    // The claim has no stored lines, so reloading empties the grid and row -1, the new line,
    // becomes row 0. Without the reload the checks on row 0 would look at the first case's line.
    for (const auto& c : cases) {
        tab->LoadClaimLines();
        clearMessages();
        // Set before typing because the date check depends on it: the same 11/02/2026 passes for
        // actual services and is refused for a predetermination.
        actualServices = c.actual;
        EXPECT_TRUE(type(-1, c.column, c.typed)) << c.typed.toStdString();
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.column << " " << c.typed.toStdString();
        EXPECT_EQ(g()->cellStyle(0, c.column), c.red ? "Red" : "") << c.typed.toStdString();
        // Cases without an expected value skip the comparison. Where there is one it is the
        // converted value: " d01'20 " loses its blanks and apostrophe and gains capitals, and a
        // rate of 12.5 is held as raw 125000.
        if (c.stored.isValid()) {
            EXPECT_EQ(g()->value(0, c.column), c.stored) << c.typed.toStdString();
        }
    }
}

// The second edit names row 0, the line the first edit created; -1 would start another line and
// leave the red cell as it was.
TEST_F(LineChecks, ACellThatPassesAgainLosesItsMark)
{
    type(-1, col::kProcedureCode, "D9999");
    EXPECT_EQ(g()->cellStyle(0, col::kProcedureCode), "Red");
    type(0, col::kProcedureCode, "D0120");
    EXPECT_EQ(g()->cellStyle(0, col::kProcedureCode), "");
}

// Unlike the other bad values, a negative rate makes the edit itself fail. The cell keeps the old
// rate of 50, raw 500000, and the charges of 50 x 1 are not recomputed.
TEST_F(LineChecks, NegativeRateIsRefused)
{
    const int row = enterLine("D0120", "50", "1");
    clearMessages();
    EXPECT_FALSE(type(row, col::kRate, "-5"));
    EXPECT_EQ(messages(), QStringList{"Please type a positive Rate amount for this service line."});
    EXPECT_EQ(g()->value(row, col::kRate).toLongLong(), 500000);
    EXPECT_EQ(g()->value(row, col::kCharges).toLongLong(), 500000);
}

// Each case starts from a valid line and replaces some cells; an invalid QVariant empties a cell.
// Cases with two faults fix the order of the checks, since one message is expected: a missing code
// is reported before a gap in the areas or a missing rate, and a missing rate before a missing
// quantity.
TEST_F(LineChecks, RowChecks)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, QVariant>> cells;
        bool actual;
        QString message; // "" passes
    } cases[] = {
        {"valid", {}, true, ""},
        {"quantity 0 passes", {{col::kQuantity, 0}}, true, ""},
        {"no date",
         {{col::kServiceDate, QVariant()}},
         true,
         "Please type or select a valid Service Date.\r\n(Procedure Date of line 1)"},
        {"date on a predetermination", {}, false, kNotExpected},
        {"predetermination without date", {{col::kServiceDate, QVariant()}}, false, ""},
        {"long tooth",
         {{col::kToothNumber, QString(51, '1')}},
         true,
         "Tooth Number(s) or Letters(s) too long."},
        {"no code",
         {{col::kProcedureCode, QVariant()},
          {col::kOralCavityArea1 + 2, "01"},
          {col::kRate, QVariant()}},
         true,
         "Please type a Procedure Code"},
        {"unknown code",
         {{col::kProcedureCode, "D9999"}},
         true,
         "Please type a valid Procedure Code."},
        {"code with apostrophe", {{col::kProcedureCode, "D01'20"}}, true, ""},
        {"area gap",
         {{col::kOralCavityArea1 + 2, "01"}},
         true,
         "Area of Oral Cavity #2 must be filled before using Area of Oral Cavity #3."},
        {"surface without tooth",
         {{col::kToothSurface1, "M"}},
         true,
         "Tooth Number or Letter must be selected before using Tooth Surface #1."},
        {"surface gap",
         {{col::kToothNumber, "3"}, {col::kToothSurface1 + 1, "O"}},
         true,
         "Tooth Surface #1 must be filled before using Tooth Surface #2."},
        {"modifier gap",
         {{col::kProcedureModifier1 + 1, "AB"}},
         true,
         "Procedure Modifier Code #1 must be filled before using Procedure Modifier Code#2."},
        {"short modifier",
         {{col::kProcedureModifier1, "A"}},
         true,
         "Invalid Length for Procedure Modifier Code#1"},
        {"unknown modifier",
         {{col::kProcedureModifier1, "ZZ"}},
         true,
         "Please type a valid Procedure Modifier Code#1"},
        {"rate before quantity",
         {{col::kRate, QVariant()}, {col::kQuantity, QVariant()}},
         true,
         "Please type the Rate amount for this service line."},
        {"rate not a number",
         {{col::kRate, "abc"}},
         true,
         "Please type a a valid Rate amount for this service line."},
        {"negative rate",
         {{col::kRate, qlonglong(-50000)}},
         true,
         "Please type a positive Rate amount for this service line."},
        {"no quantity",
         {{col::kQuantity, QVariant()}},
         true,
         "Please type the Quantity for this service line."},
        {"negative quantity",
         {{col::kQuantity, -1}},
         true,
         "Please type a valid Quantity for this service line."},
    };
    for (const auto& c : cases) {
        tab->LoadClaimLines();
        // The line is built as actual services so that its date is accepted; the case's own
        // setting follows just before the commit. The refusal of a date on a predetermination is
        // thus tested in the row check.
        actualServices = true;
        type(-1, col::kServiceDate, "11/02/2026");
        // The cells are set directly instead of typed, which leaves values such as "abc" or a
        // one-letter modifier in place for the row check to find.
        g()->setValue(0, col::kProcedureCode, "D0120");
        g()->setValue(0, col::kRate, qlonglong(500000));
        g()->setValue(0, col::kQuantity, 1);
        for (const auto& [column, value] : c.cells)
            g()->setValue(0, column, value);
        actualServices = c.actual;
        // Drops whatever was shown while the line was built, so the comparison below covers the
        // commit alone.
        clearMessages();
        const bool passed = tab->CommitClaimLines();
        EXPECT_EQ(passed, c.message.isEmpty()) << c.what;
        // The flag has to follow the result both ways: set when the row is refused, and cleared
        // again when a later row passes.
        EXPECT_EQ(tab->blnCancelGridUpdate, !c.message.isEmpty()) << c.what;
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.what;
    }
    EXPECT_EQ(g()->value(0, col::kProcedureCode).toString(), "D0120") << "apostrophe removed";
}

// The limit concerns starting a line, not editing one: with 50 lines stored, typing in the new
// line is refused and adds no row, while the last line, at index 49, can still be changed and
// committed.
TEST_F(LineChecks, FiftyLinesAtMost)
{
    for (int i = 1; i <= 50; ++i)
        addLine(claimId, i, "D0120", 1, 5000);
    tab->LoadClaimLines();
    ASSERT_EQ(g()->rowCount(), 50);

    EXPECT_FALSE(type(-1, col::kProcedureCode, "D0120"));
    EXPECT_EQ(messages(), QStringList{kLimit});
    EXPECT_EQ(g()->rowCount(), 50);

    clearMessages();
    EXPECT_TRUE(type(49, col::kProcedureCode, "D1110"));
    EXPECT_TRUE(tab->CommitClaimLines());
    EXPECT_TRUE(messages().isEmpty());
}

// Deleting the second of three lines moves D2740 from number 3 to 2 at once, before anything is
// saved. The next new line then gets 3, so the stored numbers run 1, 2, 3 in grid order.
TEST_F(LineChecks, LinesAreNumberedWithoutGaps)
{
    enterLine("D0120");
    ASSERT_TRUE(tab->CommitClaimLines());
    EXPECT_EQ(g()->value(0, col::kClaimID).toInt(), claimId);
    EXPECT_EQ(g()->value(0, col::kLineID).toInt(), 1);
    enterLine("D1110");
    ASSERT_TRUE(tab->CommitClaimLines());
    enterLine("D2740");
    ASSERT_TRUE(tab->CommitClaimLines());

    ASSERT_TRUE(g()->setCurrentCell(1, col::kProcedureCode));
    ASSERT_TRUE(g()->deleteCurrentRow());
    EXPECT_EQ(g()->value(0, col::kLineID).toInt(), 1);
    EXPECT_EQ(g()->value(1, col::kLineID).toInt(), 2);
    const int row = enterLine("D1110");
    ASSERT_TRUE(tab->CommitClaimLines());
    EXPECT_EQ(g()->value(row, col::kLineID).toInt(), 3);

    conn().beginTransaction();
    writeLines();
    conn().commit();
    // Comes after the database commit, because it clears the pending changes; calling it earlier
    // would lose track of them if the commit failed.
    tab->linesSaved(false);
    EXPECT_FALSE(g()->hasPendingChanges());
    const db::Recordset rs = conn().query(
        "SELECT LineID, ProcedureCode FROM ClaimsDetails WHERE ClaimID = ? ORDER BY LineID",
        {claimId});
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.textAt(0, "ProcedureCode"), "D0120");
    EXPECT_EQ(rs.textAt(1, "ProcedureCode"), "D2740");
    EXPECT_EQ(rs.textAt(2, "ProcedureCode"), "D1110");
    EXPECT_EQ(rs.at(2, "LineID").toInt(), 3);
}

TEST_F(LineChecks, StoredLinesCloseTheGapOfADeletedLine)
{
    addLine(claimId, 1, "D0120", 1, 1000);
    addLine(claimId, 2, "D1110", 1, 2000);
    addLine(claimId, 3, "D2740", 1, 3000);
    const qint32 other = addClaim(10);
    addLine(other, 1, "D0120", 1, 1000);
    tab->LoadClaimLines();
    EXPECT_EQ(control<QLineEdit>(tab, "txtTotalCharge")->text(), "60.00");

    ASSERT_TRUE(g()->setCurrentCell(1, col::kProcedureCode));
    ASSERT_TRUE(g()->deleteCurrentRow());
    EXPECT_EQ(control<QLineEdit>(tab, "txtTotalCharge")->text(), "40.00");
    conn().beginTransaction();
    writeLines();
    conn().commit();
    tab->linesSaved(false);

    tab->LoadClaimLines();
    ASSERT_EQ(g()->rowCount(), 2);
    EXPECT_EQ(g()->value(1, col::kLineID).toInt(), 2);
    EXPECT_EQ(g()->value(1, col::kProcedureCode).toString(), "D2740");
    EXPECT_EQ(g()->value(1, col::kServiceDate).toDate(), QDate(2026, 11, 2));
    EXPECT_EQ(
        conn().scalar("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = ?", {other}).toInt(), 1);
}

// Shows a claim built in memory, without a database row for its line, and collects it again. The
// line has to come back equal, with the charges of 2 x 15.00 = 30.00 and the rate id it was given.
TEST_F(LineChecks, TheClaimsLinesAreShownAndCollected)
{
    claimstore::Claim shown;
    shown.claimId = claimId;
    claimstore::ServiceLine line;
    line.claimId = claimId;
    line.lineId = 1;
    line.serviceDate = QDate(2026, 11, 2);
    line.procedureCode = "D2740";
    line.toothNumber = "3";
    line.quantity = 2;
    line.rate = db::Money::fromCents(1500);
    line.charges = db::Money::fromCents(3000);
    line.rateId = 4;
    shown.lines = claimstore::ServiceLines{line};
    tab->show(shown);
    ASSERT_EQ(g()->rowCount(), 1);
    EXPECT_EQ(g()->value(0, col::kProcedureCode).toString(), "D2740");
    EXPECT_EQ(g()->value(0, col::kServiceDate).toDate(), QDate(2026, 11, 2));
    // An empty area is null in the grid, not a blank text.
    EXPECT_TRUE(g()->value(0, col::kOralCavityArea1).isNull());
    EXPECT_EQ(control<QLineEdit>(tab, "txtTotalCharge")->text(), "30.00");

    // What the tab shows comes back as it was; a new line follows, numbered after it.
    claimstore::Claim back;
    back.claimId = claimId;
    tab->collect(back);
    ASSERT_TRUE(back.lines);
    ASSERT_EQ(back.lines->size(), 1u);
    EXPECT_EQ((*back.lines)[0], line);
    enterLine("D0120");
    ASSERT_TRUE(tab->CommitClaimLines());
    // Collecting into the same claim again replaces its lines: the result is two, not the first
    // one plus two.
    tab->collect(back);
    ASSERT_EQ(back.lines->size(), 2u);
    EXPECT_EQ((*back.lines)[1].lineId, 2);
    EXPECT_EQ((*back.lines)[1].procedureCode, "D0120");
    EXPECT_EQ(back.entered.lines, 2);
}

// The trigger makes the insert fail, so writeLines throws and the caller rolls back. As linesSaved
// is not called, the edits stay pending and can be saved later.
TEST_F(LineChecks, AFailedWriteKeepsTheChangesPending)
{
    enterLine("D0120");
    ASSERT_TRUE(tab->CommitClaimLines());
    conn().execute("CREATE TRIGGER NoLines BEFORE INSERT ON ClaimsDetails BEGIN SELECT "
                   "RAISE(ABORT, 'refused'); END");
    conn().beginTransaction();
    EXPECT_THROW(writeLines(), MvError);
    conn().rollback();
    EXPECT_TRUE(g()->hasPendingChanges());
}

TEST_F(LineChecks, CodeLookUpOnF5)
{
    QStringList asked;
    QString answer = "D2740";
    // The callback holds references to locals of this test. TearDown resets it, since it would
    // otherwise outlive them.
    context.masterData.procCodesLookUp = [&](const QString& code, const QString& type) {
        asked << code + "|" + type;
        return answer;
    };
    const int row = enterLine("D0120");
    ASSERT_TRUE(g()->setCurrentCell(row, col::kProcedureCode));
    tab->jsDetail_KeyDown(Qt::Key_F5);
    // The picker receives the cell's present code and a type, P for the procedure code and M for a
    // modifier. The empty modifier cell therefore asks with "|M".
    EXPECT_EQ(asked, QStringList{"D0120|P"});
    EXPECT_EQ(g()->value(row, col::kProcedureCode).toString(), "D2740");

    answer = "ab"; // the picker answers in upper case; a typed one is made so anyway
    g()->setCurrentColumn(col::kProcedureModifier1);
    tab->jsDetail_KeyDown(Qt::Key_F5);
    EXPECT_EQ(asked.last(), "|M");
    EXPECT_EQ(g()->value(row, col::kProcedureModifier1).toString(), "AB");

    answer = "AB"; // cancelled: the picker hands back what it got
    tab->jsDetail_KeyDown(Qt::Key_F5);
    EXPECT_EQ(g()->value(row, col::kProcedureModifier1).toString(), "AB");

    const auto before = asked.size();
    g()->setCurrentColumn(col::kToothNumber);
    tab->jsDetail_KeyDown(Qt::Key_F5);
    g()->setCurrentColumn(col::kProcedureCode);
    // The current cell is the procedure code, which did open the picker earlier, so the read-only
    // flag alone has to stop it here.
    context.claim.blnClaimReadOnly = true;
    tab->jsDetail_KeyDown(Qt::Key_F5);
    EXPECT_EQ(asked.size(), before) << "nothing in the tooth cell or on a read-only claim";
}

// SetUp fills the grid while blnLoading is set; this edit comes after that scope has ended and
// counts as the user's.
TEST_F(LineChecks, GridEditsMarkTheClaimChanged)
{
    enterLine("D0120");
    EXPECT_TRUE(context.claim.blnClaimChanged);
}

// Positions are checked as well as the count: 51 sits at index 52, so an entry's index can't be
// worked out from its number. Adding or moving an entry changes these expectations.
TEST_F(LineChecks, ToothListHasTheFixedEntries)
{
    const auto& list = g()->model()->column(col::kToothNumber).valueList;
    ASSERT_EQ(list.size(), 104);
    EXPECT_EQ(list.first().value.toString(), "1");
    EXPECT_EQ(list.at(52).value.toString(), "51");
    EXPECT_EQ(list.last().value.toString(), "TS");
    EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                            [](const grid::ValueItem& i) { return i.value == "MS"; }));
}

// The lower-case code and first modifier are inserted directly into the table, past the tab's
// checks. Only the quantity and second modifier are typed, yet all three codes have to be stored
// in capitals.
TEST_F(LineChecks, CodesAreStoredInCapitals)
{
    conn().execute("INSERT INTO ClaimsDetails (ClaimID, LineID, ServiceDate, ProcedureCode, "
                   "ProcedureModifier1, Quantity, Rate, Charges) VALUES (?, 1, '2026-11-02 "
                   "00:00:00', 'd0120', 'ab', 1, 10000, 10000)",
                   {claimId});
    tab->LoadClaimLines();
    type(0, col::kQuantity, "2");
    type(0, col::kProcedureModifier1 + 1, "cd");
    ASSERT_TRUE(tab->CommitClaimLines());
    conn().beginTransaction();
    writeLines();
    conn().commit();
    const db::Recordset rs = conn().query("SELECT ProcedureCode, ProcedureModifier1, "
                                          "ProcedureModifier2 FROM ClaimsDetails WHERE ClaimID = ?",
                                          {claimId});
    ASSERT_EQ(rs.recordCount(), 1);
    // Compared as stored: the column itself ignores case.
    EXPECT_EQ(rs.rows()[0][0].toString(), "D0120");
    EXPECT_EQ(rs.rows()[0][1].toString(), "AB");
    EXPECT_EQ(rs.rows()[0][2].toString(), "CD");
}

// The key goes to the grid's inner view, as a real key press would. The tab has to be shown,
// active and through its pending events first, or there may be no focus widget to examine.
TEST_F(LineChecks, TabLeavesTheServiceLinesForTheAmounts)
{
    addLine(claimId, 1, "D1110", 1, 8000);
    tab->LoadClaimLines();
    tab->show();
    QApplication::setActiveWindow(tab.get());
    QApplication::processEvents();
    ASSERT_GE(g()->rowCount(), 1);
    g()->setCurrentNewRow(0);
    g()->view()->setFocus();
    QKeyEvent tabKey(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(g()->view(), &tabKey); // the empty new line: the lines are done
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(g()->isAncestorOf(focus)) << focus->objectName().toStdString();
}
