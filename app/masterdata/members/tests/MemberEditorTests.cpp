/*
 * Drives the member editor through its own widgets and checks three things after each action: the
 * message boxes recorded, the state of the window and the rows in the database. Tests mostly load
 * the shared editor without running it modally, fill it, click Ok and read the tables with SQL.
 * Answers to questions are queued before the action that asks, because the box is answered inside
 * that call. The number grid has its own check for each finished row, and a refused row holds back
 * the save of the whole member.
 */
#include "app/masterdata/members/MemberNumbersGrid.h"
#include "app/masterdata/members/MemberStore.h"
#include "app/masterdata/members/MembersInstall.h"
#include "app/masterdata/members/PayerTypeAhead.h"
#include "app/masterdata/members/frmAdminMembers.h"
#include "app/masterdata/members/frmMembers.h"
#include "app/masterdata/members/tests/MembersFixture.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace members;

namespace {

// Adds the payers and the typing helpers that the editor tests share. The editor is one shared
// instance, so two references taken in one test name the same window unless destroyShared() ran in
// between.
class MemberEditorTest : public MembersTest
{
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        addPayers();
    }
    void TearDown() override
    {
        // The windows were opened on this fixture's context, so they are destroyed before the base
        // class drops the connection.
        destroySharedWindows();
        MembersTest::TearDown();
    }

    // Loads the editor without showing it. Member 0 stands for a new member, and an insured id
    // beside it starts a new dependant of that insured. Both ids are set before load(), and both
    // on each call, so that nothing from an earlier load carries over.
    frmAdminMembers& editor(qint32 memberId = 0, qint32 insuredId = 0)
    {
        frmAdminMembers& ed = frmAdminMembers::shared(context);
        ed.MemberID = memberId;
        ed.InsuredID = insuredId;
        ed.load();
        return ed;
    }

    // A new insured that passes every check, with one number row typed into the grid.
    void fillValid(frmAdminMembers& ed)
    {
        ed.txtMemberLastName->setText("Lee");
        ed.txtMemberFirstName->setText("Ann");
        ed.txtMemberAddress1->setText("1 Main St");
        ed.txtMemberCity->setText("Austin");
        ed.txtMemberState->setText("TX");
        ed.txtMemberZipCode->setText("78701");
        ed.txtMemberBirthDate->setText("02/03/1980");
        ed.cmbMemberSex->setValue(QString("F"));
        typeRow(ed, "ACME DENTAL", "a1");
    }

    // Types into the row one past the last, which is the grid's new row: with no rows yet that is
    // index 0. The chain stops at the first refusal, so false means that a cell or the finished
    // row was not accepted.
    bool typeRow(frmAdminMembers& ed, const QString& payer, const QString& memberNo)
    {
        grid::DataGrid* g = ed.numbersGrid()->grid();
        const int row = g->rowCount();
        return g->editCell(row, kNoPayerID, payer) && g->editCell(row, kNoMemberNo, memberNo) &&
               ed.numbersGrid()->commitRow();
    }

    // Earlier boxes are dropped so that the answer comes from this click. An empty text means that
    // Ok raised no box at all.
    QString firstBoxAfterOk(frmAdminMembers& ed)
    {
        boxes->boxes.clear();
        ed.btnOk->click();
        return boxes->boxes.empty() ? QString() : boxes->boxes.front().text;
    }
};

} // namespace

