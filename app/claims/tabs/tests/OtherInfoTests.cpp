#include "app/claims/tabs/tests/ClaimTabsFixture.h"

#include "app/MainViews.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {
bool changed()
{
    return app::currentClaim().blnClaimChanged;
}
} // namespace

class OtherInfoTest : public ClaimTabsTest
{
protected:
    void SetUp() override
    {
        ClaimTabsTest::SetUp();
        loadLookups();
        app::FlagScope loading(app::currentClaim().blnLoading);
        mLoadData::LoadClaimReferrer(6);
        other->txtReferralNumber->setText("R-1");
        other->txtReferralDate->setText("01/02/2024");
    }
};

TEST_F(OtherInfoTest, StartState)
{
    frmTabOtherInfo fresh;
    EXPECT_TRUE(fresh.optTransType[0]->isChecked());
    EXPECT_EQ(fresh.optTransType[1]->objectName(), QString("optTransType(1)"));
    EXPECT_FALSE(fresh.txtDateAppliancePlaced->isEnabled());
    EXPECT_FALSE(fresh.lblMonthsRemaining->isEnabled());
    EXPECT_TRUE(fresh.txtAutoAccidentState->isHidden());
    EXPECT_TRUE(fresh.chkPatientConditionRelation4->isHidden());
    EXPECT_EQ(fresh.txtReferrerID->text(), QString("0"));
    EXPECT_TRUE(fresh.txtReferrerID->isHidden());
}

// Predetermination changes the form only; the lines lose their dates as pending edits
// that the claim save writes.
TEST_F(OtherInfoTest, PredeterminationClearsReferralAndServiceDatesOnTheForm)
{
    app::currentClaim().lngCurClaimID = 9;
    exec("INSERT INTO ClaimsDetails (ClaimID, LineID, ServiceDate) VALUES "
         "(9, 1, '2024-03-01 00:00:00'), (9, 2, '2024-03-02 00:00:00')");
    grid::DataGrid lines;
    lines.setObjectName("jsDetail");
    const LinesGrid registered(&lines);
    lines.setColumns({grid::Column{.key = "ClaimID"}, grid::Column{.key = "LineID"},
                      grid::Column{.key = "ServiceDate", .kind = grid::ColumnKind::Date}});
    lines.setRows({{9, 1, QDate(2024, 3, 1)}, {9, 2, QDate(2024, 3, 2)}});

    // No keeps everything as it was.
    boxes->answers = {msgbox::vbNo};
    other->optTransType[1]->click();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.endsWith("Do you want to continue?"));
    EXPECT_TRUE(other->optTransType[0]->isChecked());
    EXPECT_FALSE(changed());
    EXPECT_EQ(other->txtReferralNumber->text(), QString("R-1"));
    EXPECT_TRUE(other->txtReferralNumber->isEnabled());
    EXPECT_FALSE(lines.value(0, 2).isNull());

    boxes->answers = {msgbox::vbYes};
    other->optTransType[1]->click();
    EXPECT_TRUE(other->optTransType[1]->isChecked());
    EXPECT_TRUE(changed());
    EXPECT_EQ(other->txtReferringProviderID->text(), QString(""));
    EXPECT_EQ(other->txtReferrerID->text(), QString("0"));
    EXPECT_EQ(other->txtReferringProviderLastName->text(), QString(""));
    EXPECT_EQ(other->txtReferralNumber->text(), QString(""));
    EXPECT_EQ(other->txtReferralDate->text(), QString(""));
    for (QWidget* w : std::initializer_list<QWidget*>{
             other->lblReferringProvideriD, other->txtReferringProviderID,
             other->imgLookUpReferringProvider, other->lblReferralNumber, other->txtReferralNumber,
             other->lblReferralDate, other->txtReferralDate, other->imgReferralDateLookUp})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(lines.value(0, 2).isNull());
    EXPECT_TRUE(lines.value(1, 2).isNull());
    EXPECT_TRUE(lines.hasPendingChanges());
    EXPECT_EQ(oConnection
                  ->scalar("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = 9 AND "
                           "ServiceDate IS NOT NULL")
                  .toInt(),
              2);

    other->optTransType[0]->click();
    EXPECT_TRUE(other->txtReferralNumber->isEnabled());
    EXPECT_TRUE(other->imgLookUpReferringProvider->isEnabled());
    EXPECT_EQ(other->txtReferralNumber->text(), QString(""));

    // Nothing left to clear: no question.
    boxes->boxes.clear();
    other->optTransType[1]->click();
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(other->optTransType[1]->isChecked());
}

