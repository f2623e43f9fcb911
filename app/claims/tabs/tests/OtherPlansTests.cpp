#include "app/claims/tabs/tests/ClaimTabsFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"
#include "ui/controls/ucValuedCombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

class OtherPlansTest : public ClaimTabsTest
{
protected:
    void SetUp() override
    {
        ClaimTabsTest::SetUp();
        loadClaimWithInsured();
        app::FlagScope loading(app::currentClaim().blnLoading);
        plans->cmbSecondaryPayer->setValue("11");
        mLoadData::LoadSecondaryInsured(1, 200);
        plans->cmbTerciaryPayer->setValue("10");
        mLoadData::LoadTertiaryInsured(2, 100);
    }
};

TEST_F(OtherPlansTest, LoadedWithoutMarkingButWithPayerIds)
{
    EXPECT_FALSE(app::currentClaim().blnClaimChanged);
    EXPECT_EQ(plans->txtSecondaryPayerID->text(), QString("200"));
    EXPECT_EQ(plans->txtTerciaryPayerID->text(), QString("100"));
    EXPECT_EQ(mLoadData::tabsState().strCurSecondaryPlan, QString("11"));
    EXPECT_TRUE(plans->txtSecondaryInsuredLastName->isReadOnly());
}

TEST_F(OtherPlansTest, SamePlanOnlyMarks)
{
    plans->cmbSecondaryPayer->setValue("11");
    EXPECT_TRUE(app::currentClaim().blnClaimChanged);
    EXPECT_EQ(plans->txtSecondaryInsuredMemberID->text(), QString("1"));
    EXPECT_EQ(plans->txtSecondaryInsuredID->text(), QString("INS001B"));
}

TEST_F(OtherPlansTest, AnotherPlanDetachesItsInsured)
{
    plans->cmbSecondaryPayer->comboBox()->setCurrentIndex(
        plans->cmbSecondaryPayer->comboBox()->findData("12"));
    EXPECT_EQ(plans->txtSecondaryPayerID->text(), QString("-5"));
    EXPECT_EQ(plans->txtSecondaryInsuredID->text(), QString(""));
    EXPECT_EQ(plans->txtSecondaryInsuredMemberID->text(), QString("0"));
    EXPECT_EQ(plans->txtSecondaryInsuredFirstName->text(), QString(""));
    EXPECT_EQ(plans->txtTerciaryInsuredMemberID->text(), QString("2"));
}

TEST_F(OtherPlansTest, TypingOverTheTertiaryInsured)
{
    QTest::keyClick(plans->txtTerciaryInsuredID, Qt::Key_Z);
    EXPECT_EQ(plans->txtTerciaryInsuredID->text(), QString(""));
    EXPECT_EQ(plans->txtTerciaryInsuredMemberID->text(), QString("0"));
    EXPECT_EQ(plans->txtTerciaryInsuredFirstName->text(), QString(""));
    EXPECT_EQ(plans->txtTerciaryInsuredLastName->text(), QString(""));
    EXPECT_EQ(plans->txtSecondaryInsuredID->text(), QString("INS001B"));
    EXPECT_EQ(plans->txtSecondaryInsuredMemberID->text(), QString("1"));
    EXPECT_TRUE(app::currentClaim().blnClaimChanged);
}

TEST_F(OtherPlansTest, LookUpKeys)
{
    plans->cmbSecondaryPayer->setValue("0");
    plans->txtSecondaryInsuredID->setText("abc");
    QTest::keyClick(plans->txtSecondaryInsuredID, Qt::Key_F5);
    plans->imgLookUpTerciaryInsuredID->click();
    ASSERT_EQ(main.calls.size(), 2u);
    EXPECT_EQ(main.calls[0].type, 3);
    EXPECT_EQ(main.calls[0].text, QString("ABC"));
    EXPECT_EQ(plans->txtSecondaryPayerID->text(), QString("0")); // the picker looks at payer 0
    EXPECT_EQ(main.calls[1].type, 4);

    app::currentClaim().blnClaimReadOnly = true;
    QTest::keyClick(plans->txtSecondaryInsuredID, Qt::Key_F5);
    plans->imgLookUpSecondaryInsuredID->click();
    EXPECT_EQ(main.calls.size(), 2u);
}

TEST_F(OtherPlansTest, RefillOfThePlanListsResetsBothPlans)
{
    mLoadData::LoadPayerPlanCombos();
    EXPECT_EQ(plans->cmbSecondaryPayer->Value(), QString("0"));
    EXPECT_EQ(plans->cmbTerciaryPayer->Value(), QString("0"));
    EXPECT_EQ(plans->txtSecondaryPayerID->text(), QString("0"));
    EXPECT_EQ(plans->txtSecondaryInsuredMemberID->text(), QString("0"));
    EXPECT_EQ(plans->txtTerciaryInsuredID->text(), QString(""));
    EXPECT_EQ(info->txtInsuredID->text(), QString(""));
}