TEST_F(MemberEditorTest, ChecksRunInScreenOrderAndStopAtTheFirst)
{
    using Mutation = std::function<void(frmAdminMembers&)>;
    // One change that breaks a valid form, and the message it must give. Several inputs sit right
    // at the edge of a rule: a city of 31 letters against a limit of 30, a well-formed date that
    // does not exist, "7870." with five characters but four digits, and "-12345678" with nine
    // characters but eight digits.
    struct Case
    {
        const char* what;
        Mutation change;
        QString message;
    } cases[] = {
        {"last name", [](auto& e) { e.txtMemberLastName->clear(); },
         "Field: Member Last Name, is required."},
        {"address", [](auto& e) { e.txtMemberAddress1->setText("  "); },
         "Field: Member Address 1, is required."},
        {"city length", [](auto& e) { e.txtMemberCity->setText(QString(31, 'A')); },
         "Field: Member City, maximun length exceed: 30"},
        {"state code", [](auto& e) { e.txtMemberState->setText("ZZ"); },
         "Please select a valid Member State."},
        {"zip letters", [](auto& e) { e.txtMemberZipCode->setText("78A01"); },
         "Field: Member Zip Code, invalid number."},
        {"zip length", [](auto& e) { e.txtMemberZipCode->setText("7870"); },
         "The member Zip Code field length must be 5 or 9 digits."},
        {"zip not digits", [](auto& e) { e.txtMemberZipCode->setText("7870."); },
         "The member Zip Code field length must be 5 or 9 digits."},
        {"birth date", [](auto& e) { e.txtMemberBirthDate->setText("2/30/1980"); },
         "Field: Member Birthdate, invalid date."},
        {"sex", [](auto& e) { e.cmbMemberSex->setValue(QString("")); },
         "Please select the member sex."},
        {"weight", [](auto& e) { e.txtWeight->setText("1x"); },
         "Field: Member Weight, invalid number."},
        {"ssn length", [](auto& e) { e.txtSSN->setText("12345"); },
         "The member Member Social Security Number field length must be 9 digits."},
        {"ssn not digits", [](auto& e) { e.txtSSN->setText("-12345678"); },
         "The member Member Social Security Number field length must be 9 digits."},
        {"entity type", [](auto& e) { e.cmbEntityType->setValue(QString("")); },
         "Please select the member entity type."},
        {"first name", [](auto& e) { e.txtMemberFirstName->clear(); },
         "Field: Member First Name, is required."},
        {"relation", [](auto& e) { e.cmbMemberInsuredRelation->setValue(QString("")); },
         "Please select the member relationship to the insured."},
        {"insured", [](auto& e) { e.cmbMemberInsuredRelation->setValue(QString("19")); },
         "Please select the insured for this member."},
        {"notes", [](auto& e) { e.txtNotes->setPlainText("two\nlines"); },
         "Field: Notes/Observations, invalid characters were found. Refused: a line break."},
        {"no numbers", [](auto& e) { e.numbersGrid()->grid()->model()->deleteRows({0}); },
         "Please specify at least a Member No. with one Payer."},
        {"unnumbered row", [](auto& e) { e.numbersGrid()->addPendingPayers({20}); },
         "Please specify the Member No. for each Payer."},
        // Two mistakes: the earlier field is the one reported.
        {"order",
         [](auto& e) {
             // The later field is spoiled first, so the expected message shows that the order of
             // the checks decides, not the order of the edits.
             e.txtSSN->setText("1");
             e.txtMemberCity->clear();
         },
         "Field: Member City, is required."},
    };
    for (const auto& c : cases) {
        // Each round starts from a form that would be saved, so the message can only stem from the
        // one change. The shared editor is destroyed at the end of the round to keep that change
        // out of the next.
        frmAdminMembers& ed = editor();
        fillValid(ed);
        c.change(ed);
        EXPECT_EQ(firstBoxAfterOk(ed), c.message) << c.what;
        // A refusal must come before anything is written, so the table is still empty after each
        // case.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members").toInt(), 0) << c.what;
        frmAdminMembers::destroyShared();
    }
}

