// The claim tabs and the member and referring-provider pickers as the program links them:
// the pickers read the tabs and a choice there lands in the tabs.
#include "app/AppContext.h"
#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/ClaimTabsInstall.h"
#include "app/claims/tabs/tests/ClaimTabsFixture.h"
#include "app/masterdata/members/MembersInstall.h"
#include "app/testsupport/Controls.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using testsupport::control;

namespace {

// What a picker showed when it opened.
struct Seen
{
    QString dialog;
    QString title;
    QString payerName;
    QString insuredName;
    QStringList numbers; // the list's second column
};

class PickerWiringTest : public ClaimTabsTest
{
protected:
    void SetUp() override
    {
        // Every test starts from what the composition root's calls install.
        claimtabs::install(context);
        members::install(context);
        ClaimTabsTest::SetUp();
        // Both members of the base fixture are active; 2 is the dependant of 1. 3 is
        // another insured, at both payers.
        exec("UPDATE Members SET Active = 1");
        exec("UPDATE Members SET SubsID = 1 WHERE MemberID = 2");
        exec("INSERT INTO Members (MemberID, SubsID, FirstName, LastName, MiddleName, Active) "
             "VALUES (3, 0, 'MARY', 'ROE', 'B', 1)");
        exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES "
             "(100, 3, 'INS003'), (200, 3, 'SEC003')");
        exec("INSERT INTO MasterProviders (ProviderID, Name, FirstName, LastName, MiddleName, "
             "ETIN, EntityTypeID, IsBilling, IsRendering, IsReferring, Active) VALUES "
             "(7, 'OTHER REF', 'DORA', 'ZUNIGA', '', 'REF700', 2, 0, 0, 1, 1)");
        context.dialogs.set([this](QDialog& d) {
            d.show();
            seen.dialog = d.objectName();
            seen.title = d.windowTitle();
            if (auto* l = d.findChild<QLabel*>(QStringLiteral("lblPayerName")))
                seen.payerName = l->text();
            if (auto* l = d.findChild<QLabel*>(QStringLiteral("lblInsuredName")))
                seen.insuredName = l->text();
            auto* list = d.findChild<grid::DataGrid*>(d.objectName() == "frmMembers"
                                                          ? QStringLiteral("jsMembers")
                                                          : QStringLiteral("jsProviders"));
            ASSERT_NE(list, nullptr);
            int pick = -1;
            for (int r = 0; r < list->rowCount(); ++r) {
                seen.numbers << list->text(r, 1);
                if (list->text(r, 1) == choose)
                    pick = r;
            }
            if (pick >= 0) {
                ASSERT_TRUE(list->setCurrentCell(pick, 1));
                d.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            }
            d.close();
        });
    }

    void TearDown() override
    {
        members::destroySharedWindows();
        ClaimTabsTest::TearDown();
    }

    QString choose; // the number of the row to take; none: cancel
    Seen seen;
};

TEST_F(PickerWiringTest, LinkingFillsEveryClaimSlot)
{
    const app::MasterDataHooks& hooks = context.masterData;
    EXPECT_TRUE(hooks.claim.context);
    EXPECT_TRUE(hooks.claim.loadClaimInsured);
    EXPECT_TRUE(hooks.claim.loadClaimPatient);
    EXPECT_TRUE(hooks.claim.loadSecondaryInsured);
    EXPECT_TRUE(hooks.claim.loadTertiaryInsured);
    EXPECT_TRUE(hooks.claim.loadClaimReferrer);
    EXPECT_TRUE(hooks.membersLookUp);
    EXPECT_TRUE(context.pickers.pickReferringProvider);
}