TEST_F(OtherInfoTest, PredeterminationWhileLoadingLeavesTheLines)
{
    grid::DataGrid lines;
    lines.setObjectName("jsDetail");
    const LinesGrid registered(&lines);
    lines.setColumns({grid::Column{.key = "ClaimID"}, grid::Column{.key = "LineID"},
                      grid::Column{.key = "ServiceDate", .kind = grid::ColumnKind::Date}});
    lines.setRows({{9, 1, QDate(2024, 3, 1)}});
    app::FlagScope loading(app::currentClaim().blnLoading);
    other->optTransType[1]->setChecked(true);
    EXPECT_FALSE(other->txtReferralNumber->isEnabled());
    EXPECT_FALSE(lines.hasPendingChanges());
    EXPECT_FALSE(changed());
}

TEST_F(OtherInfoTest, TypingOverTheReferringProvider)
{
    QTest::keyClick(other->txtReferringProviderID, Qt::Key_X);
    EXPECT_EQ(other->txtReferringProviderID->text(), QString(""));
    EXPECT_EQ(other->txtReferringProviderFirstName->text(), QString(""));
    EXPECT_EQ(other->txtReferringProviderLastName->text(), QString(""));
    EXPECT_EQ(other->txtReferringProviderMiddle->text(), QString(""));
    EXPECT_EQ(other->cmbReferringProviderType->Value(), QString(""));
    EXPECT_EQ(other->txtReferrerID->text(), QString("0"));
    QTest::keyClicks(other->txtReferringProviderID, "ab");
    EXPECT_EQ(other->txtReferringProviderID->text(), QString("AB"));
    EXPECT_TRUE(changed());
}

TEST_F(OtherInfoTest, OrthodonticsFields)
{
    other->chkOrthodontics->click();
    EXPECT_TRUE(other->txtDateAppliancePlaced->isEnabled());
    EXPECT_TRUE(other->imgDateAppliancePlacedLookUp->isEnabled());
    EXPECT_TRUE(other->txtMonthsRemaining->isEnabled());
    other->txtDateAppliancePlaced->setText("05/05/2024");
    other->txtMonthsRemaining->setText("12");
    other->chkOrthodontics->click();
    EXPECT_FALSE(other->txtDateAppliancePlaced->isEnabled());
    EXPECT_FALSE(other->lblDateAppliancePlaced->isEnabled());
    EXPECT_FALSE(other->txtMonthsRemaining->isEnabled());
    EXPECT_EQ(other->txtDateAppliancePlaced->text(), QString(""));
    EXPECT_EQ(other->txtMonthsRemaining->text(), QString(""));
}

