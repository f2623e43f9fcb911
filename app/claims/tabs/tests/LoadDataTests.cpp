/*
 * Checks the loaders that fill the claim tabs from the database: the provider, plan and code
 * lists, the members and referrer attached to a claim, and the rendering provider's plans. Tests
 * change rows with exec, run a loader and read the widgets back. Much of it turns on dependence
 * between lists: the billing provider decides the plans, a plan its payer, and the payer which
 * member numbers hold. The later tests refill the lists under a claim with choices in it, then
 * check the factories and the widths of the lists.
 */
#include "app/claims/tabs/tests/ClaimTabsFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/shell/mGlobals.h"
#include "app/testsupport/Controls.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

using testsupport::control;

using mLoadData::tabsState;

namespace {
// Both rows carry the value "0". The secondary and tertiary lists have only the first of them.
const QStringList kPrimaryPlaceholders = {"<PAYER PLAN>", "<CONFIGURE NEW PLAN>"};
}

TEST_F(ClaimTabsTest, LookupListsFilledInOrderWithPlaceholders)
{
    // The rows that come with the database go, so the expected list can be written out in full.
    exec("DELETE FROM Codes_Facilities");
    exec("INSERT INTO Codes_Facilities (Code, Description, Priority) VALUES "
         "('B', 'Bee', 2), ('A', 'Zed', 1), ('C', 'Alpha', 2)");
    // Leaves this table empty for the check of a list without rows.
    exec("DELETE FROM Codes_OtherFacilityTypes");
    loadLookups();

    // Provider 5 is inactive and missing here. Its name, AAA CLOSED, would otherwise have sorted
    // to the front.
    EXPECT_EQ(values(control<ucValuedCombo>(info, "cmbBillingProviders")),
              QStringList({"0", "1", "2"}));
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbBillingProviders")),
              QStringList({"<BILLING PROVIDER>", "ALPHA DENTAL", "BETA DENTAL"}));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbBillingProviders")->Value(), QString("0"));
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbRenderingProviders")),
              QStringList({"<RENDERING PROVIDER>", "RENDER ONE", "RENDER TWO"}));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbRenderingProviders")->Value(), QString("0"));
    // No billing provider chosen: the plan lists hold only their placeholders.
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbPayers")), kPrimaryPlaceholders);
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPayers")->Value(), QString("0"));
    EXPECT_EQ(texts(control<ucValuedCombo>(plans, "cmbSecondaryPayer")),
              QStringList({"<PAYER PLAN>"}));
    EXPECT_EQ(texts(control<ucValuedCombo>(plans, "cmbTerciaryPayer")),
              QStringList({"<PAYER PLAN>"}));

    // Facilities are looked for by their code, so they are listed by code.
    EXPECT_EQ(values(control<ucValuedCombo>(info, "cmbFacilities")),
              QStringList({"", "A", "B", "C"}));
    // The rows were picked to tell the two orders apart: by Priority and Description they would
    // come as A, C, B, by code they come as A, B, C.
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbFacilities")),
              QStringList({"<FACILITIES>", "A, Zed", "B, Bee", "C, Alpha"}));
    // An empty code table leaves its placeholder, chosen.
    EXPECT_EQ(texts(control<ucValuedCombo>(other, "cmbOtherFacilityType")),
              QStringList({"<FACILITY TYPE>"}));
    // The placeholder of a code list has the empty value, where provider and plan lists use "0".
    EXPECT_EQ(control<ucValuedCombo>(other, "cmbOtherFacilityType")->Value(), QString(""));

    struct Case
    {
        ucValuedCombo* combo;
        const char* placeholder;
        const char* table;
    } cases[] = {
        {control<ucValuedCombo>(info, "cmbFilingInds"), "<FILING INDICATOR>",
         "Codes_FilingIndicators"},
        {control<ucValuedCombo>(info, "cmbPatientSex"), "<SEX>", "Codes_Sex"},
        {control<ucValuedCombo>(other, "cmbReferringProviderType"), "<REFERRING PROV TYPE>",
         "Codes_EntityTypes"},
        {control<ucValuedCombo>(info, "cmbPatientInsuredRelation"),
         "<PATIENT RELATIONSHIP TO INSURED>", "Codes_PatientRelationShipToInsured"},
    };
    for (const auto& c : cases) {
        // Reads the expected rows from the table itself, in the order the loader must keep, so the
        // test does not depend on which codes the database comes with.
        const auto rows = context.connection->query(
            QStringLiteral("SELECT Code, Description FROM %1 ORDER BY Priority, Description")
                .arg(c.table));
        QStringList expected = {c.placeholder};
        for (int i = 0; i < rows.recordCount(); ++i)
            expected << rows.textAt(i, "Code") + ", " + rows.textAt(i, "Description");
        // An empty table would make the comparison below pass with the placeholder alone.
        EXPECT_GT(rows.recordCount(), 0) << c.table;
        EXPECT_EQ(texts(c.combo), expected) << c.table;
        EXPECT_EQ(c.combo->Value(), QString("")) << c.table;
    }
    // Filling moves the current row of many lists, yet it must neither mark the claim nor leave
    // the loading flag up.
    EXPECT_FALSE(context.claim.blnClaimChanged);
    EXPECT_FALSE(context.claim.blnLoading);
}

