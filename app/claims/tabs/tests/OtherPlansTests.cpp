/*
 * Checks how the secondary and tertiary plans of a claim stay in step with their payer IDs and
 * insured persons. The set-up loads both plans under the loading flag, and the tests then choose
 * plans, type over an insured, open look-ups or refill the lists. An action on one plan must leave
 * the other alone, except for the refill, which resets both. A member ID of 0 with an empty
 * insured ID stands for no insured attached.
 */
#include "app/claims/tabs/tests/ClaimTabsFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/testsupport/Controls.h"
#include "ui/controls/ucValuedCombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using testsupport::control;

class OtherPlansTest : public ClaimTabsTest
{
protected:
    void SetUp() override
    {
        ClaimTabsTest::SetUp();
        loadClaimWithInsured();
        app::FlagScope loading(context.claim.blnLoading);
        // For each plan the combo box is set before its insured is loaded, because choosing a
        // different plan can empty the insured. The two numbers passed to each load reappear on
        // the form as member ID and payer ID: 1 and 200 for the secondary, 2 and 100 for the
        // tertiary.
        control<ucValuedCombo>(plans, "cmbSecondaryPayer")->setValue("11");
        mLoadData::LoadSecondaryInsured(tabs(), 1, 200);
        control<ucValuedCombo>(plans, "cmbTerciaryPayer")->setValue("10");
        mLoadData::LoadTertiaryInsured(tabs(), 2, 100);
    }
};

TEST_F(OtherPlansTest, LoadedWithoutMarkingButWithPayerIds)
{
    EXPECT_FALSE(context.claim.blnClaimChanged);
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryPayerID")->text(), QString("200"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryPayerID")->text(), QString("100"));
    // The shared tab state has to remember the same plan that the combo box shows after a load.
    EXPECT_EQ(mLoadData::tabsState().strCurSecondaryPlan, QString("11"));
    EXPECT_TRUE(control<QLineEdit>(plans, "txtSecondaryInsuredLastName")->isReadOnly());
}

TEST_F(OtherPlansTest, SamePlanOnlyMarks)
{
    // Choosing plan 11 again counts as an edit, so the claim is marked, but the insured with
    // member ID 1 stays attached.
    control<ucValuedCombo>(plans, "cmbSecondaryPayer")->setValue("11");
    EXPECT_TRUE(context.claim.blnClaimChanged);
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredID")->text(), QString("INS001B"));
}

TEST_F(OtherPlansTest, AnotherPlanDetachesItsInsured)
{
    // Picks the entry through the inner combo box, finding its index by the stored plan value. The
    // payer ID follows the new plan and the secondary insured is emptied, while the tertiary one
    // keeps member ID 2.
    control<ucValuedCombo>(plans, "cmbSecondaryPayer")
        ->comboBox()
        ->setCurrentIndex(
            control<ucValuedCombo>(plans, "cmbSecondaryPayer")->comboBox()->findData("12"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryPayerID")->text(), QString("-5"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredFirstName")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredMemberID")->text(), QString("2"));
}

TEST_F(OtherPlansTest, TypingOverTheTertiaryInsured)
{
    // The key only detaches the loaded insured and is not entered, so the ID is empty instead of
    // "Z". The secondary insured keeps its ID and member ID.
    QTest::keyClick(control<QLineEdit>(plans, "txtTerciaryInsuredID"), Qt::Key_Z);
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredFirstName")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredLastName")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredID")->text(), QString("INS001B"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredMemberID")->text(), QString("1"));
    EXPECT_TRUE(context.claim.blnClaimChanged);
}

TEST_F(OtherPlansTest, LookUpKeys)
{
    // The plan is set first because a change of plan empties the insured ID that is typed next.
    control<ucValuedCombo>(plans, "cmbSecondaryPayer")->setValue("0");
    control<QLineEdit>(plans, "txtSecondaryInsuredID")->setText("abc");
    QTest::keyClick(control<QLineEdit>(plans, "txtSecondaryInsuredID"), Qt::Key_F5);
    control<QToolButton>(plans, "imgLookUpTerciaryInsuredID")->click();
    ASSERT_EQ(main.calls.size(), 2u);
    // The type tells the look-up which insured to fill: 3 for the secondary, 4 for the tertiary.
    // The typed ID is handed over in capitals.
    EXPECT_EQ(main.calls[0].type, 3);
    EXPECT_EQ(main.calls[0].text, QString("ABC"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryPayerID")->text(),
              QString("0")); // the picker looks at payer 0
    EXPECT_EQ(main.calls[1].type, 4);

    // On a locked claim neither F5 nor the button may add a call, so the count stays at 2.
    context.claim.blnClaimReadOnly = true;
    QTest::keyClick(control<QLineEdit>(plans, "txtSecondaryInsuredID"), Qt::Key_F5);
    control<QToolButton>(plans, "imgLookUpSecondaryInsuredID")->click();
    EXPECT_EQ(main.calls.size(), 2u);
}

TEST_F(OtherPlansTest, RefillOfThePlanListsResetsBothPlans)
{
    // Refilling the lists drops both chosen plans with their insured, and also the insured on the
    // claim information tab. Code that loads a claim therefore has to fill the lists before it
    // sets plans and insured.
    mLoadData::LoadPayerPlanCombos(tabs());
    EXPECT_EQ(control<ucValuedCombo>(plans, "cmbSecondaryPayer")->Value(), QString("0"));
    EXPECT_EQ(control<ucValuedCombo>(plans, "cmbTerciaryPayer")->Value(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryPayerID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString(""));
}
