#include "app/claims/tabs/tests/ClaimTabsFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/shell/mGlobals.h"
#include "app/testsupport/Controls.h"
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

using testsupport::control;

class OtherInfoTest : public ClaimTabsTest
{
protected:
    void SetUp() override
    {
        ClaimTabsTest::SetUp();
        loadLookups();
        // The flag stays raised until this local leaves scope at the end of SetUp, so the referrer
        // and the two texts below count as loaded data. Without it, checks that changed() is still
        // false would start from an already marked claim.
        app::FlagScope loading(context.claim.blnLoading);
        mLoadData::LoadClaimReferrer(tabs(), 6);
        control<QLineEdit>(other, "txtReferralNumber")->setText("R-1");
        control<QLineEdit>(other, "txtReferralDate")->setText("01/02/2024");
    }
};

// Builds a separate tab set and form, because the fixture's own form already holds a loaded
// referrer and would not show the untouched defaults, such as a referrer ID of 0.
TEST_F(OtherInfoTest, StartState)
{
    claimtabs::ClaimTabSet own(context);
    frmTabOtherInfo fresh(own);
    EXPECT_TRUE(control<QRadioButton>(&fresh, "optTransType(0)")->isChecked());
    // The parentheses and index are part of the object name itself, so each option button is found
    // by its full string.
    EXPECT_EQ(control<QRadioButton>(&fresh, "optTransType(1)")->objectName(),
              QString("optTransType(1)"));
    EXPECT_FALSE(control<QLineEdit>(&fresh, "txtDateAppliancePlaced")->isEnabled());
    EXPECT_FALSE(control<QLabel>(&fresh, "lblMonthsRemaining")->isEnabled());
    // isHidden() is used instead of isVisible() because this form is never shown: isVisible()
    // would be false for every child, while isHidden() is true only for the ones hidden on
    // purpose.
    EXPECT_TRUE(control<QLineEdit>(&fresh, "txtAutoAccidentState")->isHidden());
    EXPECT_TRUE(control<QCheckBox>(&fresh, "chkPatientConditionRelation4")->isHidden());
    EXPECT_EQ(control<QLineEdit>(&fresh, "txtReferrerID")->text(), QString("0"));
    EXPECT_TRUE(control<QLineEdit>(&fresh, "txtReferrerID")->isHidden());
}

