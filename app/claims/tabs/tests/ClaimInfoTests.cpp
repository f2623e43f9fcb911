/*
 * Drives the claim info tab through its own widgets, found by object name, and checks what the
 * boxes, the claim and the recorders hold afterwards. A test starts from the bare tabs, from
 * loadLookups, which fills the lists, or from loadClaimWithInsured, which also attaches plan 10
 * and member 1 while the loading flag is up. Values set from code run the same handlers as a
 * user's edit, so outside that flag they mark the claim as changed. Look-ups land in main.calls
 * and warnings in boxes, where the tests count them.
 */
#include "app/claims/tabs/tests/ClaimTabsFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/testsupport/Controls.h"
#include "ui/controls/ucValuedCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using testsupport::control;

// Checks the tabs as the factories leave them: no list is loaded here, so these values come from
// building the tab alone.
TEST_F(ClaimTabsTest, ClaimInfoStartState)
{
    EXPECT_TRUE(control<QCheckBox>(info, "chkIsPatient")->isChecked());
    EXPECT_TRUE(control<QLineEdit>(info, "txtPatientID")->isReadOnly());
    EXPECT_FALSE(control<QToolButton>(info, "imgLookUpPatientID")->isEnabled());
    // The hidden boxes carry the ids behind the visible fields, and "0" in them means that nothing
    // is attached.
    for (auto* box :
         {control<QLineEdit>(info, "txtInsuredMemberID"),
          control<QLineEdit>(info, "txtPatientMemberID"), control<QLineEdit>(info, "txtPayerID")}) {
        EXPECT_EQ(box->text(), QString("0")) << box->objectName().toStdString();
        EXPECT_TRUE(box->isHidden());
    }
    EXPECT_EQ(control<QLineEdit>(info, "txtClaimNumber")->maxLength(), 38);
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->maxLength(), 80);
    EXPECT_TRUE(control<QLineEdit>(info, "txtBatchNumber")->isReadOnly());
    // Building the tab writes to its boxes, and none of that may count as an edit.
    EXPECT_FALSE(changed());
}

TEST_F(ClaimTabsTest, ChoosingNoPlanDetachesInsuredAndPatient)
{
    loadClaimWithInsured();
    // Chosen by row because both placeholder rows of this list carry the value "0", so a value
    // could not tell them apart.
    control<ucValuedCombo>(info, "cmbPayers")->comboBox()->setCurrentIndex(0); // "<PAYER PLAN>"
    EXPECT_EQ(control<QLineEdit>(info, "txtPayerID")->text(), QString("0"));
    EXPECT_EQ(context.claim.strCurPayerPlan, QString("0"));
    // The member numbers hold for one payer only, so without a plan neither the insured nor the
    // patient copied from it can stay.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredFirstName")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientBirthDate")->text(), QString(""));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientInsuredRelation")->Value(), QString(""));
    // Before this the list held three rows: the placeholder and plans 30 and 31 at payer 100. With
    // no payer, only the placeholder is left.
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->count(), 1);
    // The loading flag went down when loadClaimWithInsured returned, so the choice counts as the
    // user's.
    EXPECT_TRUE(changed());
}

TEST_F(ClaimTabsTest, TypingOverAnAttachedInsured)
{
    loadClaimWithInsured();
    control<QLineEdit>(info, "txtInsuredID")->setFocus();
    // Puts the cursor behind the last character with nothing selected. A plain line edit would now
    // make "INS001X" of the key, so the empty box below shows that the handler dropped the key as
    // well as the number.
    control<QLineEdit>(info, "txtInsuredID")->end(false);
    QTest::keyClick(control<QLineEdit>(info, "txtInsuredID"), Qt::Key_X);
    // The whole number goes, with the names and the patient copied from it.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredLastName")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientFirstName")->text(), QString(""));
    EXPECT_TRUE(control<QLineEdit>(info, "txtPatientID")->isReadOnly()); // still "Is Patient?"
    EXPECT_TRUE(changed());

    // Typing again keeps what is typed, in capitals.
    QTest::keyClicks(control<QLineEdit>(info, "txtInsuredID"), "ab1");
    // The first key set the member id to "0", so this typing takes the other path: nothing is left
    // to detach and the text stays.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString("AB1"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("0"));
}