TEST_F(ClaimTabsTest, GridValueListsOfAreasAndSurfaces)
{
    grid::DataGrid grid;
    grid.setObjectName("jsDetail");
    // Makes the grid reachable for the loader until the end of the scope. Declared after the grid,
    // it is destroyed first, so the context does not keep a pointer to a grid that is gone.
    const LinesGrid registered(context, &grid);
    QList<grid::Column> columns;
    // Two area columns and one surface column get lists, whatever number ends their key;
    // ToothNumber is there to show that other columns get none.
    for (const char* key : {"OralCavityArea1", "OralCavityArea5", "ToothSurface3", "ToothNumber"})
        columns.append(grid::Column{.key = key});
    grid.setColumns(columns);
    exec("DELETE FROM Codes_ToothSurface");
    exec("INSERT INTO Codes_ToothSurface (Code, Description, Priority) VALUES ('M', 'Mesial', 1)");
    loadLookups();

    const auto& area = grid.model()->column(0).valueList;
    ASSERT_FALSE(area.isEmpty());
    EXPECT_EQ(grid.model()->column(1).valueList.size(), area.size());
    ASSERT_EQ(grid.model()->column(2).valueList.size(), 1);
    // The cell stores the bare code, and the list shows code and description.
    EXPECT_EQ(grid.model()->column(2).valueList[0].value.toString(), QString("M"));
    EXPECT_EQ(grid.model()->column(2).valueList[0].text, QString("M, Mesial"));
    EXPECT_TRUE(grid.model()->column(3).valueList.isEmpty());
}

TEST_F(ClaimTabsTest, ProviderListsByCount)
{
    // None active.
    exec("UPDATE MasterProviders SET Active = 0 WHERE IsBilling <> 0");
    loadLookups();
    // The message row stands in place of the usual placeholder and has the same value "0", so it
    // reads as no provider chosen.
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbBillingProviders")),
              QStringList({"<NO PROVIDERS WERE FOUND>"}));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbBillingProviders")->Value(), QString("0"));
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbPayers")), kPrimaryPlaceholders);

    // Exactly one: chosen by itself, with its plans in PlanID order.
    exec("UPDATE MasterProviders SET Active = 1 WHERE ProviderID = 1");
    // Refills the provider lists, and the plans that hang on them, without loading the code tables
    // again.
    mLoadData::LoadProviderCombos(tabs());
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbBillingProviders")),
              QStringList({"ALPHA DENTAL"}));
    // The value before the refill was "0", so no choice is lost by taking the only provider, and
    // the list needs no placeholder.
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbBillingProviders")->Value(), QString("1"));
    // Two placeholder rows, then the plans by name: 11 is PLAN A, 10 is PLAN B and 12 is PLAN C.
    EXPECT_EQ(values(control<ucValuedCombo>(info, "cmbPayers")),
              QStringList({"0", "0", "11", "10", "12"}));
    EXPECT_EQ(values(control<ucValuedCombo>(plans, "cmbSecondaryPayer")),
              QStringList({"0", "11", "10", "12"}));
    EXPECT_EQ(tabsState().strCurBillingProvider, QString("1"));
}