// Predetermination changes the form only; the lines lose their dates as pending edits
// that the claim save writes.
TEST_F(OtherInfoTest, PredeterminationClearsReferralAndServiceDatesOnTheForm)
{
    context.claim.lngCurClaimID = 9;
    // The table rows and the grid rows below describe the same two lines of claim 9, so the test
    // can tell a change in the grid from a write to the database.
    exec("INSERT INTO ClaimsDetails (ClaimID, LineID, ServiceDate) VALUES "
         "(9, 1, '2024-03-01 00:00:00'), (9, 2, '2024-03-02 00:00:00')");
    grid::DataGrid lines;
    lines.setObjectName("jsDetail");
    // Ties the grid to the context so that the form can reach the lines. Declared after the grid,
    // it is destroyed before the grid it points to.
    const LinesGrid registered(context, &lines);
    // ServiceDate is the third column, hence the index 2 in the value() checks that follow.
    lines.setColumns({grid::Column{.key = "ClaimID"}, grid::Column{.key = "LineID"},
                      grid::Column{.key = "ServiceDate", .kind = grid::ColumnKind::Date}});
    lines.setRows({{9, 1, QDate(2024, 3, 1)}, {9, 2, QDate(2024, 3, 2)}});

    // No keeps everything as it was.
    boxes->answers = {msgbox::vbNo};
    // The question is asked inside click(), so the answer has to be queued beforehand. With No,
    // the option falls back to button 0 and neither the referral fields, the lines nor the change
    // mark move.
    control<QRadioButton>(other, "optTransType(1)")->click();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.endsWith("Do you want to continue?"));
    EXPECT_TRUE(control<QRadioButton>(other, "optTransType(0)")->isChecked());
    EXPECT_FALSE(changed());
    EXPECT_EQ(control<QLineEdit>(other, "txtReferralNumber")->text(), QString("R-1"));
    EXPECT_TRUE(control<QLineEdit>(other, "txtReferralNumber")->isEnabled());
    EXPECT_FALSE(lines.value(0, 2).isNull());

    boxes->answers = {msgbox::vbYes};
    // The same click answered with Yes goes through: the referrer is detached (ID back to 0), the
    // referral texts are emptied and the claim is marked.
    control<QRadioButton>(other, "optTransType(1)")->click();
    EXPECT_TRUE(control<QRadioButton>(other, "optTransType(1)")->isChecked());
    EXPECT_TRUE(changed());
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferrerID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderLastName")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferralNumber")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferralDate")->text(), QString(""));
    // Labels and picker buttons must be disabled together with their fields. The object name is
    // streamed so that a failure tells which widget of the loop was left enabled.
    for (QWidget* w :
         std::initializer_list<QWidget*>{control<QLabel>(other, "lblReferringProvideriD"),
                                         control<QLineEdit>(other, "txtReferringProviderID"),
                                         control<QToolButton>(other, "imgLookUpReferringProvider"),
                                         control<QLabel>(other, "lblReferralNumber"),
                                         control<QLineEdit>(other, "txtReferralNumber"),
                                         control<QLabel>(other, "lblReferralDate"),
                                         control<QLineEdit>(other, "txtReferralDate"),
                                         control<QToolButton>(other, "imgReferralDateLookUp")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(lines.value(0, 2).isNull());
    EXPECT_TRUE(lines.value(1, 2).isNull());
    EXPECT_TRUE(lines.hasPendingChanges());
    // Both stored dates are still there, so the count stays 2 although both grid cells are null.
    // The clearing exists only as pending grid changes.
    EXPECT_EQ(context.connection
                  ->scalar("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = 9 AND "
                           "ServiceDate IS NOT NULL")
                  .toInt(),
              2);

    // Going back enables the fields again but does not bring back what was cleared: the referral
    // number stays empty instead of returning to R-1.
    control<QRadioButton>(other, "optTransType(0)")->click();
    EXPECT_TRUE(control<QLineEdit>(other, "txtReferralNumber")->isEnabled());
    EXPECT_TRUE(control<QToolButton>(other, "imgLookUpReferringProvider")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(other, "txtReferralNumber")->text(), QString(""));

    // Nothing left to clear: no question.
    boxes->boxes.clear();
    // The list of boxes was emptied just before, since it still held the earlier questions. With
    // the referral fields and both service dates already blank, the switch takes effect without
    // asking.
    control<QRadioButton>(other, "optTransType(1)")->click();
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(control<QRadioButton>(other, "optTransType(1)")->isChecked());
}

// A stored predetermination has to shape the form without acting like a user's choice. The
// referral fields are disabled, yet the dated line has no pending change and the claim stays
// unmarked.
TEST_F(OtherInfoTest, PredeterminationWhileLoadingLeavesTheLines)
{
    grid::DataGrid lines;
    lines.setObjectName("jsDetail");
    const LinesGrid registered(context, &lines);
    lines.setColumns({grid::Column{.key = "ClaimID"}, grid::Column{.key = "LineID"},
                      grid::Column{.key = "ServiceDate", .kind = grid::ColumnKind::Date}});
    lines.setRows({{9, 1, QDate(2024, 3, 1)}});
    // Raised after the grid is filled and held to the end of the test, so it covers both the
    // option change and the checks.
    app::FlagScope loading(context.claim.blnLoading);
    control<QRadioButton>(other, "optTransType(1)")->setChecked(true);
    EXPECT_FALSE(control<QLineEdit>(other, "txtReferralNumber")->isEnabled());
    EXPECT_FALSE(lines.hasPendingChanges());
    EXPECT_FALSE(changed());
}

TEST_F(OtherInfoTest, TypingOverTheReferringProvider)
{
    // The first key on a loaded referrer detaches the whole record and is itself swallowed: the
    // field ends up empty, not "X". Names, type and the hidden ID are reset with it, so no part of
    // the old referrer remains beside a newly typed ID.
    QTest::keyClick(control<QLineEdit>(other, "txtReferringProviderID"), Qt::Key_X);
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderID")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderFirstName")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderLastName")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderMiddle")->text(), QString(""));
    EXPECT_EQ(control<ucValuedCombo>(other, "cmbReferringProviderType")->Value(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferrerID")->text(), QString("0"));
    // With no referrer attached any more, keys are accepted as normal and turned into capitals, so
    // "ab" gives "AB".
    QTest::keyClicks(control<QLineEdit>(other, "txtReferringProviderID"), "ab");
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderID")->text(), QString("AB"));
    EXPECT_TRUE(changed());
}

TEST_F(OtherInfoTest, OrthodonticsFields)
{
    // The first click ticks the box and enables the date, its picker and the months. The second
    // click further down unticks it, which must also empty both values and not just disable the
    // fields.
    control<QCheckBox>(other, "chkOrthodontics")->click();
    EXPECT_TRUE(control<QLineEdit>(other, "txtDateAppliancePlaced")->isEnabled());
    EXPECT_TRUE(control<QToolButton>(other, "imgDateAppliancePlacedLookUp")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(other, "txtMonthsRemaining")->isEnabled());
    control<QLineEdit>(other, "txtDateAppliancePlaced")->setText("05/05/2024");
    control<QLineEdit>(other, "txtMonthsRemaining")->setText("12");
    control<QCheckBox>(other, "chkOrthodontics")->click();
    EXPECT_FALSE(control<QLineEdit>(other, "txtDateAppliancePlaced")->isEnabled());
    EXPECT_FALSE(control<QLabel>(other, "lblDateAppliancePlaced")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(other, "txtMonthsRemaining")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(other, "txtDateAppliancePlaced")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtMonthsRemaining")->text(), QString(""));
}

// The accident state and date stay shown while at least one of boxes 1, 3 and 4 is ticked; box 2
// has no influence. The boxes are ticked in overlapping turns so that each one in its turn is the
// only reason for the fields to be shown.
TEST_F(OtherInfoTest, AccidentFieldsFollowBoxesACAndD)
{
    // True only when all four widgets are unhidden, so one call covers both fields, the state
    // label and the date picker.
    auto shown = [&] {
        return !control<QLineEdit>(other, "txtAutoAccidentState")->isHidden() &&
               !control<QLineEdit>(other, "txtAutoAccidentDate")->isHidden() &&
               !control<QLabel>(other, "lblAutoAccidentState")->isHidden() &&
               !control<QToolButton>(other, "imgLookUpAutoAccidentDate")->isHidden();
    };
    control<QCheckBox>(other, "chkPatientConditionRelation2")->click();
    EXPECT_FALSE(shown());
    EXPECT_TRUE(changed());

    control<QCheckBox>(other, "chkPatientConditionRelation1")->click();
    EXPECT_TRUE(shown());
    control<QLineEdit>(other, "txtAutoAccidentState")->setText("NY");
    control<QLineEdit>(other, "txtAutoAccidentDate")->setText("02/02/2024");
    control<QCheckBox>(other, "chkPatientConditionRelation3")->click();
    // This second click unticks box 1 while box 3 holds the fields open, so the typed state must
    // survive.
    control<QCheckBox>(other, "chkPatientConditionRelation1")->click();
    EXPECT_TRUE(shown()); // c is still ticked
    EXPECT_EQ(control<QLineEdit>(other, "txtAutoAccidentState")->text(), QString("NY"));
    control<QCheckBox>(other, "chkPatientConditionRelation4")
        ->setChecked(true); // the stored value of box d
    control<QCheckBox>(other, "chkPatientConditionRelation3")->click();
    EXPECT_TRUE(shown());
    // Box 4 was the last one ticked, so the fields are now hidden and their values emptied. The
    // box itself stays hidden throughout, although its value counts.
    control<QCheckBox>(other, "chkPatientConditionRelation4")->setChecked(false);
    EXPECT_FALSE(shown());
    EXPECT_EQ(control<QLineEdit>(other, "txtAutoAccidentState")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(other, "txtAutoAccidentDate")->text(), QString(""));
    EXPECT_TRUE(control<QCheckBox>(other, "chkPatientConditionRelation4")->isHidden());
}

TEST_F(OtherInfoTest, PickersOpenOnF5Only)
{
    QString pickedReferrer;
    // The referrer picker is a callback of its own, not a call on the main window. It stores the
    // ID it is given, here REF123 from the loaded referrer.
    context.pickers.pickReferringProvider = [&](const QString& id) { pickedReferrer = id; };
    QTest::keyClick(control<QLineEdit>(other, "txtReferralDate"), Qt::Key_F5);
    QTest::keyClick(control<QLineEdit>(other, "txtReferralDate"), Qt::Key_Return);
    control<QToolButton>(other, "imgLookUpAutoAccidentState")->click();
    QTest::keyClick(control<QLineEdit>(other, "txtOtherFacilityState"), Qt::Key_F5);
    control<QToolButton>(other, "imgLookUpReferringProvider")->click();
    // Five actions give three recorded calls: F5 on the date, the state button and F5 in the
    // facility state. Return opens nothing, and the referrer button reports through the callback
    // instead.
    ASSERT_EQ(main.calls.size(), 3u);
    EXPECT_EQ(main.calls[0].what, QString("PickDate"));
    EXPECT_EQ(main.calls[0].text, QString("txtReferralDate"));
    EXPECT_EQ(main.calls[1].what, QString("StatesLookUp"));
    EXPECT_EQ(main.calls[1].text, QString("txtAutoAccidentState"));
    EXPECT_EQ(main.calls[2].text, QString("txtOtherFacilityState"));
    EXPECT_EQ(pickedReferrer, QString("REF123"));

    // A locked claim opens nothing, except the facility state's own picture.
    context.claim.blnClaimReadOnly = true;
    // Emptied so that a later call of the callback would show up as a non-empty ID.
    pickedReferrer.clear();
    QTest::keyClick(control<QLineEdit>(other, "txtDateAppliancePlaced"), Qt::Key_F5);
    control<QToolButton>(other, "imgLookUpAutoAccidentDate")->click();
    QTest::keyClick(control<QLineEdit>(other, "txtReferringProviderID"), Qt::Key_F5);
    QTest::keyClick(control<QLineEdit>(other, "txtOtherFacilityState"), Qt::Key_F5);
    EXPECT_EQ(main.calls.size(), 3u);
    EXPECT_TRUE(pickedReferrer.isEmpty());
    // Raises the count from 3 to 4 on the locked claim, although F5 in the matching field was
    // ignored a moment ago.
    control<QToolButton>(other, "imgLookUpState")->click();
    EXPECT_EQ(main.calls.size(), 4u);
}

TEST_F(OtherInfoTest, RemarksStayOnOneLineInCapitals)
{
    control<QPlainTextEdit>(other, "txtRemarks")->setFocus();
    QTest::keyClicks(control<QPlainTextEdit>(other, "txtRemarks"), "first");
    // Return adds no line break, so "first", Return and " part" join up as "FIRST PART".
    QTest::keyClick(control<QPlainTextEdit>(other, "txtRemarks"), Qt::Key_Return);
    QTest::keyClicks(control<QPlainTextEdit>(other, "txtRemarks"), " part");
    EXPECT_EQ(control<QPlainTextEdit>(other, "txtRemarks")->toPlainText(), QString("FIRST PART"));
    // Pasting does not pass through the key presses tested above, so it needs its own check. The
    // line break becomes a space and the text is put in capitals; it lands directly behind the
    // existing text, which gives "PARTTWO".
    QApplication::clipboard()->setText("two\nlines");
    control<QPlainTextEdit>(other, "txtRemarks")->paste();
    EXPECT_EQ(control<QPlainTextEdit>(other, "txtRemarks")->toPlainText(),
              QString("FIRST PARTTWO LINES"));
    EXPECT_TRUE(changed());
}

TEST_F(OtherInfoTest, FieldsMarkOnlyWhenNotLoading)
{
    {
        // The inner braces end the flag before the typing below. Text, remarks, check boxes and a
        // combo box are all changed while it is raised, and none of them may mark the claim.
        app::FlagScope loading(context.claim.blnLoading);
        control<QLineEdit>(other, "txtPreAuthorizationNumber")->setText("P1");
        control<QPlainTextEdit>(other, "txtRemarks")->setPlainText("X");
        control<QCheckBox>(other, "chkEPSDT")->setChecked(true);
        control<QCheckBox>(other, "chkOrthodontics")->setChecked(true);
        control<ucValuedCombo>(other, "cmbOtherFacilityType")->setValue("");
        EXPECT_FALSE(changed());
    }
    // The same form now marks the claim from a single typed letter, which shows that the silence
    // above came from the flag.
    QTest::keyClicks(control<QLineEdit>(other, "txtMedicaidResubmissionCode"), "r");
    EXPECT_EQ(control<QLineEdit>(other, "txtMedicaidResubmissionCode")->text(), QString("R"));
    EXPECT_TRUE(changed());
}
