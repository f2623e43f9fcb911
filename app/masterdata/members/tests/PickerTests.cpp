/*
 * Drives the look-up windows for members, providers, states and procedure codes through the hooks
 * that install() puts into the context. A test stores a handler in onShow under a window's name
 * before opening it; the handler works the controls while the window is up, and the test checks
 * what was gathered once the look-up call returns. Claim look-ups start from the values in ctx and
 * report the choice through callbacks that append to delivered. The windows are shared, so their
 * state can carry over from one look-up to the next within a test.
 */
#include "app/IMasterData.h"
#include "app/masterdata/members/MembersInstall.h"
#include "app/masterdata/members/frmAdminMembers.h"
#include "app/masterdata/members/frmCodeLookUp.h"
#include "app/masterdata/members/frmMembers.h"
#include "app/masterdata/members/frmProviders.h"
#include "app/masterdata/members/tests/MembersFixture.h"
#include "app/testsupport/TestContext.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QAbstractItemView>
#include <QToolButton>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace members;

namespace {

// Reads the list as it stands at the call, so it has to be called again after a filter changes.
QStringList column(grid::DataGrid* g, int c)
{
    QStringList v;
    for (int r = 0; r < g->rowCount(); ++r)
        v << g->text(r, c);
    return v;
}

class PickerTest : public MembersTest
{
protected:
    void SetUp() override
    {
        MembersTest::SetUp();
        install(context); // as the composition root does
        addPayers();
        // Insureds at ACME (10): 1 LEE ANN, 2 LOPEZ AL (also at BETA, 20), 5 inactive.
        addMember(1, "LEE", "ANN", 10, "A100");
        addMember(2, "LOPEZ", "AL", 10, "A200");
        addNumber(2, 20, "B200");
        addMember(3, "LEE", "KID", 10, "A101", 1); // dependant of 1
        addMember(4, "BOND", "JO", 20, "B400");
        addMember(5, "LEE", "OLD", 10, "A500", 0, false);
        app::ClaimTabHooks& claim = context.masterData.claim;
        // The lambda returns a copy at each call, so a test may change ctx right up to opening a
        // window.
        claim.context = [this] { return ctx; };
        // Makes one callback for each claim slot. The member comes before the payer, so "insured 1
        // 10" is member 1 at payer 10. The inner lambda keeps only the pointer in what, which is
        // enough for the string literals passed below.
        const auto record = [this](const char* what) {
            return [this, what](qint32 m, qint32 p) {
                delivered << QString("%1 %2 %3").arg(what).arg(m).arg(p);
            };
        };
        claim.loadClaimInsured = record("insured");
        claim.loadClaimPatient = record("patient");
        claim.loadSecondaryInsured = record("secondary");
        claim.loadTertiaryInsured = record("tertiary");
        claim.loadClaimReferrer = [this](qint32 id) {
            delivered << QString("referrer %1").arg(id);
        };
        // The claim has ANN LEE insured at payer 10 and a secondary plan at payer 20. A tertiary
        // payer of 0 means there is no such plan.
        ctx.primaryPlanText = "ACME PLAN";
        ctx.primaryPayerId = "10";
        ctx.insuredMemberId = "1";
        ctx.insuredFirstName = "ANN";
        ctx.insuredLastName = "LEE";
        ctx.secondaryPlanText = "BETA PLAN";
        ctx.secondaryPayerId = "20";
        ctx.tertiaryPlanText = "NONE";
        ctx.tertiaryPayerId = "0";
    }
    void TearDown() override
    {
        // A shared window keeps its filters between look-ups, so it must not live on into the next
        // test.
        destroySharedWindows();
        // The hooks capture this fixture and are dropped before it goes away.
        context.masterData = {};
        MembersTest::TearDown();
    }

    app::ClaimPickerContext ctx;
    QStringList delivered;
};

} // namespace