TEST_F(ClaimTabsTest, RefillKeepsTheChosenProvider)
{
    // A third active provider, so that two remain when provider 2 is switched off below. With one
    // left the test would run into the rules for a single provider.
    exec("INSERT INTO MasterProviders (ProviderID, Name, IsBilling, Active) VALUES "
         "(7, 'GAMMA DENTAL', 1, 1)");
    loadLookups();
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("2");
    mLoadData::LoadProviderCombos(tabs());
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbBillingProviders")).first(),
              QString("<BILLING PROVIDER>"));
    // The rows are made anew, so the choice has to be found again by its value.
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbBillingProviders")->Value(), QString("2"));

    // Deactivated: the placeholder is chosen and the plans go.
    exec("UPDATE MasterProviders SET Active = 0 WHERE ProviderID = 2");
    mLoadData::LoadProviderCombos(tabs());
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbBillingProviders")->Value(), QString("0"));
    // The plans belonged to provider 2, so they cannot outlast the choice of it.
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbPayers")), kPrimaryPlaceholders);
    EXPECT_EQ(texts(control<ucValuedCombo>(plans, "cmbSecondaryPayer")),
              QStringList({"<PAYER PLAN>"}));
}

TEST_F(ClaimTabsTest, ALostChoiceIsNeverSwappedForTheOneProviderLeft)
{
    loadLookups();
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("2");
    control<ucValuedCombo>(info, "cmbRenderingProviders")->setValue("4");
    // Leaves one billing provider, 1, and one rendering provider, 3, neither of them the one
    // chosen on the claim.
    exec("UPDATE MasterProviders SET Active = 0 WHERE ProviderID IN (2, 4)");
    mLoadData::LoadProviderCombos(tabs());
    // With a choice lost, the placeholder stays in front even of a single provider. Taking ALPHA
    // DENTAL silently would put another provider on the claim than the user picked.
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbBillingProviders")),
              QStringList({"<BILLING PROVIDER>", "ALPHA DENTAL"}));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbBillingProviders")->Value(), QString("0"));
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbPayers")), kPrimaryPlaceholders);
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbRenderingProviders")),
              QStringList({"<RENDERING PROVIDER>", "RENDER ONE"}));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbRenderingProviders")->Value(), QString("0"));

    // Without a prior choice the one provider is still chosen by itself.
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("0");
    // The value going in is "0" this time and not an id that has vanished, so the single provider
    // is taken and the placeholder goes.
    mLoadData::LoadProviderCombos(tabs());
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbBillingProviders")),
              QStringList({"ALPHA DENTAL"}));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbBillingProviders")->Value(), QString("1"));
}

TEST_F(ClaimTabsTest, PlanListsFollowTheBillingProvider)
{
    loadLookups();
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("1");
    EXPECT_EQ(values(control<ucValuedCombo>(info, "cmbPayers")),
              QStringList({"0", "0", "11", "10", "12"}));
    control<ucValuedCombo>(plans, "cmbSecondaryPayer")->setValue("11");
    // Choosing a plan writes its payer to the hidden box: plan 11 is at payer 200.
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryPayerID")->text(), QString("200"));

    // Provider 2 has only plan 20, so the secondary plan 11 has no row to return to and falls back
    // to the placeholder.
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("2");
    EXPECT_EQ(texts(control<ucValuedCombo>(info, "cmbPayers")),
              QStringList({"<PAYER PLAN>", "<CONFIGURE NEW PLAN>", "OTHER PLAN"}));
    EXPECT_EQ(texts(control<ucValuedCombo>(plans, "cmbTerciaryPayer")),
              QStringList({"<PAYER PLAN>", "OTHER PLAN"}));
    EXPECT_EQ(control<ucValuedCombo>(plans, "cmbSecondaryPayer")->Value(), QString("0"));
    // The payer must go with the plan, or members would be looked for at a payer the claim no
    // longer names.
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryPayerID")->text(), QString("0"));
    // The plan to payer table is replaced with each provider and not added to: only plan 20 is in
    // it now.
    EXPECT_EQ(tabsState().oPlanPayers.size(), 1);
    EXPECT_TRUE(context.claim.blnClaimChanged); // the user's choice
}

