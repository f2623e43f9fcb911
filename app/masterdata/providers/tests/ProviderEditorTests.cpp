#include "app/masterdata/members/PayerTypeAhead.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/masterdata/providers/frmAdminProviders.h"
#include "app/masterdata/providers/frmAdminRefProv.h"
#include "app/masterdata/providers/tests/ProvidersFixture.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace providers;

namespace {

const QString kSaveChangesQuestion =
    "Do you want to save the changes?\r\nIf you choose NO, all changes will be lost.";

// A new provider whose every field passes, with one plan row.
void fillValid(frmAdminProviders& ed)
{
    ed.txtLastName->setText("smith");
    ed.txtFirstName->setText("ann");
    ed.txtAddress1->setText("1 main st");
    ed.txtCity->setText("austin");
    ed.txtState->setText("TX");
    ed.txtZipCode->setText("78701");
    ed.txtETIN->setText("123456789");
    ed.cmbEntityType->setValue("1");
    ed.txtNPINumber->setText("1234567893");
}

bool typePlan(frmAdminProviders& ed, const QString& payer, const QString& plan,
              const QString& identifier = {}, const QString& qualifier = {})
{
    grid::DataGrid* g = ed.jsProvidersXPlan;
    const int row = g->rowCount();
    if (!payer.isEmpty() && !g->editCell(row, kPlanPayerID, payer))
        return false;
    if (!g->editCell(row, kPlanPlanID, plan))
        return false;
    if (!identifier.isEmpty() && !g->editCell(row, kPlanIdentifier, identifier))
        return false;
    if (!qualifier.isEmpty() && !g->editCell(row, kPlanQualifier, qualifier))
        return false;
    return g->commitRow();
}

} // namespace

TEST_F(ProvidersTest, ProviderChecksStopAtTheFirstFailure)
{
    struct Case
    {
        const char* what;
        std::function<void(frmAdminProviders&)> change;
        const char* message;
    } cases[] = {
        {"no last name", [](auto& ed) { ed.txtLastName->clear(); },
         "Field: Provider Last Name, is required."},
        {"unknown state", [](auto& ed) { ed.txtState->setText("ZZ"); },
         "Please select a valid Provider State."},
        {"zip of 7", [](auto& ed) { ed.txtZipCode->setText("7870112"); },
         "The Provider Zip Code field length must be 5 or 9 digits."},
        {"EIN of 8", [](auto& ed) { ed.txtETIN->setText("12345678"); },
         "The Provider EIN/SSN field length must be 9 digits."},
        {"no entity type", [](auto& ed) { ed.cmbEntityType->setValue(""); },
         "Please select the Provider entity type."},
        {"non-person with SSN",
         [](auto& ed) {
             ed.cmbEntityType->setValue("2");
             ed.optEtinType1->setChecked(true);
         },
         "Must select EIN, not SSN when Entity Type is Non-Person."},
        {"no first name", [](auto& ed) { ed.txtFirstName->clear(); },
         "Field: Provider First Name, is required."},
        {"empty NPI", [](auto& ed) { ed.txtNPINumber->clear(); }, "Invalid NPI Number."},
        {"bad check digit", [](auto& ed) { ed.txtNPINumber->setText("1234567890"); },
         "Invalid NPI Number."},
        {"no plan", [](auto& ed) { ed.jsProvidersXPlan->clear(); },
         "Please specify at least a Provider No. with one Payer Plan."},
    };
    for (const auto& c : cases) {
        frmAdminProviders ed(context);
        ed.load();
        fillValid(ed);
        ASSERT_TRUE(typePlan(ed, "ACME DENTAL", "PPO")) << c.what;
        c.change(ed);
        boxes->boxes.clear();
        ed.btnOk->click();
        EXPECT_EQ(lastBox(), QString(c.message)) << c.what;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM MasterProviders").toInt(), 0) << c.what;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM PayerInfo").toInt(), 0) << c.what;
    }
}