TEST_F(PickerWiringTest, ContextWithoutTabsHasNoPayerAndNoInsured)
{
    other.reset();
    plans.reset();
    info.reset();
    const app::ClaimPickerContext ctx = context.masterData.claim.context();
    EXPECT_EQ(ctx.primaryPayerId, QString("0"));
    EXPECT_EQ(ctx.insuredMemberId, QString("0"));
    EXPECT_EQ(ctx.secondaryPayerId, QString("0"));
    EXPECT_EQ(ctx.tertiaryPayerId, QString("0"));
    EXPECT_EQ(ctx.primaryPlanText, QString());
    EXPECT_EQ(ctx.referringProviderLastName, QString());
}

// One row per mode: the picker opens on the tab's plan and the chosen member reaches the
// fields of that mode, hidden id included.
struct MemberCase
{
    const char* name;
    int mode;
    const char* choose;
    const char* title;
    const char* payerName;
    const char* insuredName;
    QStringList listed;
};

void PrintTo(const MemberCase& c, std::ostream* os)
{
    *os << c.name;
}

class MemberModes : public PickerWiringTest, public ::testing::WithParamInterface<MemberCase>
{
public:
    static QStringList insured(frmTabClaimInfo& t)
    {
        return {control<QLineEdit>(&t, "txtInsuredMemberID")->text(),
                control<QLineEdit>(&t, "txtInsuredID")->text(),
                control<QLineEdit>(&t, "txtInsuredFirstName")->text(),
                control<QLineEdit>(&t, "txtInsuredLastName")->text()};
    }
    static QStringList patient(frmTabClaimInfo& t)
    {
        return {control<QLineEdit>(&t, "txtPatientMemberID")->text(),
                control<QLineEdit>(&t, "txtPatientID")->text(),
                control<QLineEdit>(&t, "txtPatientFirstName")->text(),
                control<QLineEdit>(&t, "txtPatientLastName")->text()};
    }
    static QStringList secondary(frmTabOtherPlans& t)
    {
        return {control<QLineEdit>(&t, "txtSecondaryInsuredMemberID")->text(),
                control<QLineEdit>(&t, "txtSecondaryInsuredID")->text(),
                control<QLineEdit>(&t, "txtSecondaryInsuredFirstName")->text(),
                control<QLineEdit>(&t, "txtSecondaryInsuredLastName")->text()};
    }
    static QStringList tertiary(frmTabOtherPlans& t)
    {
        return {control<QLineEdit>(&t, "txtTerciaryInsuredMemberID")->text(),
                control<QLineEdit>(&t, "txtTerciaryInsuredID")->text(),
                control<QLineEdit>(&t, "txtTerciaryInsuredFirstName")->text(),
                control<QLineEdit>(&t, "txtTerciaryInsuredLastName")->text()};
    }
    QStringList fieldsOf(int mode)
    {
        switch (mode) {
        case 1:
            return insured(*info);
        case 2:
            return patient(*info);
        case 3:
            return secondary(*plans);
        default:
            return tertiary(*plans);
        }
    }
};

TEST_P(MemberModes, ChosenMemberFillsTheTab)
{
    const MemberCase& c = GetParam();
    loadClaimWithInsured(); // plan 10 at payer 100, insured and patient JOHN DOE
    control<ucValuedCombo>(plans, "cmbSecondaryPayer")
        ->setValue(QStringLiteral("11")); // PLAN A at payer 200
    control<ucValuedCombo>(plans, "cmbTerciaryPayer")
        ->setValue(QStringLiteral("10")); // PLAN B at payer 100
    choose = c.choose;

    context.masterData.membersLookUp(c.mode, QString());

    EXPECT_EQ(seen.dialog, QString("frmMembers"));
    EXPECT_EQ(seen.title, QString(c.title));
    EXPECT_EQ(seen.payerName, QString(c.payerName));
    if (c.mode == 2) {
        EXPECT_EQ(seen.insuredName, QString(c.insuredName));
    }
    EXPECT_EQ(seen.numbers, c.listed);
    const QString id = c.mode == 2 ? "2" : "3";
    const QString first = c.mode == 2 ? "JANE" : "MARY";
    const QString last = c.mode == 2 ? "DOE" : "ROE";
    EXPECT_EQ(fieldsOf(c.mode), (QStringList{id, c.choose, first, last}));
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ByMode, MemberModes,
    ::testing::Values(
        MemberCase{"Insured", 1, "INS003", "Insured LookUp", "PLAN B", "", {"INS001", "INS003"}},
        MemberCase{"Patient", 2, "PAT002", "Patient LookUp", "PLAN B", "JOHN A DOE", {"PAT002"}},
        MemberCase{"Secondary",
                   3,
                   "SEC003",
                   "Secondary Insured LookUp",
                   "PLAN A",
                   "",
                   {"INS001B", "SEC003"}},
        MemberCase{"Tertiary",
                   4,
                   "INS003",
                   "Tertiary Insured LookUp",
                   "PLAN B",
                   "",
                   {"INS001", "INS003"}}),
    [](const ::testing::TestParamInfo<MemberCase>& i) { return std::string(i.param.name); });

