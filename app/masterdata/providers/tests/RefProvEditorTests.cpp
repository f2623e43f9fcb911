#include "app/IMasterData.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/masterdata/providers/frmAdminRefProv.h"
#include "app/masterdata/providers/tests/ProvidersFixture.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace providers;

namespace {

void fillValid(frmAdminRefProv& ed)
{
    ed.txtLastName->setText("sender");
    ed.txtFirstName->setText("carl");
    ed.txtAddress1->setText("2 oak st");
    ed.txtCity->setText("austin");
    ed.txtState->setText("TX");
    ed.txtZipCode->setText("787011234");
    ed.txtETIN->setText("123456789");
    ed.cmbEntityType->setValue("1");
    ed.txtNPINumber->setText("1234567893");
}

} // namespace

TEST_F(ProvidersTest, ReferringProviderChecks)
{
    struct Case
    {
        const char* what;
        std::function<void(frmAdminRefProv&)> change;
        const char* message;
    } cases[] = {
        {"no city", [](auto& ed) { ed.txtCity->clear(); },
         "Field: Ref. Provider City, is required."},
        {"unknown state", [](auto& ed) { ed.txtState->setText("QQ"); },
         "Please select a valid Ref. Provider State."},
        {"zip of 6", [](auto& ed) { ed.txtZipCode->setText("787011"); },
         "The Ref. Provider Zip Code field length must be 5 or 9 digits."},
        {"neither identifier nor NPI",
         [](auto& ed) {
             ed.txtETIN->clear();
             ed.txtNPINumber->clear();
         },
         "Field: Ref. Provider EIN/SSN or Secondary ID, is required."},
        {"EIN of 8", [](auto& ed) { ed.txtETIN->setText("12345678"); },
         "The Ref. Provider EIN/SSN field length must be 9 digits."},
        {"SSN with a letter",
         [](auto& ed) {
             ed.optEtinType1->setChecked(true);
             ed.txtETIN->setText("12345678A");
         },
         "The Ref. Provider EIN/SSN field length must be 9 digits."},
        {"other without qualifier", [](auto& ed) { ed.optEtinType2->setChecked(true); },
         "Please select a qualifier for the Ref. Provider Indentification Number."},
        {"no entity type", [](auto& ed) { ed.cmbEntityType->setValue(""); },
         "Please select the Ref. Provider entity type."},
        {"non-person with SSN",
         [](auto& ed) {
             ed.cmbEntityType->setValue("2");
             ed.optEtinType1->setChecked(true);
         },
         "Must select EIN, not SSN when Entity Type is Non-Person."},
        {"identifier only, NPI asked for", [](auto& ed) { ed.txtNPINumber->clear(); },
         "Invalid NPI Number."},
    };
    for (const auto& c : cases) {
        frmAdminRefProv ed(context);
        ed.load();
        fillValid(ed);
        c.change(ed);
        boxes->boxes.clear();
        ed.btnOk->click();
        EXPECT_EQ(lastBox(), QString(c.message)) << c.what;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM MasterProviders").toInt(), 0) << c.what;
    }
}

TEST_F(ProvidersTest, QualifiersAreOnesTheClaimAccepts)
{
    frmAdminRefProv ed(context);
    ed.load();
    QStringList values;
    for (const auto& [value, text] : frmAdminRefProv::qualifierList())
        values << value;
    EXPECT_EQ(values, QStringList({"0B", "1A", "1B", "1C", "1D", "1E", "1H", "EI", "G2", "G5", "LU",
                                   "TJ"}));
    EXPECT_EQ(ed.cmbRefProvQlfr->count(), 12);
    EXPECT_FALSE(ed.lblQualifier->isEnabled());
    ed.optEtinType2->click();
    EXPECT_TRUE(ed.lblQualifier->isEnabled());

    // A provider stored with the employer's code that no claim accepts opens with EI.
    addProvider(8, "OLD", "OLA", false, false, true);
    exec("UPDATE MasterProviders SET EtinType = 'EL' WHERE ProviderID = 8");
    frmAdminRefProv old(context);
    old.ProviderID = 8;
    old.load();
    EXPECT_TRUE(old.optEtinType2->isChecked());
    EXPECT_EQ(old.cmbRefProvQlfr->ValueText(), "EI");
}