TEST_F(ClaimTabsTest, TypingWithNothingAttachedOnlyMarks)
{
    loadLookups();
    // Filling the lists moves their current rows but leaves the claim unmarked, so the mark
    // checked below comes from the typed key.
    EXPECT_FALSE(changed());
    QTest::keyClicks(control<QLineEdit>(info, "txtInsuredID"), "a");
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString("A"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("0"));
    EXPECT_TRUE(changed());
}

TEST_F(ClaimTabsTest, MemberLookUpKeys)
{
    loadLookups();
    // No primary plan: warning, focus to the plan list, no look-up.
    info->show();
    QTest::keyClick(control<QLineEdit>(info, "txtInsuredID"), Qt::Key_F5);
    // Stops the test here if no box came, because the next lines index the first one.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              QString("Please select a Primary Plan before selecting the Insured or Patient."));
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
    EXPECT_TRUE(main.calls.empty());

    // The billing provider goes first: its choice fills the plan list, and plan 10 is not a row of
    // it before that.
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("1");
    control<ucValuedCombo>(info, "cmbPayers")->setValue("10");
    control<QLineEdit>(info, "txtInsuredID")->setText("INS");
    QTest::keyClick(control<QLineEdit>(info, "txtInsuredID"), Qt::Key_Return);
    QTest::keyClick(control<QLineEdit>(info, "txtInsuredID"), Qt::Key_A); // other keys do nothing
    control<QToolButton>(info, "imgLookUpInsuredID")->click();
    // One call is from Return and one from the button; the letter typed between them adds none.
    ASSERT_EQ(main.calls.size(), 2u);
    // The type tells the look-ups apart: 1 asks for an insured, 2 for a patient. The text typed so
    // far goes along with the call.
    EXPECT_EQ(main.calls[0].type, 1);
    EXPECT_EQ(main.calls[0].text, QString("INS"));
    // The patient number is locked while "Is Patient?" is ticked.
    QTest::keyClick(control<QLineEdit>(info, "txtPatientID"), Qt::Key_F5);
    EXPECT_EQ(main.calls.size(), 2u);
    control<QCheckBox>(info, "chkIsPatient")->setChecked(false);
    control<QToolButton>(info, "imgLookUpPatientID")->click();
    ASSERT_EQ(main.calls.size(), 3u);
    EXPECT_EQ(main.calls[2].type, 2);

    // A read-only claim opens nothing.
    context.claim.blnClaimReadOnly = true;
    QTest::keyClick(control<QLineEdit>(info, "txtInsuredID"), Qt::Key_F5);
    QTest::keyClick(control<QLineEdit>(info, "txtPatientID"), Qt::Key_F5);
    EXPECT_EQ(main.calls.size(), 3u);
    // The read-only claim refuses without a word: the one box is still the warning from the start
    // of the test.
    EXPECT_EQ(boxes->boxes.size(), 1u);
}

TEST_F(ClaimTabsTest, IsPatientTickAndUntick)
{
    loadClaimWithInsured();
    // Unticking clears the patient but leaves the insured attached, which is why ticking again
    // further down can bring INS001 back.
    control<QCheckBox>(info, "chkIsPatient")->setChecked(false);
    EXPECT_FALSE(control<QLineEdit>(info, "txtPatientID")->isReadOnly());
    EXPECT_TRUE(control<QToolButton>(info, "imgLookUpPatientID")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientLastName")->text(), QString(""));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientSex")->Value(), QString(""));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientInsuredRelation")->Value(), QString(""));

    // Ticking copies the insured, relation "18" (self).
    control<QCheckBox>(info, "chkIsPatient")->setChecked(true);
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientID")->text(), QString("INS001"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientFirstName")->text(), QString("JOHN"));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientInsuredRelation")->Value(), QString("18"));
    EXPECT_TRUE(control<QLineEdit>(info, "txtPatientID")->isReadOnly());
    EXPECT_TRUE(changed());
}

