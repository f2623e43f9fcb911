/*
 * Builds the world each claim tab test runs in and takes it down again. SetUp installs the tab
 * factories, opens a fresh database, puts recorders in place of the message and error boxes,
 * inserts the rows and only then makes the tabs. The load helpers bring those tabs to a known
 * state through the same loaders the program uses. TearDown goes the other way, so that nothing
 * the tabs use disappears before they do.
 */
#include "app/claims/tabs/tests/ClaimTabsFixture.h"
#include "app/AppContext.h"
#include "app/claims/tabs/ClaimTabsInstall.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/shell/mGlobals.h"
#include "app/testsupport/Controls.h"
#include "platform/com/HandlerGuard.h"
#include "platform/db/Connection.h"
#include "ui/controls/ucValuedCombo.h"

#include <QComboBox>
#include <QLineEdit>

using testsupport::control;

void ClaimTabsTest::SetUp()
{
    // Has to come before the tabs are made, since it supplies the factories called at the end of
    // this method.
    claimtabs::install(context); // as the composition root does
    db = std::make_unique<database::TestDatabase>();
    context.connection = std::make_unique<db::Connection>(db->connectionString());
    // boxes is a reference to the context's own pointer, so this sets context.boxes as well.
    boxes = std::make_shared<msgbox::Recorder>();
    msgbox::setService(boxes);
    setErrorBoxHandler([this](QWidget*, const MvError& e) { errors.push_back(e); });
    context.claim.reset();
    // This state is reached without the context, so it would otherwise carry over from one test to
    // the next.
    mLoadData::tabsState().reset();

    exec("INSERT INTO MasterProviders (ProviderID, Name, FirstName, LastName, MiddleName, ETIN, "
         "EntityTypeID, IsBilling, IsRendering, IsReferring, Active) VALUES "
         "(1, 'ALPHA DENTAL', '', 'ALPHA', '', 'B1', 2, 1, 0, 0, 1),"
         "(2, 'BETA DENTAL', '', 'BETA', '', 'B2', 2, 1, 0, 0, 1),"
         "(5, 'AAA CLOSED', '', 'CLOSED', '', 'B5', 2, 1, 0, 0, 0),"
         "(3, 'RENDER ONE', 'ANN', 'ONE', '', 'R3', 1, 0, 1, 0, 1),"
         "(4, 'RENDER TWO', 'BOB', 'TWO', '', 'R4', 1, 0, 1, 0, 1),"
         "(6, 'REFERRER', 'CARL', 'SENDER', 'Q', 'REF123', 1, 0, 0, 1, 1)");
    // The plan names run against the ids on purpose of order: by PlanID provider 1's plans come as
    // 11, 10, 12.
    exec("INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID, PlanID) VALUES "
         "(10, 1, 100, 'PLAN B'), (11, 1, 200, 'PLAN A'), (12, 1, -5, 'PLAN C'),"
         "(20, 2, 100, 'OTHER PLAN'),"
         "(30, 3, 100, 'R PLAN 1'), (31, 3, 100, 'R PLAN 2'), (32, 3, 200, 'R PLAN X'),"
         "(40, 4, 100, 'R4 PLAN')");
    exec("INSERT INTO Members (MemberID, FirstName, LastName, MiddleName, BirthDate, Sex, "
         "RelCond) VALUES (1, 'JOHN', 'DOE', 'A', '1980-05-06 00:00:00', 'M', '18'),"
         "(2, 'JANE', 'DOE', NULL, NULL, NULL, '01')");
    exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES "
         "(100, 1, 'INS001'), (200, 1, 'INS001B'), (100, 2, 'PAT002')");

    app::setMainWindow(&main);
    // Made by the part's factories, as the main window makes them.
    info.reset(static_cast<frmTabClaimInfo*>(context.claimForm.claimInfoTab(nullptr)));
    // Made without a parent, so the unique_ptr is the only owner.
    plans.reset(static_cast<frmTabOtherPlans*>(context.claimForm.otherPlansTab(nullptr)));
    other.reset(static_cast<frmTabOtherInfo*>(context.claimForm.otherInfoTab(nullptr)));
    // Points into the info tab and is good only as long as that tab lives.
    tabSet = &info->tabSet();
}

void ClaimTabsTest::TearDown()
{
    // The tabs go first, while the claim, the connection and the main window they were made with
    // still exist.
    other.reset();
    plans.reset();
    info.reset();
    app::setMainWindow(nullptr);
    context.claim.reset();
    mLoadData::tabsState().reset();
    // The handler holds a pointer to this fixture, so it must not outlive the test.
    setErrorBoxHandler(nullptr);
    msgbox::setService(nullptr);
    context.connection.reset();
    // Goes after the connection, which was opened on this database.
    db.reset();
}

void ClaimTabsTest::exec(const QString& sql, const QVariantList& params)
{
    context.connection->execute(sql, params);
}

void ClaimTabsTest::loadLookups()
{
    mLoadData::LoadLookupData(tabs());
}

void ClaimTabsTest::loadClaimWithInsured()
{
    loadLookups();
    app::FlagScope loading(context.claim.blnLoading);
    // The order matters: the provider fills the plan list, the plan fills txtPayerID with 100, and
    // the member loaders below read that box.
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue(QStringLiteral("1"));
    control<ucValuedCombo>(info, "cmbPayers")->setValue(QStringLiteral("10"));
    control<ucValuedCombo>(info, "cmbRenderingProviders")->setValue(QStringLiteral("3"));
    // Choosing a rendering provider during a load does not fill its plans, so they are loaded
    // here, with plan 30 chosen.
    mLoadData::LoadRenderingPayerInfo(tabs(), 3, 30);
    mLoadData::LoadClaimInsured(tabs(), 1,
                                mLoadData::toLong(control<QLineEdit>(info, "txtPayerID")->text()));
    // The same member as the insured, which leaves "Is Patient?" ticked.
    mLoadData::LoadClaimPatient(tabs(), 1,
                                mLoadData::toLong(control<QLineEdit>(info, "txtPayerID")->text()));
}

QStringList ClaimTabsTest::values(const ucValuedCombo* combo)
{
    QStringList out;
    // Placeholder rows are included, so expected lists start with them.
    for (int i = 0; i < combo->count(); ++i)
        out << combo->comboBox()->itemData(i).toString();
    return out;
}

QStringList ClaimTabsTest::texts(const ucValuedCombo* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->comboBox()->itemText(i);
    return out;
}
