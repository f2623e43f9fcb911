/*
 * Drives the provider list window, and through it the editor and the claim tab, without showing a
 * window. A test registers a handler in onShow under a dialog's name; when the code opens that
 * dialog, the handler plays the user by reading fields or clicking buttons. Results are read from
 * the grids, the recorded message boxes and the database.
 */
#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/ClaimTabsInstall.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/masterdata/providers/ProvidersInstall.h"
#include "app/masterdata/providers/frmAdminProviders.h"
#include "app/masterdata/providers/frmProvidersList.h"
#include "app/masterdata/providers/tests/ProvidersFixture.h"
#include "app/shell/mGlobals.h"
#include "app/testsupport/Controls.h"
#include "app/testsupport/TestContext.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using namespace providers;
using testsupport::control;

namespace {

QStringList column(const grid::DataGrid* g, int c)
{
    QStringList values;
    for (int r = 0; r < g->rowCount(); ++r)
        values << g->value(r, c).toString();
    return values;
}

} // namespace

TEST_F(ProvidersTest, ListShowsActiveBillingAndRenderingProvidersByLastName)
{
    addProvider(1, "ZULU", "ZOE", true, false, false);
    addProvider(2, "ALPHA", "AL", false, true, false);
    addProvider(3, "MIKE", "MO", true, true, false, false); // inactive
    addProvider(4, "BRAVO", "BO", false, false, true);      // referring only
    frmProvidersList list(context);
    list.RefreshProviderList();
    // The ids prove the order: ALPHA (2) comes before ZULU (1) although it was added later.
    EXPECT_EQ(column(list.jsProviders, 0), QStringList({"2", "1"}));
    EXPECT_EQ(column(list.jsProviders, 2), QStringList({"ALPHA", "ZULU"}));
}

TEST_F(ProvidersTest, ListShowsNoSsnInClear)
{
    addProvider(1, "ZULU", "ZOE", true, false, false); // an EIN
    addProvider(2, "ALPHA", "AL", false, true, false);
    // Only this row gets EtinType '34', and only its number is masked down to the last four
    // digits; the row left at '24' shows its number in full.
    exec("UPDATE MasterProviders SET EtinType = '34', ETIN = '987654321' WHERE ProviderID = 2");
    frmProvidersList list(context);
    list.RefreshProviderList();
    EXPECT_EQ(column(list.jsProviders, 1), QStringList({"***-**-4321", "123456789"}));
    // column() reads the cell values, so the displayed text is checked separately here.
    for (int r = 0; r < list.jsProviders->rowCount(); ++r)
        EXPECT_FALSE(list.jsProviders->text(r, 1).contains("987654321"));
}

TEST_F(ProvidersTest, ListOpensTheEditorOnTheChosenProvider)
{
    addProvider(1, "ZULU", "ZOE", true, false, false);
    addProvider(2, "ALPHA", "AL", false, true, false);
    QList<qint32> opened;
    // The handler only notes the ProviderID the editor was opened with, so the list records the
    // openings in order.
    onShow["frmAdminProviders"] = [&](QDialog& d) {
        opened << static_cast<frmAdminProviders&>(d).ProviderID;
    };
    frmProvidersList list(context);
    list.RefreshProviderList();

    list.btnEdit->click(); // no current row
    EXPECT_TRUE(opened.isEmpty());
    // Rows are sorted by last name, so row 1 is ZULU with id 1 and row 0 is ALPHA with id 2.
    ASSERT_TRUE(list.jsProviders->setCurrentCell(1, 1));
    list.btnEdit->click();
    ASSERT_TRUE(list.jsProviders->setCurrentCell(0, 1));
    emit list.jsProviders->rowDoubleClicked(0, 2);
    list.btnNew->click();
    // Edit gives 1, the double click gives 2, and New opens the editor with 0, the id of a
    // provider not yet stored.
    EXPECT_EQ(opened, QList<qint32>({1, 2, 0}));
}

