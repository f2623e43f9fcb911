#include "app/claims/tabs/tests/ClaimTabsFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"
#include "ui/controls/ucValuedCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
bool changed()
{
    return app::currentClaim().blnClaimChanged;
}
} // namespace

TEST_F(ClaimTabsTest, ClaimInfoStartState)
{
    EXPECT_TRUE(info->chkIsPatient->isChecked());
    EXPECT_TRUE(info->txtPatientID->isReadOnly());
    EXPECT_FALSE(info->imgLookUpPatientID->isEnabled());
    for (auto* box : {info->txtInsuredMemberID, info->txtPatientMemberID, info->txtPayerID}) {
        EXPECT_EQ(box->text(), QString("0")) << box->objectName().toStdString();
        EXPECT_TRUE(box->isHidden());
    }
    EXPECT_EQ(info->txtClaimNumber->maxLength(), 38);
    EXPECT_EQ(info->txtInsuredID->maxLength(), 80);
    EXPECT_TRUE(info->txtBatchNumber->isReadOnly());
    EXPECT_FALSE(changed());
}

TEST_F(ClaimTabsTest, ChoosingNoPlanDetachesInsuredAndPatient)
{
    loadClaimWithInsured();
    info->cmbPayers->comboBox()->setCurrentIndex(0); // "<PAYER PLAN>"
    EXPECT_EQ(info->txtPayerID->text(), QString("0"));
    EXPECT_EQ(app::currentClaim().strCurPayerPlan, QString("0"));
    EXPECT_EQ(info->txtInsuredID->text(), QString(""));
    EXPECT_EQ(info->txtInsuredMemberID->text(), QString("0"));
    EXPECT_EQ(info->txtInsuredFirstName->text(), QString(""));
    EXPECT_EQ(info->txtPatientMemberID->text(), QString("0"));
    EXPECT_EQ(info->txtPatientID->text(), QString(""));
    EXPECT_EQ(info->txtPatientBirthDate->text(), QString(""));
    EXPECT_EQ(info->cmbPatientInsuredRelation->Value(), QString(""));
    EXPECT_EQ(info->cmbPayerInfoRend->count(), 1);
    EXPECT_TRUE(changed());
}

TEST_F(ClaimTabsTest, TypingOverAnAttachedInsured)
{
    loadClaimWithInsured();
    info->txtInsuredID->setFocus();
    info->txtInsuredID->end(false);
    QTest::keyClick(info->txtInsuredID, Qt::Key_X);
    // The whole number goes, with the names and the patient copied from it.
    EXPECT_EQ(info->txtInsuredID->text(), QString(""));
    EXPECT_EQ(info->txtInsuredMemberID->text(), QString("0"));
    EXPECT_EQ(info->txtInsuredLastName->text(), QString(""));
    EXPECT_EQ(info->txtPatientMemberID->text(), QString("0"));
    EXPECT_EQ(info->txtPatientID->text(), QString(""));
    EXPECT_EQ(info->txtPatientFirstName->text(), QString(""));
    EXPECT_TRUE(info->txtPatientID->isReadOnly()); // still "Is Patient?"
    EXPECT_TRUE(changed());

    // Typing again keeps what is typed, in capitals.
    QTest::keyClicks(info->txtInsuredID, "ab1");
    EXPECT_EQ(info->txtInsuredID->text(), QString("AB1"));
    EXPECT_EQ(info->txtInsuredMemberID->text(), QString("0"));
}

TEST_F(ClaimTabsTest, TypingWithNothingAttachedOnlyMarks)
{
    loadLookups();
    EXPECT_FALSE(changed());
    QTest::keyClicks(info->txtInsuredID, "a");
    EXPECT_EQ(info->txtInsuredID->text(), QString("A"));
    EXPECT_EQ(info->txtInsuredMemberID->text(), QString("0"));
    EXPECT_TRUE(changed());
}