TEST_F(PickerTest, ClaimModesListAndDeliverByPayer)
{
    // Mode 1 lists active insureds at payer 10, so dependant A101 and inactive A500 are absent.
    // With an empty number the claim's names are not applied, and LOPEZ is listed next to LEE;
    // with "A2" they are, and LEE rules out A200. Mode 2 lists the dependants of the claim's
    // insured. Mode 3 moves to payer 20, where BOND sorts before LOPEZ, so Ok on the first row
    // delivers member 4.
    struct Case
    {
        int mode;
        const char* memberNo;
        const char* caption;
        QStringList listed; // member numbers, by last name
        QString delivered;  // after Ok on the first row
        bool insuredShown;
    } cases[] = {
        {1, "", "Insured LookUp", {"A100", "A200"}, "insured 1 10", false},
        {1, "A2", "Insured LookUp", {}, "", false}, // names of the claim insured filter too
        {1, "A1", "Insured LookUp", {"A100"}, "insured 1 10", false},
        {2, "", "Patient LookUp", {"A101"}, "patient 3 10", true},
        {3, "", "Secondary Insured LookUp", {"B400", "B200"}, "secondary 4 20", false},
        {4, "", "Tertiary Insured LookUp", {}, "", false}, // no plan: nothing listed
    };
    for (const auto& c : cases) {
        delivered.clear();
        shown.clear();
        QStringList listed;
        QString caption, payerName;
        bool insuredShown = false;
        onShow["frmMembers"] = [&](QDialog& d) {
            caption = d.windowTitle();
            auto* g = child<grid::DataGrid>(&d, "jsMembers");
            listed = column(g, 1);
            payerName = child<QLabel>(&d, "lblPayerName")->text();
            // Visibility has to be read before Ok is pressed, because the children of a closed
            // window do not count as visible.
            insuredShown = child<QLabel>(&d, "lblInsured")->isVisible();
            child<QPushButton>(&d, "btnOk")->click();
        };
        context.masterData.membersLookUp(c.mode, c.memberNo);
        EXPECT_EQ(caption, c.caption) << c.mode;
        EXPECT_EQ(listed, c.listed) << c.mode << " " << c.memberNo;
        EXPECT_EQ(delivered, c.delivered.isEmpty() ? QStringList{} : QStringList{c.delivered})
            << c.mode << " " << c.memberNo;
        EXPECT_EQ(insuredShown, c.insuredShown) << c.mode;
        // The label shows the plan text of the claim, not the payer's name in Entities: "BETA
        // PLAN", not "BETA CARE".
        EXPECT_EQ(payerName, c.mode == 3 ? "BETA PLAN" : c.mode == 4 ? "NONE" : "ACME PLAN");
    }
}