TEST_F(ClaimTabsTest, IsPatientTickWithoutInsuredOnlyLocks)
{
    loadLookups();
    control<QCheckBox>(info, "chkIsPatient")->setChecked(false);
    control<QCheckBox>(info, "chkIsPatient")->setChecked(true);
    // "00" is also what LoadClaimInsured leaves for member 0 when the number box was already
    // empty. Code that asks whether an insured is attached has to read both "0" and "00" as none.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("00"));
    EXPECT_TRUE(control<QLineEdit>(info, "txtPatientID")->isReadOnly());
    EXPECT_FALSE(control<QToolButton>(info, "imgLookUpPatientID")->isEnabled());
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ClaimTabsTest, SameBillingProviderKeepsThePlanLists)
{
    loadClaimWithInsured();
    control<ucValuedCombo>(plans, "cmbSecondaryPayer")->setValue("11");
    // Choosing the provider that is already chosen must not refill the plan lists. A real change,
    // say to provider 2, resets the secondary plan to "0" and would fail both checks below.
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("1");
    EXPECT_EQ(control<ucValuedCombo>(plans, "cmbSecondaryPayer")->Value(), QString("11"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("1"));
}

TEST_F(ClaimTabsTest, LoadingMarksNothingAndLeavesTheRenderingPlans)
{
    loadClaimWithInsured();
    EXPECT_FALSE(changed());
    // Stays up to the end of the test, so each edit below counts as part of a load.
    app::FlagScope loading(context.claim.blnLoading);
    control<QLineEdit>(info, "txtClaimNumber")->setText("123");
    control<ucValuedCombo>(info, "cmbFilingInds")->setValue("CI");
    control<ucValuedCombo>(info, "cmbFacilities")->setValue("11");
    // Three rows at this point: the placeholder and plans 30 and 31. Provider 4 has one plan at
    // payer 100, so a refill would leave two rows and the comparison would notice it.
    const int plansBefore = control<QComboBox>(info, "cmbPayerInfoRend")->count();
    control<ucValuedCombo>(info, "cmbRenderingProviders")->setValue("4");
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->count(), plansBefore);
    EXPECT_FALSE(changed());
}

TEST_F(ClaimTabsTest, UserEditsMarkTheClaim)
{
    loadClaimWithInsured();
    struct Case
    {
        const char* what;
        // Run later, inside the loop, so each edit happens only after the mark has been taken off.
        std::function<void()> edit;
    } cases[] = {
        {"claim number",
         [&] { QTest::keyClicks(control<QLineEdit>(info, "txtClaimNumber"), "7"); }},
        {"filing indicator",
         [&] { control<ucValuedCombo>(info, "cmbFilingInds")->comboBox()->setCurrentIndex(2); }},
        {"facility",
         [&] { control<ucValuedCombo>(info, "cmbFacilities")->comboBox()->setCurrentIndex(1); }},
        {"rendering plan",
         [&] { control<QComboBox>(info, "cmbPayerInfoRend")->setCurrentIndex(2); }},
        {"rendering provider",
         [&] {
             // Row 2 is provider 4, a change from the loaded provider 3. This case has to come
             // after the rendering plan case: it refills that list for provider 4, whose single
             // plan at payer 100 leaves rows 0 and 1, and the other case needs row 2.
             control<ucValuedCombo>(info, "cmbRenderingProviders")->comboBox()->setCurrentIndex(2);
         }},
    };
    for (const auto& c : cases) {
        // Without this the first edit's mark would let the remaining cases pass whatever they did.
        context.claim.blnClaimChanged = false;
        c.edit();
        EXPECT_TRUE(changed()) << c.what;
    }
}

TEST_F(ClaimTabsTest, RenderingPlanListWidths)
{
    loadClaimWithInsured();
    // A hidden widget does not get the focus, and the width checked below depends on the list
    // having it.
    info->show();
    control<QComboBox>(info, "cmbPayerInfoRend")->setFocus();
    QApplication::processEvents();
    // The list is wide while it has the focus and goes back to its narrow width once a plan is
    // picked.
    EXPECT_EQ(info->payerInfoRendWidth(), 3000);
    control<QComboBox>(info, "cmbPayerInfoRend")->setCurrentIndex(2);
    EXPECT_EQ(info->payerInfoRendWidth(), 1335);
}