TEST_F(ClaimTabsTest, PayerIdOfPlan)
{
    loadLookups();
    // PayerIdOfPlan answers for the plans of the chosen billing provider, so one has to be chosen
    // first.
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("1");
    struct Case
    {
        const char* plan;
        // Signed, since the paper payer has the id -5. No plan found gives 0, so a test for
        // "greater than 0" would miss a real payer.
        qint32 payer;
    } cases[] = {{"10", 100}, {"11", 200}, {"12", -5}, {"20", 0}, {"", 0}, {"x", 0}};
    // Plan 20 exists in the database but belongs to provider 2, so it gives 0 just like an empty
    // or non-numeric value.
    for (const auto& c : cases)
        EXPECT_EQ(mLoadData::PayerIdOfPlan(c.plan), c.payer) << c.plan;
}

TEST_F(ClaimTabsTest, InsuredLoaderFillsInsuredAndPatient)
{
    loadClaimWithInsured();
    EXPECT_EQ(control<QLineEdit>(info, "txtPayerID")->text(), QString("100"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("1"));
    // Member 1 also has INS001B at payer 200; the payer handed to the loader picks the number.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString("INS001"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredFirstName")->text(), QString("JOHN"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredLastName")->text(), QString("DOE"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMiddle")->text(), QString("A"));
    EXPECT_TRUE(control<QCheckBox>(info, "chkIsPatient")->isChecked());
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientID")->text(), QString("INS001"));
    EXPECT_TRUE(control<QLineEdit>(info, "txtPatientID")->isReadOnly());
    EXPECT_FALSE(control<QToolButton>(info, "imgLookUpPatientID")->isEnabled());
    // Stored as 1980-05-06 and shown with the month first.
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientBirthDate")->text(), QString("05/06/1980"));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientSex")->Value(), QString("M"));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientInsuredRelation")->Value(), QString("18"));
    EXPECT_FALSE(context.claim.blnClaimChanged); // a load is no edit
    // The loader has to put this flag down again when it is done, whether or not it found the
    // member.
    EXPECT_FALSE(tabsState().blnFillingMember);

    // The same loader run for the user's pick marks the claim.
    mLoadData::LoadClaimInsured(tabs(), 0, 100);
    // Member 1 was attached before, so the call above empties the fields first and this one fills
    // them again. No loading flag is up now, and that alone makes the difference to the load
    // before.
    mLoadData::LoadClaimInsured(tabs(), 1, 100);
    EXPECT_TRUE(context.claim.blnClaimChanged);
    // Member 0 means none and gives no "not found" warning.
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ClaimTabsTest, LoadersAskedForNoMemberTellEmptiedFromNone)
{
    loadLookups();
    // The number box was already empty: nothing resets the "00".
    mLoadData::LoadClaimInsured(tabs(), 0, 100);
    // The loader writes "00" and then empties the number box. Emptying a box that is already empty
    // changes nothing, so the handler that would write "0" does not run.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("00"));
    mLoadData::LoadSecondaryInsured(tabs(), 0, 0);
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredMemberID")->text(), QString("00"));
    mLoadData::LoadClaimReferrer(tabs(), 0);
    EXPECT_EQ(control<QLineEdit>(other, "txtReferrerID")->text(), QString("00"));
    mLoadData::LoadClaimPatient(tabs(), 0, 100);
    // The patient loader ends at "0" even with an empty number box, unlike the other loaders
    // above.
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("0"));

    // A number in the box: emptying it runs its handler, which writes "0".
    control<QLineEdit>(info, "txtInsuredID")->setText("X1");
    control<QLineEdit>(plans, "txtTerciaryInsuredID")->setText("X2");
    // The first half of the test left "00" here, so the box is set back before a number is put in.
    control<QLineEdit>(other, "txtReferrerID")->setText("0");
    control<QLineEdit>(other, "txtReferringProviderID")->setText("X3");
    mLoadData::LoadClaimInsured(tabs(), 0, 100);
    mLoadData::LoadTertiaryInsured(tabs(), 0, 100);
    mLoadData::LoadClaimReferrer(tabs(), 0);
    // Here the number box held X1, so emptying it was a change, and its handler replaced the "00"
    // with "0".
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferrerID")->text(), QString("0"));
    EXPECT_TRUE(control<QLineEdit>(info, "txtInsuredID")->text().isEmpty());
}