TEST_F(MemberEditorTest, SaveReloadAndDeleteWithNumberRows)
{
    frmMembers::shared(context); // not open: the editor's writes into it do nothing
    frmAdminMembers& ed = editor();
    fillValid(ed);
    // The apostrophe has to reach the database as part of the value and come back in the stored
    // text.
    ed.txtMemberCity->setText("O'Fallon");
    ASSERT_TRUE(typeRow(ed, "BETA CARE", "b-2"));
    ed.btnOk->click();
    ASSERT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    // Closing ends the loaded state but keeps the shared object, so the reference is still good
    // here.
    EXPECT_FALSE(ed.isLoaded());
    // The pieces are id 1, O'FALLON, active 1, payer 10 from the first number row, the type null
    // and Y. Weight goes in by its type because an empty weight is stored as NULL, and one NULL in
    // a chain of || would turn the whole text into NULL.
    EXPECT_EQ(scalar("SELECT MemberID || City || Active || SubsIDPayerID || typeof(Weight) || "
                     "InfoReleaseCode FROM Members")
                  .toString(),
              "1O'FALLON110nullY");
    // The numbers typed as a1 and b-2 are stored in capitals, in the order in which they were
    // typed.
    EXPECT_EQ(scalar("SELECT group_concat(PayerID || ':' || MemberNo, ',') FROM (SELECT * FROM "
                     "MemberNoXPayers WHERE MemberID = 1 ORDER BY RecIndex)")
                  .toString(),
              "10:A1,20:B-2");

    // Reload: the stored member and its rows come back.
    frmAdminMembers& again = editor(1);
    EXPECT_EQ(again.txtMemberLastName->text(), "LEE");
    EXPECT_EQ(again.txtMemberBirthDate->text(), "02/03/1980");
    EXPECT_EQ(again.cmbMemberSex->ValueText(), "F");
    // fillValid() sets no relation, so 18 is what the editor itself gives a new insured.
    EXPECT_EQ(again.cmbMemberInsuredRelation->ValueText(), "18");
    EXPECT_TRUE(again.chkActive->isChecked());
    EXPECT_EQ(again.numbersGrid()->rowCount(), 2);

    // Changing a row and adding one: stored rows are updated, the new one adopted.
    grid::DataGrid* g = again.numbersGrid()->grid();
    ASSERT_TRUE(g->editCell(0, kNoGroupNo, "g1"));
    ASSERT_TRUE(again.numbersGrid()->commitRow());
    ASSERT_TRUE(typeRow(again, "PAPER PAYER", "p1"));
    boxes->boxes.clear();
    again.btnOk->click();
    ASSERT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers WHERE MemberID = 1").toInt(), 3);
    EXPECT_EQ(scalar("SELECT GroupNo FROM MemberNoXPayers WHERE PayerID = 10").toString(), "G1");
    // Each number row belongs to the member after the save; none may stay behind under member 0.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers WHERE MemberID = 0").toInt(), 0);

    // Delete through the Active box: no claims, answer No.
    frmAdminMembers& del = editor(1);
    boxes->boxes.clear();
    // Unticking Active asks at once, so the answer has to be waiting. Answering No only turns Ok
    // into Delete; the member is removed by the click on that button further down.
    boxes->answers = {msgbox::vbNo};
    del.chkActive->setChecked(false);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, "Deactivate or remove?");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbYesNoCancel | msgbox::vbQuestion);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("No claims were found for this member.\r\n\r\n"));
    EXPECT_EQ(del.btnOk->text(), "&Delete");
    del.btnOk->click();
    EXPECT_EQ(boxes->boxes.back().text, "Member Deleted Successfully.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members").toInt(), 0);
    // The three number rows go together with their member.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers").toInt(), 0);
}