TEST_F(PickerWiringTest, InsuredChosenIsAlsoThePatient)
{
    loadClaimWithInsured();
    choose = "INS003";
    context.masterData.membersLookUp(1, QString());
    EXPECT_TRUE(control<QCheckBox>(info, "chkIsPatient")->isChecked());
    EXPECT_EQ(MemberModes::patient(*info), (QStringList{"3", "INS003", "MARY", "ROE"}));
}

TEST_F(PickerWiringTest, PatientChosenApartFromTheInsured)
{
    loadClaimWithInsured();
    choose = "PAT002";
    context.masterData.membersLookUp(2, QString());
    EXPECT_FALSE(control<QCheckBox>(info, "chkIsPatient")->isChecked());
    EXPECT_EQ(MemberModes::insured(*info), (QStringList{"1", "INS001", "JOHN", "DOE"}));
}

TEST_F(PickerWiringTest, CancelledPickerLeavesTheTabAlone)
{
    loadClaimWithInsured();
    context.masterData.membersLookUp(1, QString());
    EXPECT_EQ(seen.numbers, (QStringList{"INS001", "INS003"}));
    EXPECT_EQ(MemberModes::insured(*info), (QStringList{"1", "INS001", "JOHN", "DOE"}));
}

TEST_F(PickerWiringTest, ReferringProviderPickedFromTheOtherInfoTab)
{
    loadLookups();
    // The claim's referring-provider names filter the picker.
    control<QLineEdit>(other, "txtReferringProviderLastName")->setText(QStringLiteral("SEN"));
    choose = "REF123";
    context.claim.blnClaimChanged = false;
    QTest::keyClick(control<QLineEdit>(other, "txtReferringProviderID"), Qt::Key_F5);

    EXPECT_EQ(seen.dialog, QString("frmProviders"));
    EXPECT_EQ(seen.numbers, QStringList{"REF123"});
    EXPECT_EQ(control<QLineEdit>(other, "txtReferrerID")->text(), QString("6"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderID")->text(), QString("REF123"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderFirstName")->text(), QString("CARL"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderLastName")->text(), QString("SENDER"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderMiddle")->text(), QString("Q"));
    EXPECT_EQ(control<ucValuedCombo>(other, "cmbReferringProviderType")->ValueText(), QString("1"));
    EXPECT_TRUE(context.claim.blnClaimChanged);
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PickerWiringTest, ReferringProviderPickerStartsFromTheTypedNumber)
{
    loadLookups();
    choose = "REF700";
    control<QLineEdit>(other, "txtReferringProviderID")->setText(QStringLiteral("700"));
    QTest::keyClick(control<QLineEdit>(other, "txtReferringProviderID"), Qt::Key_F5);
    EXPECT_EQ(seen.numbers, QStringList{"REF700"});
    EXPECT_EQ(control<QLineEdit>(other, "txtReferrerID")->text(), QString("7"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderLastName")->text(), QString("ZUNIGA"));
}

} // namespace