TEST_F(ProvidersTest, ReferringProviderSavesAndReopensAsStored)
{
    QStringList filters;
    context.masterData.referringProviderSaved = [&](const QString& first, const QString& last) {
        filters << first << last;
    };
    {
        frmAdminRefProv ed(context);
        ed.load();
        fillValid(ed);
        ed.optEtinType2->setChecked(true);
        ed.cmbRefProvQlfr->setValue("0B");
        ed.txtETIN->setText("lic42");
        ed.txtNPINumber->clear();
        ed.chkUseNPI->setChecked(false);
        ed.btnOk->click();
        EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
        EXPECT_EQ(ed.ProviderID, kLocalProviderIdBase);
    }
    EXPECT_EQ(filters, QStringList({"CARL", "SENDER"}));
    const auto p = loadProvider(*context.connection, kLocalProviderIdBase);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->etinType, "0B");
    EXPECT_EQ(p->etin, "LIC42");
    EXPECT_FALSE(p->useNpi);
    EXPECT_TRUE(p->isReferring);
    EXPECT_FALSE(p->isBilling); // listed in no billing, rendering or eligibility list
    EXPECT_FALSE(p->isRendering);

    frmAdminRefProv again(context);
    again.ProviderID = p->providerId;
    again.load();
    EXPECT_TRUE(again.optEtinType2->isChecked());
    EXPECT_EQ(again.cmbRefProvQlfr->ValueText(), "0B");
    EXPECT_FALSE(again.chkUseNPI->isChecked());
    again.btnOk->click();
    EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
    EXPECT_FALSE(loadProvider(*context.connection, p->providerId)->useNpi);
}

TEST_F(ProvidersTest, ReferringNpiOnlyStoresAnEmptyIdentifier)
{
    frmAdminRefProv ed(context);
    ed.load();
    fillValid(ed);
    ed.txtETIN->clear();
    ed.cmbEntityType->setValue("2");
    ed.txtMiddleName->setText("x");
    ed.btnOk->click();
    EXPECT_EQ(lastBox(), "Provider Saved Successfully.");
    EXPECT_EQ(scalar("SELECT ETIN || '|' || FirstName || '|' || MiddleName || '|' || UseNPI FROM "
                     "MasterProviders")
                  .toString(),
              "|||1");
}

TEST_F(ProvidersTest, ReferringEditorAsksBeforeDroppingTypedFields)
{
    frmAdminRefProv ed(context);
    ed.load();
    ed.show();
    ed.txtLastName->setFocus();
    QTest::keyClicks(ed.txtLastName, "SENDER");
    boxes->answers = {msgbox::vbNo};
    QTest::keyClick(&ed, Qt::Key_Escape);
    EXPECT_EQ(boxTexts(), QStringList{"Do you want to save the changes?\r\nIf you choose NO, "
                                      "all changes will be lost."});
    EXPECT_FALSE(ed.isVisible());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MasterProviders").toInt(), 0);
}

TEST_F(ProvidersTest, ReferringEditorTellsBeforeChangingASynchronisedProvider)
{
    addProvider(8, "SENDER", "CARL", false, false, true);
    frmAdminRefProv ed(context);
    ed.ProviderID = 8;
    ed.load();
    ed.txtCity->setText("dallas");
    boxes->answers = {msgbox::vbNo};
    ed.btnOk->click();
    EXPECT_EQ(boxTexts(), QStringList{synchronisedProviderQuestion()});
    EXPECT_EQ(scalar("SELECT City FROM MasterProviders WHERE ProviderID = 8").toString(), "AUSTIN");
}