TEST_F(ClaimTabsTest, MemberNotFoundAtThePayerWarnsAndKeepsFields)
{
    loadClaimWithInsured();
    struct Case
    {
        // The four loaders share one signature (tabs, member id, payer id), so one table can run
        // them all.
        void (*load)(const claimtabs::ClaimTabSet&, qint32, qint32);
        const char* text;
    } cases[] = {
        {mLoadData::LoadClaimInsured, "Insured ID#: 2 information not found in database."},
        {mLoadData::LoadClaimPatient, "Patient ID#: 2 information not found in database."},
        {mLoadData::LoadSecondaryInsured, "Insured ID#: 2 information not found in database."},
        {mLoadData::LoadTertiaryInsured, "Insured ID#: 2 information not found in database."},
    };
    for (const auto& c : cases) {
        // Each pass counts its own warning, so the one from the pass before has to go.
        boxes->boxes.clear();
        c.load(tabs(), 2, 200); // member 2 has no number at payer 200
        ASSERT_EQ(boxes->boxes.size(), 1u) << c.text;
        // The text names the member id that was asked for, not a member number, as no number was
        // found to show.
        EXPECT_EQ(boxes->boxes[0].text, QString(c.text));
        EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
        // The flag must also come down on this early way out, not only after a successful load.
        EXPECT_FALSE(tabsState().blnFillingMember);
    }
    // A failed load writes nothing: member 1 still stands as insured and as patient.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("1"));
}

TEST_F(ClaimTabsTest, PatientLoader)
{
    loadClaimWithInsured();
    // The insured's own id only ticks "Is Patient?".
    mLoadData::LoadClaimPatient(tabs(), 1, 100);
    // Loading the insured as the patient keeps the box ticked, since both ids are 1.
    EXPECT_TRUE(control<QCheckBox>(info, "chkIsPatient")->isChecked());
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("1"));

    // Member 2 is not the insured, so the loader unticks "Is Patient?" and unlocks the patient's
    // number before it fills the fields.
    mLoadData::LoadClaimPatient(tabs(), 2, 100);
    EXPECT_FALSE(control<QCheckBox>(info, "chkIsPatient")->isChecked());
    EXPECT_FALSE(control<QLineEdit>(info, "txtPatientID")->isReadOnly());
    EXPECT_TRUE(control<QToolButton>(info, "imgLookUpPatientID")->isEnabled());
    // Unticking clears the patient, so the values checked from here on must have been written
    // after it.
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("2"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientID")->text(), QString("PAT002"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientFirstName")->text(), QString("JANE"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMiddle")->text(), QString(""));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientBirthDate")->text(),
              QString("")); // Null birth date
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientSex")->Value(),
              QString("")); // Null sex: the placeholder
    // Comes from the member's own RelCond, in place of the "18" used for an insured who is the
    // patient.
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientInsuredRelation")->Value(), QString("01"));
    // The insured stays.
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString("INS001"));
}