TEST_F(ProvidersTest, ProviderMadeInactiveLeavesTheList)
{
    addProvider(1, "ZULU", "ZOE", true, false, false);
    addPlan(1, 10, "PPO");
    onShow["frmAdminProviders"] = [](QDialog& d) {
        auto& ed = static_cast<frmAdminProviders&>(d);
        ed.chkActive->setChecked(false);
        ed.btnOk->click();
    };
    frmProvidersList list(context);
    list.RefreshProviderList();
    ASSERT_TRUE(list.jsProviders->setCurrentCell(0, 1));
    // The answer must be queued before the click, because the question comes up while the editor
    // is saving, inside click().
    boxes->answers = {msgbox::vbYes}; // saved although the clearinghouse sent it
    list.btnEdit->click();
    EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
    // The list has to reload after the editor closes; the test does not refresh it again.
    EXPECT_EQ(list.jsProviders->rowCount(), 0);
}

// A plan configured from the claim through the list is offered by the claim's plan list.
TEST_F(ProvidersTest, ClaimPlanListFollowsAPlanAddedFromTheClaim)
{
    providers::install(context); // as the composition root does
    addProvider(1, "ALPHA", "AL", true, false, false);
    const qint64 first = addPlan(1, 10, "PLAN B");
    // The claim and the tab state live outside this test's widgets, so they are reset before use
    // and again at the end.
    context.claim.reset();
    mLoadData::tabsState().reset();
    int prepared = 0;
    // Replaces the real panel preparation with a counter, which must read 1 once the plan list has
    // been visited.
    context.eligibility.prepareEligibilityPanel = [&] { ++prepared; };
    claimtabs::install(context);
    const std::unique_ptr<QWidget> made(context.claimForm.claimInfoTab(nullptr));
    auto& info = static_cast<frmTabClaimInfo&>(*made);
    context.claimForm.loadLookupData();
    control<ucValuedCombo>(&info, "cmbBillingProviders")->setValue("1");
    control<ucValuedCombo>(&info, "cmbPayers")->setValue(QString::number(first));
    context.claim.blnClaimChanged = true;

    onShow["frmProvidersList"] = [](QDialog& d) {
        auto& list = static_cast<frmProvidersList&>(d);
        ASSERT_TRUE(list.jsProviders->setCurrentCell(0, 1));
        list.btnEdit->click();
        list.btnClose->click();
    };
    onShow["frmAdminProviders"] = [](QDialog& d) {
        auto& ed = static_cast<frmAdminProviders&>(d);
        grid::DataGrid* g = ed.jsProvidersXPlan;
        // The row index equal to rowCount() is the entry line below the last plan; commitRow()
        // turns it into a pending new row.
        const int row = g->rowCount();
        // The payer is entered by its name, as a user would pick it, not by its id 20.
        ASSERT_TRUE(g->editCell(row, kPlanPayerID, QString("BETA CARE")));
        ASSERT_TRUE(g->editCell(row, kPlanPlanID, QString("new plan")));
        ASSERT_TRUE(g->commitRow());
        ed.btnOk->click();
    };
    ASSERT_TRUE(context.masterDataWindows.showProvidersList);
    const int configure =
        control<ucValuedCombo>(&info, "cmbPayers")->comboBox()->findText("<CONFIGURE NEW PLAN>");
    ASSERT_GE(configure, 0);
    // Selecting this entry runs the whole chain before the call returns: the list opens, its
    // handler opens the editor, the plan is saved and both close.
    control<ucValuedCombo>(&info, "cmbPayers")->comboBox()->setCurrentIndex(configure);

    EXPECT_EQ(shown, QStringList({"frmProvidersList", "frmAdminProviders"}));
    EXPECT_EQ(prepared, 1);
    const QVariant added = scalar("SELECT PayerInfoID FROM PayerInfo WHERE PlanID = 'NEW PLAN'");
    ASSERT_TRUE(added.isValid());
    // The combo's item data is the PayerInfoID as text, so the new plan is looked up by the id
    // just read from the database.
    EXPECT_GE(control<ucValuedCombo>(&info, "cmbPayers")->comboBox()->findData(added.toString()),
              0);
    EXPECT_EQ(control<ucValuedCombo>(&info, "cmbPayers")->ValueText(),
              QString::number(first)); // the claim keeps its plan
    context.claim.reset();
    mLoadData::tabsState().reset();
}