TEST_F(ProvidersTest, PlanRowChecks)
{
    struct Case
    {
        const char *payer, *plan, *identifier, *qualifier, *message;
    } cases[] = {
        {"", "PPO", "", "", "Please select a valid Payer."},
        {"ACME DENTAL", "  ", "", "", "Please enter a valid Plan Description."},
        {"ACME DENTAL", "PPO", "", "G2", "Please enter a valid Identifier No."},
        {"ACME DENTAL", "PPO", "X1", "", "Please select a valid Qualifier for your Identifier No."},
        {"ACME DENTAL", "PPO", "X1", "(none)",
         "Please select a valid Qualifier for your Identifier No."},
        {"ACME DENTAL", "P#O", "", "",
         "Invalid characters were found in Plan Description. Refused: \"#\"."},
        {"ACME DENTAL", "PPO", "X--1", "G2",
         "Invalid characters were found in Identifier No. Refused: \"--\"."},
    };
    for (const auto& c : cases) {
        frmAdminProviders ed(context);
        ed.load();
        boxes->boxes.clear();
        EXPECT_FALSE(typePlan(ed, c.payer, c.plan, c.identifier, c.qualifier)) << c.message;
        EXPECT_EQ(lastBox(), QString(c.message));
        EXPECT_TRUE(ed.rowInvalid()) << c.message;
    }
}

TEST_F(ProvidersTest, NewProviderWithPlansSavesAndReloads)
{
    {
        frmAdminProviders ed(context);
        ed.load();
        fillValid(ed);
        ed.txtLastName->setText("o'hara"); // the apostrophe stays: payers match on names
        ed.txtMiddleName->setText("b");
        ASSERT_TRUE(typePlan(ed, "ACME DENTAL", "ppo", "g2x", "G2, Provider Commercial Number"));
        ASSERT_TRUE(typePlan(ed, "PAPER PAYER", "paper"));
        ed.btnOk->click();
        EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
        EXPECT_EQ(ed.ProviderID, kLocalProviderIdBase);
        EXPECT_FALSE(ed.isLoaded());
    }
    const auto p = loadProvider(*context.connection, kLocalProviderIdBase);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->lastName, "O'HARA");
    EXPECT_EQ(scalar("SELECT Name FROM MasterProviders").toString(), "ANN B O'HARA");
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM PayerInfo WHERE ProviderID = ?", {p->providerId}).toInt(), 2);
    EXPECT_EQ(
        scalar("SELECT Identifier || Qualifier FROM PayerInfo WHERE PlanID = 'PAPER'").toString(),
        "  ");

    frmAdminProviders again(context);
    again.ProviderID = p->providerId;
    again.load();
    EXPECT_EQ(again.txtLastName->text(), "O'HARA");
    EXPECT_TRUE(again.optEtinType0->isChecked());
    EXPECT_EQ(again.cmbEntityType->ValueText(), "1");
    ASSERT_EQ(again.jsProvidersXPlan->rowCount(), 2);
    EXPECT_EQ(again.jsProvidersXPlan->text(0, kPlanPayerID), "ACME DENTAL");
    EXPECT_EQ(again.jsProvidersXPlan->text(0, kPlanQualifier), "G2, Provider Commercial Number");
}

TEST_F(ProvidersTest, NonPersonTakesTheOrganisationName)
{
    frmAdminProviders ed(context);
    ed.load();
    fillValid(ed);
    ed.txtLastName->setText("acme clinic");
    ed.txtMiddleName->setText("q");
    ed.cmbEntityType->setValue("2");
    ASSERT_TRUE(typePlan(ed, "ACME DENTAL", "PPO"));
    ed.btnOk->click();
    EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
    EXPECT_EQ(scalar("SELECT Name || '|' || FirstName || '|' || MiddleName FROM MasterProviders")
                  .toString(),
              "ACME CLINIC||");
}