TEST_F(PickerTest, FiltersFindWhatWasTypedAndEmptyNumberClearsNames)
{
    // These names hold characters that mean something in SQL text or in LIKE patterns.
    addMember(11, "O'BRIEN", "MARY'S", 10, "A111");
    addMember(12, "A_B", "X", 10, "A112");
    addMember(13, "AXB", "X", 10, "A113");
    addMember(14, "50%OFF", "X", 10, "A114");
    addMember(15, "[BR]", "X", 10, "A115");
    // A name is matched from its start and wildcards count as plain characters. "A_B" finds A112
    // but not AXB, and "%" finds nothing, although "50%OFF" contains it further in. "L'O[PE]" is
    // not reduced to "LOPE", so it lists nothing while "LOPE" finds A200.
    struct Case
    {
        const char* last;
        const char* first;
        QStringList listed;
    } cases[] = {
        {"O'BRIEN", "", {"A111"}}, {"O'", "MARY'S", {"A111"}}, {"A_B", "", {"A112"}},
        {"A_", "", {"A112"}},      {"50%", "", {"A114"}},      {"%", "", {}},
        {"[BR", "", {"A115"}},     {"' OR 1=1 --", "", {}},    {"L'O[PE]", "", {}},
        {"LOPE", "", {"A200"}},
    };
    onShow["frmMembers"] = [&](QDialog& d) {
        auto* g = child<grid::DataGrid>(&d, "jsMembers");
        auto* no = child<QLineEdit>(&d, "txtMemberNo");
        auto* last = child<QLineEdit>(&d, "txtLastName");
        auto* first = child<QLineEdit>(&d, "txtFirstName");
        EXPECT_EQ(last->text(), "LEE"); // the claim's names, with a number handed over
        for (const auto& c : cases) {
            // Both boxes stay in force between rounds, so each case sets both; otherwise "MARY'S"
            // would go on narrowing the cases after it.
            first->setText(c.first);
            last->setText(c.last);
            EXPECT_EQ(last->text(), c.last) << "the box keeps what was typed";
            EXPECT_EQ(column(g, 1), c.listed) << c.last << " / " << c.first;
        }
        no->setText("   "); // blanks only: filters nothing and empties nothing
        EXPECT_EQ(last->text(), "LOPE");
        // Unlike blanks, an emptied number box clears both name boxes, and the list goes back to
        // all active insureds at payer 10.
        no->setText("");
        EXPECT_EQ(last->text(), "");
        EXPECT_EQ(first->text(), "");
        // This is not the order of character codes, where X (88) would put "AXB" before "A_B" (95)
        // and "[BR]" would come last. Here punctuation sorts before letters.
        EXPECT_EQ(column(g, 1),
                  (QStringList{"A114", "A115", "A112", "A113", "A100", "A200", "A111"}));
        child<QPushButton>(&d, "btnCancel")->click();
    };
    // The number "A" is enough to bring the claim's names into the boxes. It stays in the number
    // box during the cases, and each number they expect begins with it.
    context.masterData.membersLookUp(1, "A");
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(PickerTest, EachNumberShowsItsPayerAndADependantTakesNoDependant)
{
    QStringList payers;
    // Both flags start as the opposite of what is expected, so a handler that never ran would fail
    // the test.
    bool forInsured = false, forDependant = true;
    onShow["frmMembers"] = [&](QDialog& d) {
        auto* g = child<grid::DataGrid>(&d, "jsMembers");
        const int payerColumn = g->columnIndex("PayerName");
        // A failed ASSERT inside a handler leaves only the handler; the checks after the look-up
        // still run.
        ASSERT_GE(payerColumn, 0);
        payers = column(g, payerColumn);
        auto* addDependant = child<QPushButton>(&d, "btnAddDep");
        ASSERT_TRUE(g->setCurrentCell(g->findRow(1, "A100"), 1)); // LEE ANN, an insured
        forInsured = addDependant->isEnabled();
        ASSERT_TRUE(g->setCurrentCell(g->findRow(1, "A101"), 1)); // LEE KID, her dependant
        forDependant = addDependant->isEnabled();
        // In Qt, click() on a disabled button has no effect, so no editor may appear in shown.
        addDependant->click(); // does nothing
        child<QPushButton>(&d, "btnCancel")->click();
    };
    // Mode 6 browses across payers with one row for each member number, which is why LOPEZ appears
    // twice, once for ACME and once for BETA.
    context.pickers.showMembers(6, "");
    // B400 BOND, A100 LEE, A101 LEE KID, A200 and B200 LOPEZ.
    EXPECT_EQ(payers,
              (QStringList{"BETA CARE", "ACME DENTAL", "ACME DENTAL", "ACME DENTAL", "BETA CARE"}));
    EXPECT_TRUE(forInsured);
    EXPECT_FALSE(forDependant);
    EXPECT_EQ(shown, QStringList{"frmMembers"}); // no editor opened
}

TEST_F(PickerTest, BrowseListsEveryNumberAndEditsOnDoubleClick)
{
    QStringList listed, inactive;
    bool okVisible = true;
    QString cancelText;
    qint32 editorMember = -1;
    // This handler runs nested in the list's handler, since the double click opens the editor
    // while the list is still up.
    onShow["frmAdminMembers"] = [&](QDialog& d) {
        editorMember = static_cast<frmAdminMembers&>(d).MemberID;
    };
    onShow["frmMembers"] = [&](QDialog& d) {
        auto* g = child<grid::DataGrid>(&d, "jsMembers");
        listed = column(g, 1);
        okVisible = child<QPushButton>(&d, "btnOk")->isVisible();
        cancelText = child<QPushButton>(&d, "btnCancel")->text();
        // The inactive option shows only inactive members, so the list is A500 alone. It must be
        // switched back before row 3 exists again.
        child<QRadioButton>(&d, "optActive(1)")->setChecked(true);
        inactive = column(g, 1);
        child<QRadioButton>(&d, "optActive(0)")->setChecked(true);
        // Row 3 is A200, so the editor has to open on member 2.
        ASSERT_TRUE(g->setCurrentCell(3, 1));
        emit g->rowDoubleClicked(3, g->key(3));
    };
    context.pickers.showMembers(6, "");
    EXPECT_EQ(listed, (QStringList{"B400", "A100", "A101", "A200", "B200"}));
    EXPECT_EQ(inactive, QStringList{"A500"});
    EXPECT_FALSE(okVisible);
    EXPECT_EQ(cancelText, "&Close");
    EXPECT_EQ(shown, (QStringList{"frmMembers", "frmAdminMembers"}));
    EXPECT_EQ(editorMember, 2);
    EXPECT_FALSE(frmMembers::shared(context).isLoaded()); // closed after the editor
}

TEST_F(PickerTest, BrowseKeepsThePayerFilterAndAddsDependants)
{
    // The insured look-up of a claim leaves its payer as the list's filter.
    onShow["frmMembers"] = [](QDialog& d) { child<QPushButton>(&d, "btnCancel")->click(); };
    // Mode 3 works at payer 20 and is cancelled, which still leaves that payer in the shared
    // window.
    context.masterData.membersLookUp(3, "");
    qint32 insuredOfNew = -1;
    QStringList listed;
    QString comboValue;
    onShow["frmAdminMembers"] = [&](QDialog& d) {
        insuredOfNew = static_cast<frmAdminMembers&>(d).txtInsuredMemberID->text().toInt();
    };
    onShow["frmMembers"] = [&](QDialog& d) {
        auto* g = child<grid::DataGrid>(&d, "jsMembers");
        listed = column(g, 1);
        comboValue = child<ucSearchCombo>(&d, "cmbPayer")->DataValue();
        // Row 0 is B400, so the new dependant must get member 4 as its insured.
        ASSERT_TRUE(g->setCurrentCell(0, 1));
        child<QPushButton>(&d, "btnAddDep")->click();
        EXPECT_TRUE(d.isVisible()); // the list stays open after the editor
    };
    context.masterData.membersLookUp(6, "");
    // With no payer filter mode 6 would list five rows; the kept payer 20 leaves the two BETA
    // numbers.
    EXPECT_EQ(listed, (QStringList{"B400", "B200"}));
    EXPECT_EQ(comboValue, "20");
    EXPECT_EQ(insuredOfNew, 4);
}

TEST_F(PickerTest, EditorInsuredLookUpLeavesOutTheEditedMember)
{
    // The test fills the shared editor directly instead of opening it from a list. MemberID and
    // InsuredID go in before load(), so that the editor loads member 2.
    frmAdminMembers& ed = frmAdminMembers::shared(context);
    ed.MemberID = 2;
    ed.InsuredID = 0;
    ed.load();
    ed.cmbMemberInsuredRelation->setValue(QString("01"));
    QStringList listed;
    QString comboValue;
    bool newVisible = true;
    onShow["frmMembers"] = [&](QDialog& d) {
        auto* g = child<grid::DataGrid>(&d, "jsMembers");
        listed = column(g, 1);
        comboValue = child<ucSearchCombo>(&d, "cmbPayer")->DataValue();
        newVisible = child<QPushButton>(&d, "btnNew")->isVisible();
        ASSERT_TRUE(g->setCurrentCell(1, 1)); // LEE ANN, A100
        // The key goes to the grid's inner view, which is the widget that takes the keyboard.
        // Return chooses the current row here.
        QTest::keyClick(g->view(), Qt::Key_Return);
    };
    ed.imgLookUpInsuredID->click();
    // Insureds of both payers are offered, but member 2 loses both of its numbers, A200 and B200,
    // and dependant A101 is not an insured. The payer combo value "0" goes with this unfiltered
    // list.
    EXPECT_EQ(listed, (QStringList{"B400", "A100"}));
    EXPECT_EQ(comboValue, "0");
    EXPECT_FALSE(newVisible);
    // The choice comes back twice, as the member number for display and as the member ID.
    EXPECT_EQ(ed.txtInsuredID->text(), "A100");
    EXPECT_EQ(ed.txtInsuredMemberID->text(), "1");
}

TEST_F(PickerTest, ChoosingWithNoRowDoesNothing)
{
    bool stillOpen = false;
    onShow["frmMembers"] = [&](QDialog& d) {
        // No number starts with this text, so the list is empty and Ok has no row to take. The
        // window must stay open, which is checked in the handler, while it is still up.
        child<QLineEdit>(&d, "txtMemberNo")->setText("NOBODY");
        child<QPushButton>(&d, "btnOk")->click();
        stillOpen = static_cast<frmMembers&>(d).isLoaded() && d.isVisible();
    };
    context.masterData.membersLookUp(1, "");
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(PickerTest, ReferringProvidersInClaimAndBrowseMode)
{
    const char* sql = "INSERT INTO MasterProviders (ProviderID, ETIN, FirstName, LastName, "
                      "IsReferring, Active) VALUES (?, ?, ?, ?, ?, ?)";
    // All four last names start with SM and all four ETINs with R, so only the inactive and
    // not-referring flags keep providers 9 and 6 out of the list.
    exec(sql, {7, "R700", "ANA", "SMITH", 1, 1});
    exec(sql, {8, "R800", "BEN", "SMALL", 1, 1});
    exec(sql, {9, "R900", "CAL", "SMOOT", 1, 0}); // inactive
    exec(sql, {6, "R600", "DAN", "SMYTH", 0, 1}); // not referring
    ctx.referringProviderFirstName = "";
    ctx.referringProviderLastName = "SM";
    QStringList listed;
    QList<int> edited;
    // Records the ID handed to the provider editor instead of opening one; 0 asks for a new
    // provider.
    context.masterData.editReferringProvider = [&](qint32 id) { edited << id; };
    onShow["frmProviders"] = [&](QDialog& d) {
        auto* g = child<grid::DataGrid>(&d, "jsProviders");
        listed = column(g, 1);
        ASSERT_TRUE(g->setCurrentCell(0, 1));
        child<QPushButton>(&d, "btnOk")->click();
    };
    context.masterData.referringProvidersLookUp("R");
    // SMALL sorts before SMITH, so the first row is provider 8, which the claim then receives.
    EXPECT_EQ(listed, (QStringList{"R800", "R700"}));
    EXPECT_EQ(delivered, QStringList{"referrer 8"});
    EXPECT_EQ(frmProviders::shared(context).ProviderID, "8");

    delivered.clear();
    bool okVisible = true, openAfterEnter = false;
    QString etin;
    onShow["frmProviders"] = [&](QDialog& d) {
        auto* g = child<grid::DataGrid>(&d, "jsProviders");
        listed = column(g, 1);
        okVisible = child<QPushButton>(&d, "btnOk")->isVisible();
        // Browsing starts with an empty ETIN box, although the claim look-up before it was opened
        // with "R".
        etin = child<QLineEdit>(&d, "txtProviderETIN")->text();
        ASSERT_TRUE(g->setCurrentCell(1, 1));
        // In browse mode Return edits the row rather than choosing it: row 1 is provider 7, and
        // the list stays open. New then adds 0, which makes the edited list 7, 0.
        QTest::keyClick(g->view(), Qt::Key_Return);
        openAfterEnter = static_cast<frmProviders&>(d).isLoaded();
        child<QPushButton>(&d, "btnNew")->click();
        // After a save the editor's names reach the open list.
        context.masterData.referringProviderSaved("BEN", "SMALL");
        listed = column(g, 1);
    };
    context.pickers.showReferringProviders();
    EXPECT_FALSE(okVisible);
    EXPECT_EQ(etin, "");
    EXPECT_EQ(edited, (QList<int>{7, 0}));
    EXPECT_TRUE(openAfterEnter);
    // The saved names BEN and SMALL now act as the filter, so SMITH has dropped out.
    EXPECT_EQ(listed, QStringList{"R800"});
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(PickerTest, StateAndCodePickersReturnTheChoice)
{
    // The lower-case code shows that the list keeps the stored text while the returned code is
    // upper case. The NULL description checks that a description filter does not drop such a row.
    exec("INSERT INTO Codes_ProcedureCodesCDT (Code, Description, Type, Priority) VALUES "
         "('d0120', 'Periodic oral evaluation', 'P', 1), ('D0150', NULL, 'P', 2), "
         "('D1110', 'Prophylaxis', 'P', 3)");
    // Types other than P are looked up here. Both "M" and "Q" list TA, the row of type M, and XX
    // is not listed; only the caption tells the two apart.
    exec("INSERT INTO Codes_ProcedureCodes (Code, Description, Type, Priority) VALUES "
         "('TA', 'Left first digit', 'M', 1), ('XX', 'Other', 'X', 2)");

    QStringList listed;
    QString caption;
    onShow["frmStates"] = [&](QDialog& d) {
        caption = d.windowTitle();
        auto* g = child<grid::DataGrid>(&d, "jsStates");
        // The state filter ignores the quote, so "T'X" finds TX, whereas the member name filter
        // keeps a quote as part of the name.
        child<QLineEdit>(&d, "txtStateCode")->setText("T'X");
        listed = column(g, 0);
        child<QPushButton>(&d, "btnOk")->click();
    };
    EXPECT_EQ(context.pickers.pickState("x"), "TX");
    EXPECT_EQ(caption, "State LookUp");
    EXPECT_EQ(listed, QStringList{"TX"});

    onShow["frmStates"] = [](QDialog& d) { child<QPushButton>(&d, "btnCancel")->click(); };
    // Cancel hands back the text that was passed in, "ca", without upper-casing it.
    EXPECT_EQ(context.masterData.statesLookUp("ca"), "ca");

    // The code is matched from its start, the description by its words in typed order with
    // anything between them. "periodic  eval", with two blanks, finds "Periodic oral evaluation"
    // although "oral" stands between; "eval periodic" does not. Case does not matter, as "pro"
    // finds "Prophylaxis".
    struct Case
    {
        const char* in;
        const char* type;
        const char* desc;
        QStringList listed;
        QString out;
        const char* caption;
    } cases[] = {
        {"D0", "P", "", {"d0120", "D0150"}, "D0120", "ADA Codes LookUp"},
        {"D", "P", "pro", {"D0150", "D1110"}, "D0150", "ADA Codes LookUp"},  // Null stays listed
        {"D", "P", "eval", {"d0120", "D0150"}, "D0120", "ADA Codes LookUp"}, // a word inside
        {"D", "P", "periodic  eval", {"d0120", "D0150"}, "D0120", "ADA Codes LookUp"},
        {"D", "P", "eval periodic", {"D0150"}, "D0150", "ADA Codes LookUp"}, // in typed order
        {"", "M", "", {"TA"}, "TA", "Procedure Modifiers LookUp"},
        {"", "Q", "", {"TA"}, "TA", "ADA Codes LookUp"},
        {"ZZ", "P", "", {}, "ZZ", "ADA Codes LookUp"}, // Ok on an empty list: nothing
    };
    for (const auto& c : cases) {
        onShow["frmProcCodes"] = [&](QDialog& d) {
            caption = d.windowTitle();
            child<QLineEdit>(&d, "txtProcDesc")->setText(c.desc);
            listed = column(child<grid::DataGrid>(&d, "jsProcCodes"), 0);
            // No row is picked beforehand, so Ok takes the first: "D0" lists d0120 first and
            // returns D0120. With an empty list the passed text comes back, as "ZZ" does.
            child<QPushButton>(&d, "btnOk")->click();
        };
        EXPECT_EQ(context.masterData.procCodesLookUp(c.in, c.type), c.out) << c.in << c.type;
        EXPECT_EQ(listed, c.listed) << c.in << c.type;
        EXPECT_EQ(caption, c.caption) << c.type;
    }
}

TEST_F(PickerTest, SavedMemberShowsInTheOpenList)
{
    QString last, first, memberNo, insuredName;
    QStringList listed;
    // New in the list opens this editor, so all of this, saving included, is done before the
    // list's handler goes on to read its boxes.
    onShow["frmAdminMembers"] = [](QDialog& d) {
        auto& ed = static_cast<frmAdminMembers&>(d);
        ed.txtMemberLastName->setText("Lopez");
        ed.txtMemberFirstName->setText("Al");
        ed.txtMemberAddress1->setText("1 Main St");
        ed.txtMemberCity->setText("Austin");
        ed.txtMemberState->setText("TX");
        ed.txtMemberZipCode->setText("787011234");
        ed.txtMemberBirthDate->setText("02/03/1980");
        ed.cmbMemberSex->setValue(QString("M"));
        grid::DataGrid* g = ed.findChild<grid::DataGrid*>("jsMembersNoXPayers");
        // The payer is typed by name and must be stored by its ID, -5. Column 2 takes the member
        // number, which is saved in upper case as P9.
        ASSERT_TRUE(g->editCell(0, 0, "PAPER PAYER"));
        ASSERT_TRUE(g->editCell(0, 2, "p9"));
        ed.btnOk->click();
    };
    onShow["frmMembers"] = [&](QDialog& d) {
        child<QLineEdit>(&d, "txtMemberNo")->setText("B");
        child<QPushButton>(&d, "btnNew")->click();
        last = child<QLineEdit>(&d, "txtLastName")->text();
        first = child<QLineEdit>(&d, "txtFirstName")->text();
        memberNo = child<QLineEdit>(&d, "txtMemberNo")->text();
        listed = column(child<grid::DataGrid>(&d, "jsMembers"), 1);
    };
    context.masterData.membersLookUp(6, "");
    EXPECT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    // The emptied number box empties the names again, as the list has always done.
    EXPECT_EQ(memberNo, "");
    EXPECT_EQ(last, "");
    EXPECT_EQ(first, "");
    // The five active rows from the set-up, B400, A100, A101, A200 and B200, and the new P9.
    EXPECT_EQ(listed.size(), 6);
    EXPECT_EQ(scalar("SELECT MemberNo FROM MemberNoXPayers WHERE PayerID = -5").toString(), "P9");

    onShow["frmMembers"] = [&](QDialog& d) {
        insuredName = child<QLabel>(&d, "lblInsuredName")->text();
        listed = column(child<grid::DataGrid>(&d, "jsMembers"), 1);
    };
    // The middle name goes between first and last in the insured's label.
    ctx.insuredMiddleName = "Q";
    // A100 also has the last name LEE and a number starting with A, but its member is the insured
    // herself, so only A101 may remain.
    ctx.patientLastName = "LEE";
    context.masterData.membersLookUp(2, "A");
    EXPECT_EQ(insuredName, "ANN Q LEE");
    EXPECT_EQ(listed, QStringList{"A101"}); // only the claim insured's dependants
}