TEST_F(ClaimTabsTest, MemberLookUpKeys)
{
    loadLookups();
    // No primary plan: warning, focus to the plan list, no look-up.
    info->show();
    QTest::keyClick(info->txtInsuredID, Qt::Key_F5);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              QString("Please select a Primary Plan before selecting the Insured or Patient."));
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
    EXPECT_TRUE(main.calls.empty());

    info->cmbBillingProviders->setValue("1");
    info->cmbPayers->setValue("10");
    info->txtInsuredID->setText("INS");
    QTest::keyClick(info->txtInsuredID, Qt::Key_Return);
    QTest::keyClick(info->txtInsuredID, Qt::Key_A); // other keys do nothing
    info->imgLookUpInsuredID->click();
    ASSERT_EQ(main.calls.size(), 2u);
    EXPECT_EQ(main.calls[0].type, 1);
    EXPECT_EQ(main.calls[0].text, QString("INS"));
    // The patient number is locked while "Is Patient?" is ticked.
    QTest::keyClick(info->txtPatientID, Qt::Key_F5);
    EXPECT_EQ(main.calls.size(), 2u);
    info->chkIsPatient->setChecked(false);
    info->imgLookUpPatientID->click();
    ASSERT_EQ(main.calls.size(), 3u);
    EXPECT_EQ(main.calls[2].type, 2);

    // A read-only claim opens nothing.
    app::currentClaim().blnClaimReadOnly = true;
    QTest::keyClick(info->txtInsuredID, Qt::Key_F5);
    QTest::keyClick(info->txtPatientID, Qt::Key_F5);
    EXPECT_EQ(main.calls.size(), 3u);
    EXPECT_EQ(boxes->boxes.size(), 1u);
}

TEST_F(ClaimTabsTest, IsPatientTickAndUntick)
{
    loadClaimWithInsured();
    info->chkIsPatient->setChecked(false);
    EXPECT_FALSE(info->txtPatientID->isReadOnly());
    EXPECT_TRUE(info->imgLookUpPatientID->isEnabled());
    EXPECT_EQ(info->txtPatientMemberID->text(), QString("0"));
    EXPECT_EQ(info->txtPatientID->text(), QString(""));
    EXPECT_EQ(info->txtPatientLastName->text(), QString(""));
    EXPECT_EQ(info->cmbPatientSex->Value(), QString(""));
    EXPECT_EQ(info->cmbPatientInsuredRelation->Value(), QString(""));

    // Ticking copies the insured, relation "18" (self).
    info->chkIsPatient->setChecked(true);
    EXPECT_EQ(info->txtPatientMemberID->text(), QString("1"));
    EXPECT_EQ(info->txtPatientID->text(), QString("INS001"));
    EXPECT_EQ(info->txtPatientFirstName->text(), QString("JOHN"));
    EXPECT_EQ(info->cmbPatientInsuredRelation->Value(), QString("18"));
    EXPECT_TRUE(info->txtPatientID->isReadOnly());
    EXPECT_TRUE(changed());
}

TEST_F(ClaimTabsTest, IsPatientTickWithoutInsuredOnlyLocks)
{
    loadLookups();
    info->chkIsPatient->setChecked(false);
    info->chkIsPatient->setChecked(true);
    EXPECT_EQ(info->txtInsuredMemberID->text(), QString("00"));
    EXPECT_TRUE(info->txtPatientID->isReadOnly());
    EXPECT_FALSE(info->imgLookUpPatientID->isEnabled());
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ClaimTabsTest, SameBillingProviderKeepsThePlanLists)
{
    loadClaimWithInsured();
    plans->cmbSecondaryPayer->setValue("11");
    info->cmbBillingProviders->setValue("1");
    EXPECT_EQ(plans->cmbSecondaryPayer->Value(), QString("11"));
    EXPECT_EQ(info->txtInsuredMemberID->text(), QString("1"));
}