TEST_F(ClaimTabsTest, OtherPlanInsuredLoaders)
{
    loadClaimWithInsured();
    control<ucValuedCombo>(plans, "cmbSecondaryPayer")->setValue("11");
    // The same member as the primary insured, but at payer 200, so the number shown is INS001B and
    // not INS001.
    mLoadData::LoadSecondaryInsured(tabs(), 1, 200);
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredID")->text(), QString("INS001B"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredLastName")->text(), QString("DOE"));
    // No tertiary plan is chosen at this point: the loader goes by the payer it is handed and not
    // by the plan list.
    mLoadData::LoadTertiaryInsured(tabs(), 2, 100);
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredMemberID")->text(), QString("2"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredID")->text(), QString("PAT002"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtTerciaryInsuredFirstName")->text(), QString("JANE"));
    // The two other plans have their own boxes, so loading one must leave the other as it was.
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredID")->text(), QString("INS001B"));
}

TEST_F(ClaimTabsTest, ReferrerLoader)
{
    loadLookups();
    mLoadData::LoadClaimReferrer(tabs(), 6);
    EXPECT_EQ(control<QLineEdit>(other, "txtReferrerID")->text(), QString("6"));
    // The visible number is the provider's ETIN; the id 6 is kept in txtReferrerID.
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderID")->text(), QString("REF123"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderFirstName")->text(), QString("CARL"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderLastName")->text(), QString("SENDER"));
    EXPECT_EQ(control<QLineEdit>(other, "txtReferringProviderMiddle")->text(), QString("Q"));
    // The type is the provider's EntityTypeID, 1 for provider 6.
    EXPECT_EQ(control<ucValuedCombo>(other, "cmbReferringProviderType")->Value(), QString("1"));
    EXPECT_FALSE(tabsState().blnFillingReferrer);

    // A provider that is not a referring one.
    mLoadData::LoadClaimReferrer(tabs(), 3);
    // Provider 3 exists and is active but is not flagged as referring, so the loader treats it as
    // not found.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              QString("ProviderID ID#: 3 information not found in database."));
    // The referrer loaded before stays attached when the new one is refused.
    EXPECT_EQ(control<QLineEdit>(other, "txtReferrerID")->text(), QString("6"));
}

TEST_F(ClaimTabsTest, RenderingProviderPlans)
{
    loadLookups();
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("1");
    control<ucValuedCombo>(info, "cmbPayers")->setValue("10"); // payer 100
    // Comes last because the rows depend on both: the provider's plans, limited to the payer of
    // the primary plan.
    control<ucValuedCombo>(info, "cmbRenderingProviders")->setValue("3");
    // Two plans at the payer: the user picks, so the placeholder is chosen.
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->count(), 3);
    // The three rows are this one and plans 30 and 31. Provider 3's plan 32 is at payer 200 and is
    // left out.
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->itemText(0), QString("<PAYER INFO>"));
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->currentIndex(), 0);
    // The rendering list is narrow here to leave room for the plan list beside it.
    EXPECT_EQ(info->renderingListWidth(), 1935);

    {
        // A claim being loaded keeps its stored plan.
        app::FlagScope loading(context.claim.blnLoading);
        // While loading, the plan handed in is chosen even though there are two to pick from.
        // Outside a load the placeholder would be chosen, as above.
        mLoadData::LoadRenderingPayerInfo(tabs(), 3, 31);
        EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->currentData().toInt(), 31);
    }
    // One plan: the rendering list spans the plan list's place.
    mLoadData::LoadRenderingPayerInfo(tabs(), 4, 10);
    // Primary plan 10 stands for payer 100, where provider 4 has only plan 40, so there is that
    // row and the placeholder.
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->count(), 2);
    EXPECT_EQ(info->renderingListWidth(), 3375);
    // None at that payer: only the placeholder, chosen.
    mLoadData::LoadRenderingPayerInfo(tabs(), 4, 11);
    // Plan 11 is at payer 200, and provider 4 has no plan there.
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->count(), 1);
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->currentIndex(), 0);
    EXPECT_EQ(info->renderingListWidth(), 3375);
}