// A weight may be typed with the decimal sign of the region or with a plain point. Under de_DE
// both "7,5" and "7.5" are stored as 7.5 and shown again as "7,5".
TEST_F(MemberEditorTest, WeightIsReadInTheRegionalAndThePlainForm)
{
    // Holds the default locale of the process, which other tests share. The loop uses EXPECT and
    // not ASSERT, so a failed comparison still reaches the line that restores it.
    const QLocale saved;
    struct Case
    {
        const char* locale;
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {"de_DE", "7,5", 7.5, "7,5"},
        {"de_DE", "7.5", 7.5, "7,5"},
        {"en_US", "7.5", 7.5, "7.5"},
        {"en_US", "150", 150, "150"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // The queries below read Members without a condition, so the member saved in this round
        // has to be the only one.
        exec("DELETE FROM Members");
        exec("DELETE FROM MemberNoXPayers");
        frmAdminMembers& ed = editor();
        fillValid(ed);
        ed.txtWeight->setText(c.typed);
        boxes->boxes.clear();
        ed.btnOk->click();
        EXPECT_EQ(boxTexts(), QStringList{"Member Saved Successfully."}) << c.typed;
        EXPECT_DOUBLE_EQ(scalar("SELECT Weight FROM Members").toDouble(), c.stored) << c.typed;
        // The id is looked up because the rounds before have already used some.
        frmAdminMembers& again = editor(scalar("SELECT MemberID FROM Members").toInt());
        EXPECT_EQ(again.txtWeight->text(), QString(c.shown)) << c.typed;
        again.close();
    }
    QLocale::setDefault(saved);
}

// 3/5/1975 is read with the month first and stored as 1975-03-05, and the dashes of the SSN are
// dropped before it is stored. Only the first ten characters of the date are compared, so a time
// part would not matter.
TEST_F(MemberEditorTest, DatesAndSsnAreReadAsTheUserWritesThem)
{
    frmAdminMembers& ed = editor();
    fillValid(ed);
    ed.txtMemberBirthDate->setText("3/5/1975");
    ed.txtSSN->setText("123-45-6789");
    ed.btnOk->click();
    EXPECT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    EXPECT_EQ(scalar("SELECT substr(BirthDate, 1, 10) || ' ' || SSN FROM Members").toString(),
              "1975-03-05 123456789");
}

TEST_F(MemberEditorTest, DeactivateOrRemoveAnswers)
{
    // Three members for three situations: 1 has a claim, 2 has no claim but is the insured of 3,
    // and 3 has neither claims nor dependents. Only 3 may be removed.
    addMember(1, "LEE", "ANN", 10, "A1");
    addMember(2, "ROE", "BOB", 10, "R1");
    addMember(3, "ROE", "KID", 10, "R2", 2);
    exec("INSERT INTO Claims (InsuredID, PatientID) VALUES (1, 1)");
    // Yes deactivates and leaves the box unticked. No asks for removal: member 3 gets the Delete
    // button, while members 1 and 2 are kept and the box is ticked again. Cancel ticks it again as
    // well.
    struct Case
    {
        int member;
        int answer;
        bool ticked;    // Active after the answer
        QString okText; // Ok caption after the answer
        const char* reason;
    } cases[] = {
        {1, msgbox::vbYes, false, "&Ok", "Number of claims found for this member: 1"},
        {1, msgbox::vbNo, true, "&Ok", "while some claims are associated to his/her."},
        {2, msgbox::vbNo, true, "&Ok", "while some dependents have him/her as their insured."},
        {3, msgbox::vbCancel, true, "&Ok", "No claims were found for this member."},
        {3, msgbox::vbNo, false, "&Delete", "No claims were found for this member."},
    };
    for (const auto& c : cases) {
        frmAdminMembers& ed = editor(c.member);
        boxes->boxes.clear();
        boxes->answers = {c.answer};
        ed.chkActive->setChecked(false);
        // One box carries both the question and the reason. A removal that is not possible raises
        // no second one.
        ASSERT_EQ(boxes->boxes.size(), 1u) << c.member;
        EXPECT_TRUE(boxes->boxes[0].text.contains(c.reason)) << boxes->boxes[0].text.toStdString();
        EXPECT_EQ(ed.chkActive->isChecked(), c.ticked) << c.member << " " << c.answer;
        EXPECT_EQ(ed.btnOk->text(), c.okText) << c.member << " " << c.answer;
        // No round clicks Ok, so the three members are unchanged in the database for the next case
        // and for the save after the loop.
        frmAdminMembers::destroyShared();
    }

    // Yes keeps the member, saved inactive.
    frmAdminMembers& ed = editor(1);
    boxes->answers = {msgbox::vbYes};
    ed.chkActive->setChecked(false);
    // Cleared after the question was answered, so that only the message of the save is compared.
    boxes->boxes.clear();
    ed.btnOk->click();
    EXPECT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    EXPECT_EQ(scalar("SELECT Active FROM Members WHERE MemberID = 1").toInt(), 0);
}

TEST_F(MemberEditorTest, NumberRowsAreCheckedAsTheyAreFinished)
{
    addMember(1, "LEE", "ANN", 10, "A1");
    frmAdminMembers& ed = editor(1);
    grid::DataGrid* g = ed.numbersGrid()->grid();
    // Member 1 already has a number for ACME DENTAL, which makes the last case a clash with a
    // stored row. An empty payer or group means that the cell is not touched at all, which differs
    // from typing blanks as the second case does.
    struct Case
    {
        const char* payer;
        const char* memberNo;
        const char* group;
        QString message;
    } cases[] = {
        {"", "X1", "", "Please select a valid Payer."},
        {"BETA CARE", "   ", "", "Please enter a valid Member No."},
        {"BETA CARE", "X#1", "", "Invalid characters were found in Member No. Refused: \"#\"."},
        {"BETA CARE", "X1", "G--1", "Invalid characters were found in Group No. Refused: \"--\"."},
        {"ACME DENTAL", "X1", "",
         "There is already a member number for that payer in the database."},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        // This is row 1 in each round: the stored row is row 0, and cancelRowEdit() at the end
        // takes the refused row away again.
        const int row = g->rowCount();
        if (*c.payer) {
            ASSERT_TRUE(g->editCell(row, kNoPayerID, QString(c.payer)));
        }
        ASSERT_TRUE(g->editCell(row, kNoMemberNo, QString(c.memberNo)));
        if (*c.group) {
            ASSERT_TRUE(g->editCell(row, kNoGroupNo, QString(c.group)));
        }
        EXPECT_FALSE(ed.numbersGrid()->commitRow()) << c.message.toStdString();
        EXPECT_TRUE(ed.numbersGrid()->rowInvalid());
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        g->cancelRowEdit();
    }
    // Two new rows for one payer: the second is refused too.
    ASSERT_TRUE(typeRow(ed, "BETA CARE", "b1"));
    EXPECT_FALSE(ed.numbersGrid()->rowInvalid());
    boxes->boxes.clear();
    // The first BETA CARE row is only in the grid so far, so the check for duplicates must look at
    // unsaved rows too, whatever the message says about the database.
    EXPECT_FALSE(typeRow(ed, "BETA CARE", "b2"));
    EXPECT_EQ(boxTexts(),
              QStringList{"There is already a member number for that payer in the database."});
    // A refused row keeps Ok from doing anything.
    boxes->boxes.clear();
    // Ok repeats the complaint of the refused row and stops. The count of 1 shows that even the
    // accepted BETA CARE row was not written.
    ed.btnOk->click();
    EXPECT_EQ(boxTexts(),
              QStringList{"There is already a member number for that payer in the database."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers").toInt(), 1);
}

// Esc has two possible takers here, the grid row being edited and the window. The first must get
// it, and giving up the row must also lift the block it put on Ok.
TEST_F(MemberEditorTest, ARefusedRowAbandonedWithEscNoLongerBlocksOk)
{
    frmAdminMembers& ed = editor();
    fillValid(ed);
    grid::DataGrid* g = ed.numbersGrid()->grid();
    ASSERT_TRUE(g->editCell(g->rowCount(), kNoPayerID, QString("BETA CARE")));
    EXPECT_FALSE(ed.numbersGrid()->commitRow()); // no member number
    EXPECT_TRUE(ed.numbersGrid()->rowInvalid());
    // The window has to be shown for the check on isVisible() below to mean anything.
    ed.show();
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_Escape);
    EXPECT_FALSE(ed.numbersGrid()->rowInvalid());
    EXPECT_EQ(g->editRow(), -1);
    EXPECT_TRUE(ed.isVisible()); // that Esc belonged to the grid, not to the window
    boxes->boxes.clear();
    ed.btnOk->click();
    EXPECT_EQ(boxTexts().value(0), "Member Saved Successfully.");
    // Only the row from fillValid() is stored; the abandoned BETA CARE row left nothing behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers").toInt(), 1);
}

TEST_F(MemberEditorTest, ClosingWithUnsavedChangesAsksFirst)
{
    const QString question =
        "Do you want to save the changes?\r\nIf you choose NO, all changes will be lost.";
    addMember(1, "LEE", "ANN", 10, "A1");
    frmAdminMembers& ed = editor(1);
    ed.show();
    EXPECT_FALSE(ed.hasUnsavedChanges()); // loading is no change
    ed.txtMemberCity->setFocus();
    // Real key presses make the change, as a user would, and the next Esc goes to the window and
    // not to a grid row.
    QTest::keyClicks(ed.txtMemberCity, "Q");
    boxes->answers = {msgbox::vbCancel};
    QTest::keyClick(&ed, Qt::Key_Escape);
    EXPECT_EQ(boxTexts(), QStringList{question});
    EXPECT_TRUE(ed.isVisible());

    // A number row typed counts as well; No closes and writes nothing.
    frmAdminMembers& again = editor(1);
    again.show();
    // The finished row lives in the grid until Ok, so answering No has nothing to undo and the
    // stored count stays at 1.
    ASSERT_TRUE(typeRow(again, "BETA CARE", "b1"));
    EXPECT_TRUE(again.hasUnsavedChanges());
    boxes->boxes.clear();
    boxes->answers = {msgbox::vbNo};
    again.btnCancel->click();
    EXPECT_EQ(boxTexts(), QStringList{question});
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers").toInt(), 1);
}

TEST_F(MemberEditorTest, OkNamesAPayerThatWasNotFound)
{
    frmAdminMembers& ed = editor();
    fillValid(ed);
    grid::DataGrid* g = ed.numbersGrid()->grid();
    // The grid turns the text down, so no payer reaches the row. The rest of the form is valid,
    // which leaves the unknown payer as the only reason for Ok to stop.
    EXPECT_FALSE(g->editCell(g->rowCount(), kNoPayerID, QString("NO SUCH PAYER")));
    boxes->boxes.clear();
    ed.btnOk->click();
    EXPECT_EQ(boxTexts(), QStringList{"Payer not found, please select one from the list."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members").toInt(), 0);
}

TEST_F(MemberEditorTest, PayerTypeAheadNarrowsAndMarks)
{
    frmAdminMembers& ed = editor();
    PayerTypeAhead* t = ed.numbersGrid()->typeAhead();
    // Reads the choices anew at each call, because every change of the key log may replace them.
    const auto names = [t] {
        QStringList n;
        for (const auto& i : t->choices())
            n << i.text;
        return n;
    };
    EXPECT_EQ(names(), (QStringList{"ACME DENTAL", "ACORN PLAN", "BETA CARE", "PAPER PAYER"}));
    t->keyLogBox()->setText("AC");
    EXPECT_EQ(names(), (QStringList{"ACME DENTAL", "ACORN PLAN"}));
    EXPECT_EQ(t->noMatchMark(), 0);
    t->keyLogBox()->setText("ACX");
    // The mark goes from 0 to 255 when nothing matches. The list then returns to all four payers
    // instead of going empty, so there is still something to pick from.
    EXPECT_EQ(t->noMatchMark(), 255);
    EXPECT_EQ(names().size(), 4);
    t->keyLogBox()->setText("50%' OR 1=1");
    EXPECT_EQ(t->noMatchMark(), 255); // typed text is a pattern value, never SQL
    t->reset();
    EXPECT_EQ(t->keyLog(), "");
    EXPECT_EQ(t->noMatchMark(), 0);
    EXPECT_EQ(names().size(), 4);
}

// The insured has payers 10, 20 and 30, and the dependant already has a typed row for 20. After
// the look-up the grid holds KID2 for 20, then rows for 10 and 30 with "?" as their number: a
// payer that already has a row is not added twice.
TEST_F(MemberEditorTest, InsuredLookUpKeepsTypedRowsAndAddsPendingOnes)
{
    addMember(1, "LEE", "ANN", 10, "A1");
    addNumber(1, 20, "B1");
    addNumber(1, 30, "C1");
    frmAdminMembers& ed = editor();
    ed.txtMemberAddress1->setText("9 ELM ST");
    ed.cmbMemberInsuredRelation->setValue(QString("19"));
    ASSERT_TRUE(typeRow(ed, "BETA CARE", "kid2"));
    // Runs inside the key press below, when the look-up opens the member list. A failed ASSERT
    // leaves only this function, not the test; the checks on the insured further down would then
    // fail as well.
    onShow["frmMembers"] = [](QDialog& d) {
        auto* grid = child<grid::DataGrid>(&d, "jsMembers");
        ASSERT_EQ(grid->rowCount(), 3); // one row per distinct number of the insured
        ASSERT_TRUE(grid->setCurrentCell(0, 1));
        child<QPushButton>(&d, "btnOk")->click();
    };
    boxes->answers = {msgbox::vbNo}; // keep the dependant's own address
    QTest::keyClick(ed.txtInsuredID, Qt::Key_F5);
    ASSERT_EQ(shown, QStringList{"frmMembers"});
    EXPECT_EQ(boxTexts(),
              QStringList{"Do you want to use the insured address for this dependent?"});
    EXPECT_EQ(ed.txtMemberAddress1->text(), "9 ELM ST");
    EXPECT_EQ(ed.txtInsuredMemberID->text(), "1");
    EXPECT_EQ(ed.txtInsuredLastName->text(), "LEE");
    EXPECT_EQ(ed.txtSubsIDPayerID->text(), "0");
    EXPECT_FALSE(ed.AssingingInsured);

    grid::DataGrid* g = ed.numbersGrid()->grid();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->text(0, kNoMemberNo), "KID2"); // typed before the look-up, still there
    EXPECT_EQ(g->value(1, kNoPayerID).toInt(), 10);
    EXPECT_EQ(g->text(1, kNoMemberNo), "?");
    EXPECT_EQ(g->value(2, kNoPayerID).toInt(), 30);
    // The rows with "?" wait in the grid for a real number and must not reach the table before
    // that.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers WHERE MemberNo = '?'").toInt(), 0);
}

TEST_F(MemberEditorTest, NewDependantStartsWithItsInsuredAndCancelLeavesNoPendingRows)
{
    addMember(1, "LEE", "ANN", 10, "A1");
    addNumber(1, 20, "B1");
    // A leftover row under member 0 is planted on purpose. Loading a new member has to clear it
    // away, or it would turn up among the rows of the dependant.
    exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES (20, 0, 'LEFT')");
    frmAdminMembers& ed = editor(0, 1);
    EXPECT_TRUE(boxes->boxes.empty()); // empty address: taken without asking
    EXPECT_EQ(ed.txtMemberAddress1->text(), "1 MAIN ST");
    EXPECT_EQ(ed.cmbMemberInsuredRelation->ValueText(), "");
    EXPECT_EQ(ed.txtInsuredID->text(), "A1");
    // One row for each of the insured's payers, 10 and 20, still without numbers. The leftover row
    // for payer 20 adds none.
    EXPECT_EQ(ed.numbersGrid()->rowCount(), 2);
    EXPECT_TRUE(ed.numbersGrid()->hasUnnumberedRow());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers WHERE MemberID = 0").toInt(), 0);
    ed.showModal(); // the runner closes it: cancelled
    // The two rows are the insured's own, A1 and B1, so the cancelled dependant added nothing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers").toInt(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members").toInt(), 1);
}

// fillValid() enters a first name and the test adds a middle name, yet both are stored as empty
// texts once the entity type is 2. Had they been stored as NULL, the joined text would be NULL and
// not "||2".
TEST_F(MemberEditorTest, OrganisationIsSavedWithoutFirstAndMiddleNames)
{
    frmAdminMembers& ed = editor();
    fillValid(ed);
    ed.cmbEntityType->setValue(QString("2"));
    ed.txtMemberMiddleName->setText("Q");
    ed.btnOk->click();
    ASSERT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    EXPECT_EQ(scalar("SELECT FirstName || '|' || MiddleName || '|' || EntityType FROM Members")
                  .toString(),
              "||2");
}

TEST_F(MemberEditorTest, KeysTypedIntoThePayerCellFeedTheKeyLog)
{
    frmAdminMembers& ed = editor();
    ed.show();
    // Key events depend on focus, which the window can only take once it is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ed));
    grid::DataGrid* g = ed.numbersGrid()->grid();
    PayerTypeAhead* t = ed.numbersGrid()->typeAhead();
    g->setCurrentNewRow(kNoPayerID);
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_A);
    // The first key goes to the grid view and opens an editor in the cell. Later keys must be sent
    // to that editor, which now has the focus. The name hides the helper editor() for the rest of
    // this test.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_C);
    // Both keys count, including the A that opened the cell. Backspace takes the last one off the
    // log, and Esc empties it and brings back all four choices.
    EXPECT_EQ(t->keyLog(), "AC");
    EXPECT_EQ(t->choices().size(), 2);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(t->keyLog(), "A");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(t->keyLog(), "");
    EXPECT_EQ(t->choices().size(), 4);

    // A payer typed that is not in the list blocks Ok until the key log changes.
    boxes->boxes.clear();
    EXPECT_FALSE(g->editCell(g->rowCount(), kNoPayerID, QString("NO SUCH PAYER")));
    EXPECT_EQ(boxTexts(), QStringList{"Payer not found, please select one from the list."});
    EXPECT_TRUE(ed.numbersGrid()->rowInvalid());
    // Any new text in the key log withdraws the refusal, since the user is looking for another
    // payer.
    t->keyLogBox()->setText("B");
    EXPECT_FALSE(ed.numbersGrid()->rowInvalid());
}

// The editor is shown first so that its layout has settled on a real size. The limit works out at
// 698 pixels of height for the window's content.
TEST_F(MemberEditorTest, MemberManagementFitsAScreenWithATaskBar)
{
    frmAdminMembers& ed = editor();
    ed.show();
    // A 1366x768 screen less a task bar and the title bar: some 70 pixels.
    EXPECT_LE(ed.height(), 768 - 70);
    EXPECT_LE(ed.width(), 1366);
}