TEST_F(OtherInfoTest, AccidentFieldsFollowBoxesACAndD)
{
    auto shown = [&] {
        return !other->txtAutoAccidentState->isHidden() &&
               !other->txtAutoAccidentDate->isHidden() &&
               !other->lblAutoAccidentState->isHidden() &&
               !other->imgLookUpAutoAccidentDate->isHidden();
    };
    other->chkPatientConditionRelation2->click();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(changed());

    other->chkPatientConditionRelation1->click();
    EXPECT_TRUE(shown());
    other->txtAutoAccidentState->setText("NY");
    other->txtAutoAccidentDate->setText("02/02/2024");
    other->chkPatientConditionRelation3->click();
    other->chkPatientConditionRelation1->click();
    EXPECT_TRUE(shown()); // c is still ticked
    EXPECT_EQ(other->txtAutoAccidentState->text(), QString("NY"));
    other->chkPatientConditionRelation4->setChecked(true); // the stored value of box d
    other->chkPatientConditionRelation3->click();
    EXPECT_TRUE(shown());
    other->chkPatientConditionRelation4->setChecked(false);
    EXPECT_FALSE(shown());
    EXPECT_EQ(other->txtAutoAccidentState->text(), QString(""));
    EXPECT_EQ(other->txtAutoAccidentDate->text(), QString(""));
    EXPECT_TRUE(other->chkPatientConditionRelation4->isHidden());
}

TEST_F(OtherInfoTest, PickersOpenOnF5Only)
{
    QString pickedReferrer;
    app::mainViews().pickReferringProvider = [&](const QString& id) { pickedReferrer = id; };
    QTest::keyClick(other->txtReferralDate, Qt::Key_F5);
    QTest::keyClick(other->txtReferralDate, Qt::Key_Return);
    other->imgLookUpAutoAccidentState->click();
    QTest::keyClick(other->txtOtherFacilityState, Qt::Key_F5);
    other->imgLookUpReferringProvider->click();
    ASSERT_EQ(main.calls.size(), 3u);
    EXPECT_EQ(main.calls[0].what, QString("PickDate"));
    EXPECT_EQ(main.calls[0].text, QString("txtReferralDate"));
    EXPECT_EQ(main.calls[1].what, QString("StatesLookUp"));
    EXPECT_EQ(main.calls[1].text, QString("txtAutoAccidentState"));
    EXPECT_EQ(main.calls[2].text, QString("txtOtherFacilityState"));
    EXPECT_EQ(pickedReferrer, QString("REF123"));

    // A locked claim opens nothing, except the facility state's own picture.
    app::currentClaim().blnClaimReadOnly = true;
    pickedReferrer.clear();
    QTest::keyClick(other->txtDateAppliancePlaced, Qt::Key_F5);
    other->imgLookUpAutoAccidentDate->click();
    QTest::keyClick(other->txtReferringProviderID, Qt::Key_F5);
    QTest::keyClick(other->txtOtherFacilityState, Qt::Key_F5);
    EXPECT_EQ(main.calls.size(), 3u);
    EXPECT_TRUE(pickedReferrer.isEmpty());
    other->imgLookUpState->click();
    EXPECT_EQ(main.calls.size(), 4u);
}

TEST_F(OtherInfoTest, RemarksStayOnOneLineInCapitals)
{
    other->txtRemarks->setFocus();
    QTest::keyClicks(other->txtRemarks, "first");
    QTest::keyClick(other->txtRemarks, Qt::Key_Return);
    QTest::keyClicks(other->txtRemarks, " part");
    EXPECT_EQ(other->txtRemarks->toPlainText(), QString("FIRST PART"));
    QApplication::clipboard()->setText("two\nlines");
    other->txtRemarks->paste();
    EXPECT_EQ(other->txtRemarks->toPlainText(), QString("FIRST PARTTWO LINES"));
    EXPECT_TRUE(changed());
}

TEST_F(OtherInfoTest, FieldsMarkOnlyWhenNotLoading)
{
    {
        app::FlagScope loading(app::currentClaim().blnLoading);
        other->txtPreAuthorizationNumber->setText("P1");
        other->txtRemarks->setPlainText("X");
        other->chkEPSDT->setChecked(true);
        other->chkOrthodontics->setChecked(true);
        other->cmbOtherFacilityType->setValue("");
        EXPECT_FALSE(changed());
    }
    QTest::keyClicks(other->txtMedicaidResubmissionCode, "r");
    EXPECT_EQ(other->txtMedicaidResubmissionCode->text(), QString("R"));
    EXPECT_TRUE(changed());
}