// A member number typed into the insured box and left: one insured of the plan's payer
// with that number is attached as a pick would; none says so at the box.
TEST_F(ClaimTabsTest, TypedInsuredNumberIsLookedUpWhenLeft)
{
    loadLookups();
    info->show();
    info->activateWindow();
    // The look-up hangs on focus moving between boxes, and Qt reports focus only in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(info.get()));
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("1");
    control<ucValuedCombo>(info, "cmbPayers")->setValue("10");
    // Only member 1 is made active. Member 2 stays as inserted, which the PAT002 case below relies
    // on.
    exec("UPDATE Members SET Active = 1 WHERE MemberID = 1");
    boxes->boxes.clear();

    control<QLineEdit>(info, "txtInsuredID")->setFocus();
    QTest::keyClicks(control<QLineEdit>(info, "txtInsuredID"), "ins001");
    // Moving the focus on is what starts the look-up; the keys alone only fill the box.
    control<QLineEdit>(info, "txtInsuredLastName")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text.toStdString();
    // A single match is attached directly, without opening the main window's member look-up.
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString("INS001"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredLastName")->text(), QString("DOE"));
    // "Is Patient?" is ticked from the start, so the insured found is copied to the patient too.
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("1"));

    // A number at another payer, or an inactive member's, names no insured of this plan.
    for (const char* number : {"INS001B", "PAT002", "NOPE"}) {
        boxes->boxes.clear();
        control<QLineEdit>(info, "txtInsuredID")->setFocus();
        // On the first pass INS001 is still attached, and the first key typed over it would be
        // swallowed with the number. Emptying the box first detaches the member, so the whole new
        // number is kept.
        control<QLineEdit>(info, "txtInsuredID")->clear();
        // INS001B belongs to member 1 but at payer 200, while plan 10 is at payer 100. PAT002 is
        // at payer 100 but its member is not active. NOPE is nowhere.
        QTest::keyClicks(control<QLineEdit>(info, "txtInsuredID"), number);
        control<QLineEdit>(info, "txtInsuredLastName")->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(boxes->boxes.size(), 1u) << number;
        EXPECT_TRUE(boxes->boxes[0].text.startsWith(
            QString("No insured member with the number \"%1\"").arg(number)))
            << boxes->boxes[0].text.toStdString();
        EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
        EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("0")) << number;
        // The focus comes back with the number selected, so the next key replaces it.
        EXPECT_TRUE(control<QLineEdit>(info, "txtInsuredID")->hasFocus()) << number;
        EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->selectedText(), QString(number))
            << number;
    }
}

// An organisation as the insured: the last name box is the widest of the row, and its
// tooltip holds the whole name.
TEST_F(ClaimTabsTest, AnOrganisationsNameHasRoom)
{
    loadLookups();
    info->resize(1000, 600);
    info->show();
    const QString name = "SPRINGFIELD PUBLIC SCHOOL TEACHERS DENTAL BENEFIT TRUST";
    control<QLineEdit>(info, "txtInsuredLastName")->setText(name);
    QApplication::processEvents();
    // The two checks together ask for last name wider than first name, and first name wider than
    // middle name.
    EXPECT_GT(control<QLineEdit>(info, "txtInsuredLastName")->width(),
              control<QLineEdit>(info, "txtInsuredFirstName")->width());
    EXPECT_GT(control<QLineEdit>(info, "txtInsuredFirstName")->width(),
              control<QLineEdit>(info, "txtInsuredMiddle")->width());
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredLastName")->toolTip(), name);
    // QLineEdit puts the cursor at the end after setText and scrolls to it, which would show only
    // the tail of a long name. The tab has to move it back to 0.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredLastName")->cursorPosition(), 0)
        << "the name is shown from its start";
}