// Configuring a plan from the claim and closing the provider list must not cost the
// unsaved claim its plans and members.
TEST_F(ClaimTabsTest, ClosingTheProviderListKeepsTheClaimsPlansAndMembers)
{
    loadClaimWithInsured();
    // Makes the patient another member than the insured, so a refill that merely copied the
    // insured again would be caught. It also marks the claim as changed, which the refill below
    // asks for.
    mLoadData::LoadClaimPatient(tabs(), 2, 100);
    control<ucValuedCombo>(plans, "cmbSecondaryPayer")->setValue("11");
    mLoadData::LoadSecondaryInsured(tabs(), 1, 200);
    control<QComboBox>(info, "cmbPayerInfoRend")->setCurrentIndex(2); // R PLAN 2
    int shown = 0;
    // Takes the place of the provider list window. It runs inside the handler of the plan choice,
    // so the lists are refilled while that choice is still being dealt with.
    context.masterDataWindows.showProvidersList = [&] {
        ++shown;
        // The list's Close: a claim with unsaved changes gets fresh provider lists.
        exec("INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID, PlanID) VALUES "
             "(13, 1, 300, 'NEW PLAN')");
        if (context.claim.blnClaimChanged)
            mLoadData::LoadProviderCombos(tabs());
    };

    control<ucValuedCombo>(info, "cmbPayers")
        ->comboBox()
        ->setCurrentIndex(1); // the user picks "<CONFIGURE NEW PLAN>"
    // Neither the refill nor putting plan 10 back may open the window a second time.
    EXPECT_EQ(shown, 1);
    // The new plan 13 shows that the list really was refilled and not just left alone.
    EXPECT_TRUE(values(control<ucValuedCombo>(info, "cmbPayers")).contains("13"));
    // The configure row is an action and not a plan: the choice goes back to plan 10 and does not
    // stay on that row's "0".
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPayers")->Value(), QString("10"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPayerID")->text(), QString("100"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredID")->text(), QString("INS001"));
    // Had the insured been copied over the patient on the way, this would read "1".
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("2"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientID")->text(), QString("PAT002"));
    EXPECT_EQ(control<ucValuedCombo>(plans, "cmbSecondaryPayer")->Value(), QString("11"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredMemberID")->text(), QString("1"));
    EXPECT_EQ(control<QLineEdit>(plans, "txtSecondaryInsuredID")->text(), QString("INS001B"));
    // A plain refill with two plans at the payer would end on the placeholder, so the chosen plan
    // 31 has to be kept across it.
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->currentData().toInt(), 31);
    EXPECT_TRUE(context.claim.blnClaimChanged);
}

TEST_F(ClaimTabsTest, ProviderListClosedWithoutRefillPutsThePlanBack)
{
    loadClaimWithInsured();
    // The window closes without touching the lists, so the plan has to be put back by the choice
    // handler itself.
    context.masterDataWindows.showProvidersList = [] {};
    control<ucValuedCombo>(info, "cmbPayers")->comboBox()->setCurrentIndex(1);
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPayers")->Value(), QString("10"));
    // The claim's own record of the plan must agree with the list, not only the row that is shown.
    EXPECT_EQ(context.claim.strCurPayerPlan, QString("10"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("1"));
}

TEST_F(ClaimTabsTest, RefillDropsAPlanWhosePayerChanged)
{
    loadClaimWithInsured();
    context.claim.blnClaimChanged = true;
    // Plan 10 is still in the list, but now at payer 900 instead of 100.
    exec("UPDATE PayerInfo SET PayerID = 900 WHERE PayerInfoID = 10");
    mLoadData::LoadProviderCombos(tabs());
    // Keeping the plan by its id alone would join payer 900 with INS001, a number that holds at
    // payer 100. So the plan is dropped, and insured and patient with it.
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPayers")->Value(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPayerID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString("0"));
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString("0"));
}

TEST_F(ClaimTabsTest, CodeTableSuffixMustBeAName)
{
    // A combo on its own is enough, as the filler works on the one it is given and not on the
    // tabs.
    ucValuedCombo combo;
    // The suffix becomes part of a table name, which cannot be passed as a bound parameter, so
    // anything but a plain name has to be refused.
    EXPECT_THROW(mLoadData::FillCodeCombo(context, &combo, "<SEX>", "Sex; DROP TABLE Claims"),
                 MvError);
    // The refusal comes before the combo is touched: not even the placeholder is in it.
    EXPECT_EQ(combo.count(), 0);
    mLoadData::FillCodeCombo(context, &combo, "<SEX>", "Sex");
    EXPECT_EQ(texts(&combo), QStringList({"<SEX>", "F, Female", "M, Male", "U, Unknown"}));
}

TEST_F(ClaimTabsTest, TabsAreHandedToTheMainWindow)
{
    auto& views = context.claimForm;
    // Checked first, since calling an empty factory would throw instead of failing with a clear
    // message.
    ASSERT_TRUE(views.claimInfoTab && views.otherInfoTab && views.otherPlansTab &&
                views.loadLookupData);
    // Parent of the pages made below, which Qt deletes together with it. They are further pages
    // beside the ones the fixture holds.
    QWidget host;
    struct Case
    {
        const app::WidgetFactory& make;
        const char* name;
    } cases[] = {{views.claimInfoTab, "frmTabClaimInfo"},
                 {views.otherInfoTab, "frmTabOtherInfo"},
                 {views.otherPlansTab, "frmTabOtherPlans"}};
    for (const auto& c : cases) {
        QWidget* page = c.make(&host);
        ASSERT_NE(page, nullptr);
        // The object name is how pages are told apart once they are plain widgets.
        EXPECT_EQ(page->objectName(), QString(c.name));
        EXPECT_EQ(page->parent(), &host);
    }
}

// The plan lists name each plan with its payer.
TEST_F(ClaimTabsTest, PlansAreListedWithTheirPayer)
{
    // Only payer 100 gets a name. Payer 200 stays unknown, so PLAN A covers the case without one.
    exec("INSERT INTO Entities (EntityID, AccountName) VALUES (100, 'Acme Dental')");
    loadLookups();
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("1");
    const QStringList listed = texts(control<ucValuedCombo>(info, "cmbPayers"));
    EXPECT_TRUE(listed.contains("Acme Dental - PLAN B")) << listed.join("|").toStdString();
    EXPECT_TRUE(listed.contains("PLAN A")) << "a payer the entities do not know: the plan alone";
    EXPECT_TRUE(
        texts(control<ucValuedCombo>(plans, "cmbSecondaryPayer")).contains("Acme Dental - PLAN B"));
    // The closed list is wide enough to show the longest of them.
    exec("UPDATE Entities SET AccountName = 'Acme Dental Insurance Company of the Midwest' "
         "WHERE EntityID = 100");
    // Choosing provider 1 again would change nothing and keep the old rows, so the test goes to
    // provider 2 and back to have the new name read.
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("2");
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue("1");
    const QComboBox* list = control<ucValuedCombo>(info, "cmbPayers")->comboBox();
    // Measured in the list's own font, so the check holds whatever font the machine uses.
    EXPECT_GT(control<ucValuedCombo>(info, "cmbPayers")->width(),
              list->fontMetrics().horizontalAdvance(
                  "Acme Dental Insurance Company of the Midwest - PLAN B"));
}

// The referring provider's type box only shows what the look-up chose: it is wide enough
// for its longest entry, the placeholder included.
TEST_F(ClaimTabsTest, ReferringProviderTypeShowsItsEntriesWhole)
{
    // Adds an entry longer than usual, so the width cannot pass just because the standard entries
    // are short.
    exec("INSERT INTO Codes_EntityTypes (Code, Description, Priority) VALUES "
         "('9', 'Non-Person Entity Of A Rather Long Kind', 9)");
    loadLookups();
    // A fairly narrow window, in which the layout would have reason to squeeze the box.
    other->resize(600, 500);
    other->show();
    QApplication::processEvents();
    const QComboBox* list = control<ucValuedCombo>(other, "cmbReferringProviderType")->comboBox();
    int widest = 0;
    // Starts at row 0, so the placeholder counts too.
    for (int i = 0; i < list->count(); ++i)
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    ASSERT_GT(list->count(), 1);
    // The style's scroll bar width serves as the measure for the drop-down arrow, which takes its
    // room from the text.
    const int arrow = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    EXPECT_GE(list->width(), widest + arrow);
}