TEST_F(ProvidersTest, StoredUseNpiOffStillNeedsAValidNpi)
{
    addProvider(7, "SYNCED", "SAM", true, true, false);
    exec("UPDATE MasterProviders SET UseNPI = 0, NPINumber = '' WHERE ProviderID = 7");
    addPlan(7, 10, "PPO");
    frmAdminProviders ed(context);
    ed.ProviderID = 7;
    ed.load();
    EXPECT_TRUE(ed.chkUseNPI->isChecked());
    EXPECT_FALSE(ed.chkUseNPI->isEnabled());
    ed.btnOk->click();
    EXPECT_EQ(lastBox(), "Invalid NPI Number.");
    EXPECT_TRUE(ed.isLoaded());

    ed.txtNPINumber->setText("1234567893");
    boxes->answers = {msgbox::vbYes}; // saved although the clearinghouse sent it
    ed.btnOk->click();
    EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
    EXPECT_EQ(scalar("SELECT UseNPI FROM MasterProviders WHERE ProviderID = 7").toInt(), 1);
    EXPECT_EQ(scalar("SELECT NPINumber FROM MasterProviders WHERE ProviderID = 7").toString(),
              "1234567893");

    frmAdminProviders fresh(context);
    fresh.load();
    EXPECT_TRUE(fresh.chkUseNPI->isChecked()); // a new provider needs an NPI
}

TEST_F(ProvidersTest, CancelWritesNothingAndLeavesNoPendingPlans)
{
    addProvider(7, "KEPT", "KAY", true, true, false);
    addPlan(0, 10, "LEFT OVER");
    {
        frmAdminProviders ed(context);
        ed.ProviderID = 7;
        ed.load();
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM PayerInfo").toInt(), 0); // opening tidies
        ASSERT_TRUE(typePlan(ed, "BETA CARE", "HMO"));
        ed.txtCity->setText("elsewhere");
        boxes->answers = {msgbox::vbNo}; // do not save the changes
        ed.btnCancel->click();
        EXPECT_EQ(lastBox(), kSaveChangesQuestion);
        EXPECT_FALSE(ed.isLoaded());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PayerInfo").toInt(), 0);
    EXPECT_EQ(scalar("SELECT City FROM MasterProviders WHERE ProviderID = 7").toString(), "AUSTIN");
}

TEST_F(ProvidersTest, ClosingWithUnsavedChangesAsksFirst)
{
    addProvider(7, "KEPT", "KAY", true, true, false);
    addPlan(7, 10, "PPO");
    frmAdminProviders ed(context);
    ed.ProviderID = 7;
    ed.load();
    ed.show();
    QApplication::setActiveWindow(&ed);

    // Nothing changed: Esc closes without a word.
    QTest::keyClick(&ed, Qt::Key_Escape);
    EXPECT_FALSE(ed.isVisible());
    EXPECT_TRUE(boxes->boxes.empty());

    ed.load();
    ed.show();
    ed.txtCity->setFocus();
    ed.txtCity->end(false);
    QTest::keyClicks(ed.txtCity, "x");
    EXPECT_TRUE(ed.hasUnsavedChanges());

    // Esc that ends a cell edit stays in the grid.
    grid::DataGrid* g = ed.jsProvidersXPlan;
    ASSERT_TRUE(g->setCurrentCell(0, kPlanPlanID));
    g->view()->edit(g->view()->currentIndex());
    QWidget* editor = g->view()->indexWidget(g->view()->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(ed.isVisible());
    EXPECT_TRUE(boxes->boxes.empty());

    // Esc, the close box and Cancel ask; Cancel keeps everything typed.
    struct Case
    {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"Esc", [&] { QTest::keyClick(&ed, Qt::Key_Escape); }},
        {"close box", [&] { ed.close(); }},
        {"Cancel", [&] { ed.btnCancel->click(); }},
    };
    for (const auto& w : ways) {
        boxes->boxes.clear();
        boxes->answers = {msgbox::vbCancel};
        w.close();
        EXPECT_EQ(boxTexts(), QStringList{kSaveChangesQuestion}) << w.how;
        EXPECT_TRUE(ed.isVisible()) << w.how;
        EXPECT_EQ(ed.txtCity->text().toUpper(), "AUSTINX") << w.how;
    }

    // Yes saves and closes.
    boxes->boxes.clear();
    boxes->answers = {msgbox::vbYes, msgbox::vbYes};
    ed.close();
    EXPECT_EQ(boxTexts(), QStringList({kSaveChangesQuestion, synchronisedProviderQuestion(),
                                       "Provider Saved Successfully."}));
    EXPECT_FALSE(ed.isVisible());
    EXPECT_EQ(scalar("SELECT City FROM MasterProviders WHERE ProviderID = 7").toString(),
              "AUSTINX");
}

TEST_F(ProvidersTest, ChangesToASynchronisedProviderAreSavedOnlyWhenTheUserAgrees)
{
    addProvider(7, "SENT", "SAM", true, true, false);
    addPlan(7, 10, "PPO");
    addProvider(kLocalProviderIdBase, "OURS", "OLA", true, true, false, true, true);
    addPlan(kLocalProviderIdBase, 10, "PPO");

    // A plan added to a provider the clearinghouse sent asks nothing: plans are ours.
    frmAdminProviders ed(context);
    ed.ProviderID = 7;
    ed.load();
    ASSERT_TRUE(typePlan(ed, "BETA CARE", "HMO"));
    ed.btnOk->click();
    EXPECT_EQ(boxTexts(), QStringList{"Provider Saved Successfully."});

    // Its own fields: the user is told, and No keeps the window open with the change.
    ed.load();
    ed.txtCity->setText("dallas");
    boxes->boxes.clear();
    boxes->answers = {msgbox::vbNo};
    ed.btnOk->click();
    EXPECT_EQ(boxTexts(), QStringList{synchronisedProviderQuestion()});
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbYesNo | msgbox::vbQuestion);
    EXPECT_TRUE(ed.isLoaded());
    EXPECT_EQ(scalar("SELECT City FROM MasterProviders WHERE ProviderID = 7").toString(), "AUSTIN");
    boxes->answers = {msgbox::vbYes};
    ed.btnOk->click();
    EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
    EXPECT_EQ(scalar("SELECT City FROM MasterProviders WHERE ProviderID = 7").toString(), "DALLAS");

    // A provider entered here is simply saved.
    frmAdminProviders local(context);
    local.ProviderID = kLocalProviderIdBase;
    local.load();
    local.txtCity->setText("dallas");
    boxes->boxes.clear();
    local.btnOk->click();
    EXPECT_EQ(boxTexts(), QStringList{"Provider Saved Successfully."});
}