TEST_F(ClaimTabsTest, LoadingMarksNothingAndLeavesTheRenderingPlans)
{
    loadClaimWithInsured();
    EXPECT_FALSE(changed());
    app::FlagScope loading(app::currentClaim().blnLoading);
    info->txtClaimNumber->setText("123");
    info->cmbFilingInds->setValue("CI");
    info->cmbFacilities->setValue("11");
    const int plansBefore = info->cmbPayerInfoRend->count();
    info->cmbRenderingProviders->setValue("4");
    EXPECT_EQ(info->cmbPayerInfoRend->count(), plansBefore);
    EXPECT_FALSE(changed());
}

TEST_F(ClaimTabsTest, UserEditsMarkTheClaim)
{
    loadClaimWithInsured();
    struct Case
    {
        const char* what;
        std::function<void()> edit;
    } cases[] = {
        {"claim number", [&] { QTest::keyClicks(info->txtClaimNumber, "7"); }},
        {"filing indicator", [&] { info->cmbFilingInds->comboBox()->setCurrentIndex(2); }},
        {"facility", [&] { info->cmbFacilities->comboBox()->setCurrentIndex(1); }},
        {"rendering plan", [&] { info->cmbPayerInfoRend->setCurrentIndex(2); }},
        {"rendering provider",
         [&] { info->cmbRenderingProviders->comboBox()->setCurrentIndex(2); }},
    };
    for (const auto& c : cases) {
        app::currentClaim().blnClaimChanged = false;
        c.edit();
        EXPECT_TRUE(changed()) << c.what;
    }
}

TEST_F(ClaimTabsTest, RenderingPlanListWidths)
{
    loadClaimWithInsured();
    info->show();
    info->cmbPayerInfoRend->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(info->payerInfoRendWidth(), 3000);
    info->cmbPayerInfoRend->setCurrentIndex(2);
    EXPECT_EQ(info->payerInfoRendWidth(), 1335);
}

// A member number typed into the insured box and left: one insured of the plan's payer
// with that number is attached as a pick would; none says so at the box.
TEST_F(ClaimTabsTest, TypedInsuredNumberIsLookedUpWhenLeft)
{
    loadLookups();
    info->show();
    info->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(info.get()));
    info->cmbBillingProviders->setValue("1");
    info->cmbPayers->setValue("10");
    exec("UPDATE Members SET Active = 1 WHERE MemberID = 1");
    boxes->boxes.clear();

    info->txtInsuredID->setFocus();
    QTest::keyClicks(info->txtInsuredID, "ins001");
    info->txtInsuredLastName->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text.toStdString();
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(info->txtInsuredMemberID->text(), QString("1"));
    EXPECT_EQ(info->txtInsuredID->text(), QString("INS001"));
    EXPECT_EQ(info->txtInsuredLastName->text(), QString("DOE"));
    EXPECT_EQ(info->txtPatientMemberID->text(), QString("1"));

    // A number at another payer, or an inactive member's, names no insured of this plan.
    for (const char* number : {"INS001B", "PAT002", "NOPE"}) {
        boxes->boxes.clear();
        info->txtInsuredID->setFocus();
        info->txtInsuredID->clear();
        QTest::keyClicks(info->txtInsuredID, number);
        info->txtInsuredLastName->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(boxes->boxes.size(), 1u) << number;
        EXPECT_TRUE(boxes->boxes[0].text.startsWith(
            QString("No insured member with the number \"%1\"").arg(number)))
            << boxes->boxes[0].text.toStdString();
        EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
        EXPECT_EQ(info->txtInsuredMemberID->text(), QString("0")) << number;
        EXPECT_TRUE(info->txtInsuredID->hasFocus()) << number;
        EXPECT_EQ(info->txtInsuredID->selectedText(), QString(number)) << number;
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
    info->txtInsuredLastName->setText(name);
    QApplication::processEvents();
    EXPECT_GT(info->txtInsuredLastName->width(), info->txtInsuredFirstName->width());
    EXPECT_GT(info->txtInsuredFirstName->width(), info->txtInsuredMiddle->width());
    EXPECT_EQ(info->txtInsuredLastName->toolTip(), name);
    EXPECT_EQ(info->txtInsuredLastName->cursorPosition(), 0) << "the name is shown from its start";
}