TEST_F(ProvidersTest, AUsedPlanStaysInTheGridWithTheReason)
{
    addProvider(7, "USED", "UMA", true, true, false);
    const qint64 plan = addPlan(7, 10, "PPO");
    exec("INSERT INTO Claims (PayerID) VALUES (?)", {plan});
    frmAdminProviders ed(context);
    ed.ProviderID = 7;
    ed.load();
    ASSERT_TRUE(ed.jsProvidersXPlan->setCurrentCell(0, kPlanPlanID));
    EXPECT_FALSE(ed.jsProvidersXPlan->deleteCurrentRow());
    EXPECT_EQ(lastBox(), "This plan cannot be deleted because it is used by 1 claim.");
    EXPECT_EQ(ed.jsProvidersXPlan->rowCount(), 1);
}

TEST_F(ProvidersTest, FormerReferringProviderIsNoLongerOne)
{
    addProvider(7, "BOTH", "BO", true, false, true);
    addPlan(7, 10, "PPO");
    frmAdminProviders ed(context);
    ed.ProviderID = 7;
    ed.load();
    ed.btnOk->click();
    EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
    EXPECT_EQ(scalar("SELECT IsReferring FROM MasterProviders WHERE ProviderID = 7").toInt(), 0);
}

TEST_F(ProvidersTest, KeysTypedIntoThePayerColumnNarrowTheList)
{
    frmAdminProviders ed(context);
    ed.load();
    grid::DataGrid* g = ed.jsProvidersXPlan;
    members::PayerTypeAhead* t = ed.typeAhead();
    EXPECT_EQ(t->choices().size(), 3);
    g->setCurrentNewRow(kPlanPlanID);
    emit g->keyDown(Qt::Key_B, Qt::NoModifier, "b"); // another column: the log stays empty
    EXPECT_EQ(t->keyLog(), "");
    g->setCurrentNewRow(kPlanPayerID);
    emit g->keyDown(Qt::Key_B, Qt::NoModifier, "b");
    emit g->keyDown(Qt::Key_E, Qt::NoModifier, "e");
    EXPECT_EQ(t->keyLog(), "BE");
    ASSERT_EQ(t->choices().size(), 1);
    EXPECT_EQ(t->choices()[0].text, "BETA CARE");
    emit g->keyDown(Qt::Key_Escape, Qt::NoModifier, "");
    EXPECT_EQ(t->choices().size(), 3);
}

TEST_F(ProvidersTest, APayerNotInTheListBlocksOk)
{
    frmAdminProviders ed(context);
    ed.load();
    fillValid(ed);
    grid::DataGrid* g = ed.jsProvidersXPlan;
    EXPECT_FALSE(g->editCell(g->rowCount(), kPlanPayerID, QString("NO SUCH PAYER")));
    EXPECT_EQ(lastBox(), "Payer not found, please select one from the list.");
    EXPECT_TRUE(ed.rowInvalid());
    boxes->boxes.clear();
    ed.btnOk->click(); // Ok says why it does not save
    EXPECT_EQ(boxTexts(), QStringList{"Payer not found, please select one from the list."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MasterProviders").toInt(), 0);
}

TEST_F(ProvidersTest, ARefusedPlanRowAbandonedWithEscNoLongerBlocksOk)
{
    frmAdminProviders ed(context);
    ed.load();
    fillValid(ed);
    ASSERT_TRUE(typePlan(ed, "ACME DENTAL", "PPO"));
    grid::DataGrid* g = ed.jsProvidersXPlan;
    EXPECT_FALSE(typePlan(ed, "BETA CARE", "  ")); // no plan description
    EXPECT_TRUE(ed.rowInvalid());
    ed.show();
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_Escape);
    EXPECT_FALSE(ed.rowInvalid());
    EXPECT_EQ(g->rowCount(), 1);
    EXPECT_TRUE(ed.isVisible());
    ed.btnOk->click();
    EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PayerInfo").toInt(), 1);
}

// A name longer than its box opens showing its start (the cursor at 0, not at the end
// where loading the text leaves it), in the billing/rendering editor and the referring one.
TEST_F(ProvidersTest, LongNamesOpenFromTheirStart)
{
    const QString name = "BRIGHT SMILE DENTAL GROUP OF THE GREATER METROPOLITAN AREA";
    addProvider(7, name, "", true, true, false);
    addProvider(8, name, "", false, false, true);
    exec("UPDATE MasterProviders SET AddressLine1 = ? WHERE ProviderID IN (7, 8)", {name});
    auto check = [&](QWidget& ed, QLineEdit* last, QLineEdit* address) {
        ed.show();
        QApplication::processEvents();
        for (QLineEdit* edit : {last, address}) {
            EXPECT_EQ(edit->text(), name);
            EXPECT_EQ(edit->cursorPosition(), 0) << edit->objectName().toStdString();
        }
    };
    frmAdminProviders ed(context);
    ed.ProviderID = 7;
    ed.load();
    check(ed, ed.txtLastName, ed.txtAddress1);
    frmAdminRefProv ref(context);
    ref.ProviderID = 8;
    ref.load();
    check(ref, ref.txtLastName, ref.txtAddress1);
}

TEST_F(ProvidersTest, PlanQualifiersKeepTheirOrderAndEachNamesItsCode)
{
    QStringList values;
    for (const grid::ValueItem& item : frmAdminProviders::qualifierList()) {
        values << item.value.toString();
        if (!values.back().isEmpty()) {
            EXPECT_TRUE(item.text.startsWith(values.back() + ", ")) << item.text.toStdString();
        }
    }
    EXPECT_EQ(values, QStringList({"G2", "0B", "1A", "1B", "1C", "1D", "1E", "1H", "EI", "G5", "LU",
                                   "SY", "TJ", ""}));
}
