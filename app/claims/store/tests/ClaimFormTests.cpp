#include "app/claims/CurrentClaim.h"
#include "app/claims/lines/ClaimLinesInstall.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "app/claims/store/ClaimStore.h"
#include "app/claims/store/ClaimStoreInstall.h"
#include "app/claims/store/mBatches.h"
#include "app/claims/store/mClaimForm.h"
#include "app/claims/store/mFormValidation.h"
#include "app/claims/store/tests/StoreFixture.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/shell/mGlobals.h"
#include "app/testsupport/Controls.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using testsupport::control;

// The four claim tabs in one window, the line and store routines installed as the
// program installs them, and providers, plans and members to choose from.
//
// Billing provider 1 with plans 10 (payer 100), 11 (payer 200) and 12 (paper payer -5);
// rendering provider 3 with plans 30 and 31 at payer 100; referring provider 6; members 1
// and 2 with numbers at payers 100 and 200.
class ClaimFormTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        exec("INSERT INTO MasterProviders (ProviderID, Name, FirstName, LastName, MiddleName, "
             "ETIN, EntityTypeID, IsBilling, IsRendering, IsReferring, Active) VALUES "
             "(1, 'ALPHA DENTAL', '', 'ALPHA', '', 'B1', 2, 1, 0, 0, 1),"
             "(3, 'RENDER ONE', 'ANN', 'ONE', '', 'R3', 1, 0, 1, 0, 1),"
             "(6, 'REFERRER', 'CARL', 'SENDER', 'Q', 'REF123', 1, 0, 0, 1, 1)");
        exec("INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID, PlanID) VALUES "
             "(10, 1, 100, 'PLAN B'), (11, 1, 200, 'PLAN A'), (12, 1, -5, 'PLAN C'),"
             "(30, 3, 100, 'R PLAN 1'), (31, 3, 100, 'R PLAN 2')");
        exec("INSERT INTO Members (MemberID, FirstName, LastName, MiddleName, BirthDate, Sex, "
             "RelCond) VALUES (1, 'JOHN', 'DOE', 'A', '1980-05-06 00:00:00', 'M', '18'),"
             "(2, 'JANE', 'DOE', NULL, NULL, 'F', '01')");
        exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES "
             "(100, 1, 'INS001'), (200, 1, 'INS001B'), (100, 2, 'PAT002'), (200, 2, 'PAT002B')");
        main.onSetItemType = [this](qint32 type) {
            if (type != app::kViewClaimForm)
                return;
            auto& claim = context.claim;
            app::FlagScope loading(claim.blnLoading, true);
            if (!claim.blnSkipClaimReload && !claim.blnClaimChanged)
                context.claimForm.loadClaim();
            context.claimForm.loadClaimLines();
            context.claimForm.lockClaimTabs();
        };
        buildTabs();
    }

    // The four pages in one window, with their look-up lists.
    void buildTabs()
    {
        window.reset();
        mLoadData::tabsState().reset();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        const app::ClaimForm& views = context.claimForm;
        info = static_cast<frmTabClaimInfo*>(views.claimInfoTab(window.get()));
        detail = static_cast<frmTabClaimDetail*>(views.claimDetailTab(window.get()));
        other = static_cast<frmTabOtherInfo*>(views.otherInfoTab(window.get()));
        plans = static_cast<frmTabOtherPlans*>(views.otherPlansTab(window.get()));
        for (QWidget* page : {static_cast<QWidget*>(info), static_cast<QWidget*>(detail),
                              static_cast<QWidget*>(other), static_cast<QWidget*>(plans)})
            layout->addWidget(page);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        mLoadData::LoadLookupData(info->tabSet());
    }

    // What the main window does on its way to the claim view.
    void showClaimView()
    {
        main.CurItemType = app::kViewTracking;
        context.claim.blnClaimReadOnly = false;
        main.SetItemType(app::kViewClaimForm);
    }

    void TearDown() override
    {
        window.reset();
        mLoadData::tabsState().reset();
        mClaimForm::setLoadedClaimId(0);
        StoreTest::TearDown();
    }

    // A new claim in a new batch, shown on the tabs.
    qint32 newClaim(const QString& batchNumber = QStringLiteral("B100"))
    {
        app::FlagScope loading(context.claim.blnLoading, true);
        control<ucValuedCombo>(info, "cmbBillingProviders")->setValue(QStringLiteral("1"));
        mBatches::CreateBatch(context, batchNumber, true);
        return context.claim.lngCurClaimID;
    }

    // Every field of the four tabs, as a user would fill them.
    void fillEverything()
    {
        control<ucValuedCombo>(info, "cmbPayers")->setValue(QStringLiteral("10"));
        control<ucValuedCombo>(info, "cmbRenderingProviders")->setValue(QStringLiteral("3"));
        control<QComboBox>(info, "cmbPayerInfoRend")
            ->setCurrentIndex(control<QComboBox>(info, "cmbPayerInfoRend")->findData(31));
        control<ucValuedCombo>(info, "cmbFilingInds")->setValue(QStringLiteral("09"));
        control<ucValuedCombo>(info, "cmbFacilities")->setValue(QStringLiteral("11"));
        control<QLineEdit>(info, "txtClaimNumber")->setText("clm-77");
        control<QCheckBox>(info, "chkIsPatient")->setChecked(false);
        control<QLineEdit>(info, "txtInsuredID")->setText("INS001");
        mLoadData::LoadClaimInsured(info->tabSet(), 1, 100);
        mLoadData::LoadClaimPatient(info->tabSet(), 2, 100);

        mLoadData::LoadClaimReferrer(info->tabSet(), 6);
        control<QLineEdit>(other, "txtReferralNumber")->setText("ref 9");
        control<QLineEdit>(other, "txtReferralDate")->setText("03/04/2026");
        control<QPlainTextEdit>(other, "txtRemarks")->setPlainText("first visit");
        control<QRadioButton>(other, "optTransType(0)")->setChecked(true);
        control<QCheckBox>(other, "chkEPSDT")->setChecked(true);
        control<QLineEdit>(other, "txtPreAuthorizationNumber")->setText("pa1");
        control<QLineEdit>(other, "txtMedicaidResubmissionCode")->setText("rs2");
        control<QCheckBox>(other, "chkOrthodontics")->setChecked(true);
        control<QLineEdit>(other, "txtDateAppliancePlaced")->setText("01/15/2025");
        control<QLineEdit>(other, "txtMonthsRemaining")->setText("12");
        control<ucValuedCombo>(other, "cmbOtherFacilityType")->setValue(QStringLiteral("FA"));
        control<ucValuedCombo>(other, "cmbOtherFacilityIDQualifier")
            ->setValue(QStringLiteral("XX"));
        control<QLineEdit>(other, "txtOtherFacilityID")->setText("1234567893");
        control<QLineEdit>(other, "txtOtherFacilityName")->setText("clinic");
        control<QLineEdit>(other, "txtOtherFacilityAddress")->setText("1 main st");
        control<QLineEdit>(other, "txtOtherFacilityCity")->setText("miami");
        control<QLineEdit>(other, "txtOtherFacilityState")->setText("fl");
        control<QLineEdit>(other, "txtOtherFacilityZipCode")->setText("33101");
        control<QCheckBox>(other, "chkPatientConditionRelation1")->setChecked(true);
        control<QCheckBox>(other, "chkPatientConditionRelation2")->setChecked(true);
        control<QLineEdit>(other, "txtAutoAccidentState")->setText("ny");
        control<QLineEdit>(other, "txtAutoAccidentDate")->setText("02/01/2026");

        control<ucValuedCombo>(plans, "cmbSecondaryPayer")->setValue(QStringLiteral("11"));
        mLoadData::LoadSecondaryInsured(info->tabSet(), 2, 200);

        control<QLineEdit>(detail, "txtAmountPaid")->setText("12.50");
        control<QLineEdit>(detail, "txtOtherFee")->setText("3");
        control<QCheckBox>(detail, "chkPermanentMissingTeeth(0)")->setChecked(true);
        control<QCheckBox>(detail, "chkPermanentMissingTeeth(15)")->setChecked(true);
        control<QCheckBox>(detail, "chkPermanentMissingTeeth(31)")->setChecked(true);
        control<QCheckBox>(detail, "chkPrimaryMissingTeeth(19)")->setChecked(true);
    }

    // A service line as the grid holds it, added as a pending change.
    void addLine(const QString& code, const QDate& date, qint64 rateCents, int quantity)
    {
        QVariantList row(25);
        row[0] = context.claim.lngCurClaimID;
        row[1] = control<grid::DataGrid>(detail, "jsDetail")->rowCount() + 1;
        row[2] = date;
        row[3] = QStringLiteral("01");
        row[8] = QStringLiteral("3");
        row[9] = QStringLiteral("O");
        row[14] = code;
        row[21] = quantity;
        row[22] = db::Money::fromCents(rateCents).toVariant();
        row[23] = db::Money::fromCents(rateCents * quantity).toVariant();
        control<grid::DataGrid>(detail, "jsDetail")->model()->addRow(row);
        detail->RecalcTotalCharge();
    }

    db::Recordset claimRow(qint32 id)
    {
        return context.connection->query("SELECT * FROM Claims WHERE ClaimID = ?", {id});
    }

    QString focusedName() const
    {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            // The inner list of a valued combo stands for the combo.
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") &&
                w->objectName() != QLatin1String("cmbList"))
                return w->objectName();
        return {};
    }

    std::unique_ptr<QWidget> window;
    frmTabClaimInfo* info = nullptr;
    frmTabClaimDetail* detail = nullptr;
    frmTabOtherInfo* other = nullptr;
    frmTabOtherPlans* plans = nullptr;
};

TEST_F(ClaimFormTest, FullClaimSavesAndReloadsFieldByField)
{
    const qint32 id = newClaim();
    ASSERT_GT(id, 0);
    fillEverything();
    addLine("D0120", QDate(2026, 3, 4), 5500, 1);
    addLine("D1110", QDate(2026, 3, 5), 4000, 2);
    context.claim.strCurPayerPlan = QStringLiteral("10");

    ASSERT_TRUE(mClaimForm::SaveClaimRecord(context)) << boxTexts().join("|").toStdString();

    const db::Recordset rs = claimRow(id);
    ASSERT_EQ(rs.recordCount(), 1);
    struct Expect
    {
        const char* column;
        QVariant value;
    } expected[] = {
        {"BatchNumber", "B100"},
        {"ClaimNumber", "CLM-77"},
        {"PayerID", 10},
        {"BillingProviderID", 1},
        {"RenderingProviderID", 3},
        {"RendProvPayerInfo", 31},
        {"Facility", "11"},
        {"InsuredID", 1},
        {"PatientID", 2},
        {"FilingIndicator", "09"},
        {"Status", "S"},
        {"ReferringProviderID", 6},
        {"ReferralNumber", "REF 9"},
        {"ReferralDate", "2026-03-04 00:00:00"},
        {"Remarks", "FIRST VISIT"},
        {"ActualServices", 1},
        {"EPSDT", 1},
        {"PreAuthorizationNumber", "PA1"},
        {"MedicaidResubmitCode", "RS2"},
        {"OrthTreatment", 1},
        {"OrthApplianceDatePlaced", "2025-01-15 00:00:00"},
        {"OrthMonthRemaining", 12},
        {"OtherFacilityType", "FA"},
        {"OtherFacilityIDQualifier", "XX"},
        {"OtherFacilityID", "1234567893"},
        {"OtherFacilityName", "CLINIC"},
        {"OtherFacilityAddress", "1 MAIN ST"},
        {"OtherFacilityCity", "MIAMI"},
        {"OtherFacilityState", "FL"},
        {"OtherFacilityZipCode", "33101"},
        {"CondRelAutoAccident", 1},
        {"CondRelEmployment", 1},
        {"CondRelOtherAccident", 0},
        {"CondRelAnotherParty", 0},
        {"CondRelAutoAccidentState", "NY"},
        {"CondRelAutoAccidentDate", "2026-02-01 00:00:00"},
        {"SecondaryPayerID", 11},
        {"SecondaryInsuredID", 2},
        {"TerciaryPayerID", 0},
        {"TerciaryInsuredID", 0},
        {"ClaimTotal", 1350000},
        {"AmountPaid", 125000},
        {"OtherFee", 30000},
        {"PermanentMissingTeeth", "0,15,31"},
        {"PrimaryMissingTeeth", "19"},
        {"StatusDate", "2026-12-19 10:30:00"},
        {"Username", "anna"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(rs.value(e.column).toString(), e.value.toString()) << e.column;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = ?", {id}).toInt(), 2);
    EXPECT_EQ(scalar("SELECT StatusDate FROM ClaimBatches WHERE BatchID = ?",
                     {context.claim.lngCurBatchID})
                  .toString(),
              "2026-12-19 10:30:00");
    // The schedule learned both procedures for the plan's payer.
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM ProcedureRates WHERE PayerID = 100 AND PlanID = 10").toInt(),
        2);

    // A fresh set of tabs shows the same claim.
    context.claim.blnClaimChanged = false;
    buildTabs();
    showClaimView();
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_FALSE(context.claim.blnClaimChanged);
    EXPECT_EQ(mClaimForm::loadedClaimId(), id);
    struct Shown
    {
        QString name;
        QString text;
    } shown[] = {
        {"txtBatchNumber", "B100"},
        {"txtClaimNumber", "CLM-77"},
        {"cmbBillingProviders", "1"},
        {"cmbPayers", "10"},
        {"cmbRenderingProviders", "3"},
        {"cmbFilingInds", "09"},
        {"cmbFacilities", "11"},
        {"txtInsuredMemberID", "1"},
        {"txtInsuredID", "INS001"},
        {"txtPatientMemberID", "2"},
        {"txtPatientID", "PAT002"},
        {"txtReferrerID", "6"},
        {"txtReferralNumber", "REF 9"},
        {"txtReferralDate", "03/04/2026"},
        {"txtRemarks", "FIRST VISIT"},
        {"txtPreAuthorizationNumber", "PA1"},
        {"txtMedicaidResubmissionCode", "RS2"},
        {"txtDateAppliancePlaced", "01/15/2025"},
        {"txtMonthsRemaining", "12"},
        {"cmbOtherFacilityType", "FA"},
        {"cmbOtherFacilityIDQualifier", "XX"},
        {"txtOtherFacilityID", "1234567893"},
        {"txtOtherFacilityName", "CLINIC"},
        {"txtOtherFacilityAddress", "1 MAIN ST"},
        {"txtOtherFacilityCity", "MIAMI"},
        {"txtOtherFacilityState", "FL"},
        {"txtOtherFacilityZipCode", "33101"},
        {"txtAutoAccidentState", "NY"},
        {"txtAutoAccidentDate", "02/01/2026"},
        {"cmbSecondaryPayer", "11"},
        {"txtSecondaryInsuredMemberID", "2"},
        {"txtSecondaryInsuredID", "PAT002B"},
        {"txtAmountPaid", "12.50"},
        {"txtOtherFee", "3.00"},
        {"txtTotalCharge", "135.00"},
    };
    for (const auto& s : shown) {
        QWidget* control = window->findChild<QWidget*>(s.name);
        ASSERT_NE(control, nullptr) << s.name.toStdString();
        QString actual;
        if (auto* combo = qobject_cast<ucValuedCombo*>(control))
            actual = combo->ValueText();
        else if (auto* box = qobject_cast<QLineEdit*>(control))
            actual = box->text();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            actual = text->toPlainText();
        EXPECT_EQ(actual, s.text) << s.name.toStdString();
    }
    EXPECT_EQ(control<QComboBox>(info, "cmbPayerInfoRend")->currentData().toInt(), 31);
    EXPECT_TRUE(control<QRadioButton>(other, "optTransType(0)")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(other, "chkEPSDT")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(other, "chkOrthodontics")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(other, "chkPatientConditionRelation1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(other, "chkPatientConditionRelation2")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(other, "chkPatientConditionRelation3")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(other, "chkPatientConditionRelation4")->isChecked());
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(control<QCheckBox>(detail, QStringLiteral("chkPermanentMissingTeeth(%1)").arg(i))
                      ->isChecked(),
                  i == 0 || i == 15 || i == 31)
            << i;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(control<QCheckBox>(detail, QStringLiteral("chkPrimaryMissingTeeth(%1)").arg(i))
                      ->isChecked(),
                  i == 19)
            << i;
    ASSERT_EQ(control<grid::DataGrid>(detail, "jsDetail")->rowCount(), 2);
    EXPECT_EQ(control<grid::DataGrid>(detail, "jsDetail")->value(0, 14).toString(), "D0120");
    EXPECT_EQ(control<grid::DataGrid>(detail, "jsDetail")->value(1, 2).toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(db::Money::fromVariant(control<grid::DataGrid>(detail, "jsDetail")->value(1, 23)),
              db::Money::fromCents(8000));
}

// The amount boxes are shown and read in the regional form, so a claim saved and loaded
// again keeps every amount exactly, whatever the default locale.
TEST_F(ClaimFormTest, AmountBoxesKeepTheirValuesInEveryLocale)
{
    // Restored however the test ends.
    const struct DefaultLocale
    {
        QLocale saved;
        ~DefaultLocale() { QLocale::setDefault(saved); }
    } restore;
    const db::Money paid = db::Money::fromRaw(12345600); // 1234.56
    const db::Money fee = db::Money::fromRaw(75000);     // 7.50
    for (const char* name : {"de_DE", "en_US"}) {
        const QLocale locale{QString::fromLatin1(name)};
        QLocale::setDefault(locale);
        buildTabs();
        const qint32 id = newClaim(QStringLiteral("B") + QString::fromLatin1(name).left(2));
        ASSERT_GT(id, 0) << name;
        control<QLineEdit>(detail, "txtAmountPaid")->setText(paid.toRegionalString(2, locale));
        control<QLineEdit>(detail, "txtOtherFee")->setText(fee.toRegionalString(2, locale));
        addLine("D0120", QDate(2026, 3, 4), 123456, 1);
        const QString total = db::Money::fromCents(123456).toRegionalString(2, locale);
        EXPECT_EQ(control<QLineEdit>(detail, "txtTotalCharge")->text(), total) << name;

        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(mClaimForm::SaveClaimRecord(context))
                << name << boxTexts().join("|").toStdString();
            const db::Recordset rs = claimRow(id);
            EXPECT_EQ(db::Money::fromVariant(rs.value("AmountPaid")), paid) << name << round;
            EXPECT_EQ(db::Money::fromVariant(rs.value("OtherFee")), fee) << name << round;
            EXPECT_EQ(db::Money::fromVariant(rs.value("ClaimTotal")), db::Money::fromCents(123456))
                << name << round;

            // Loaded on fresh tabs, then saved again in the next round.
            context.claim.blnClaimChanged = false;
            buildTabs();
            showClaimView();
            EXPECT_EQ(control<QLineEdit>(detail, "txtAmountPaid")->text(),
                      paid.toRegionalString(2, locale))
                << name;
            EXPECT_EQ(control<QLineEdit>(detail, "txtOtherFee")->text(),
                      fee.toRegionalString(2, locale))
                << name;
            EXPECT_EQ(control<QLineEdit>(detail, "txtTotalCharge")->text(), total) << name;
        }
    }
}

TEST_F(ClaimFormTest, PaperPayerSavesNotPrintedAndEmptyDatesStayEmpty)
{
    const qint32 id = newClaim();
    control<ucValuedCombo>(info, "cmbPayers")->setValue(QStringLiteral("12"));
    control<QLineEdit>(other, "txtReferralDate")->setText("not a date");
    control<QLineEdit>(other, "txtMonthsRemaining")->setText("twelve");
    boxes->answers = {msgbox::vbYes}; // the referral date goes with the predetermination
    control<QRadioButton>(other, "optTransType(1)")->setChecked(true);
    ASSERT_TRUE(mClaimForm::SaveClaimRecord(context));
    const db::Recordset rs = claimRow(id);
    EXPECT_EQ(rs.text("Status"), "K");
    EXPECT_TRUE(rs.isNull("ReferralDate"));
    EXPECT_TRUE(rs.isNull("OrthMonthRemaining"));
    EXPECT_EQ(rs.value("ActualServices").toInt(), 0);
    EXPECT_EQ(rs.text("PermanentMissingTeeth"), "");
}

TEST_F(ClaimFormTest, ReadOnlyLockFollowsTheStoredStatus)
{
    const qint32 id = newClaim();
    struct Case
    {
        const char* status;
        bool readOnly;
    } cases[] = {{"E", false}, {"O", false}, {"S", false}, {"K", false}, {"X", false}, {"N", false},
                 {"M", true},  {"P", true},  {"D", true},  {"V", true},  {"W", true}};
    for (const auto& c : cases) {
        exec("UPDATE Claims SET Status = ? WHERE ClaimID = ?", {c.status, id});
        mClaimForm::LockClaimTabs(context);
        EXPECT_EQ(context.claim.blnClaimReadOnly, c.readOnly) << c.status;
        EXPECT_EQ(main.commands.value(app::cmd::kSaveClaim), !c.readOnly) << c.status;
        EXPECT_EQ(control<QLineEdit>(info, "txtClaimNumber")->isReadOnly(), c.readOnly) << c.status;
        EXPECT_EQ(control<ucValuedCombo>(info, "cmbPayers")->Locked(), c.readOnly) << c.status;
        EXPECT_EQ(control<QCheckBox>(info, "chkIsPatient")->isEnabled(), !c.readOnly) << c.status;
        EXPECT_EQ(control<QToolButton>(info, "imgLookUpInsuredID")->isEnabled(), !c.readOnly)
            << c.status;
        EXPECT_EQ(control<QPlainTextEdit>(other, "txtRemarks")->isReadOnly(), c.readOnly)
            << c.status;
        EXPECT_EQ(control<QRadioButton>(other, "optTransType(1)")->isEnabled(), !c.readOnly)
            << c.status;
        EXPECT_EQ(control<ucValuedCombo>(plans, "cmbTerciaryPayer")->Locked(), c.readOnly)
            << c.status;
        EXPECT_EQ(control<QLineEdit>(detail, "txtAmountPaid")->isReadOnly(), c.readOnly)
            << c.status;
        EXPECT_EQ(control<QCheckBox>(detail, "chkPrimaryMissingTeeth(3)")->isEnabled(), !c.readOnly)
            << c.status;
    }
    // A claim that is not there is not read-only.
    context.claim.lngCurClaimID = 9999;
    mClaimForm::LockClaimTabs(context);
    EXPECT_FALSE(context.claim.blnClaimReadOnly);
}

TEST_F(ClaimFormTest, ClaimSentMeanwhileIsNeverWrittenBack)
{
    const qint32 id = newClaim();
    control<QLineEdit>(info, "txtClaimNumber")->setText("CHANGED");
    addLine("D0120", QDate(2026, 3, 4), 5500, 1);
    exec("UPDATE Claims SET Status = 'W' WHERE ClaimID = ?", {id});

    EXPECT_FALSE(mClaimForm::SaveClaimRecord(context));

    EXPECT_NE(claimRow(id).text("ClaimNumber"), "CHANGED");
    EXPECT_EQ(claimRow(id).text("Status"), "W");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimsDetails").toInt(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
    EXPECT_TRUE(control<grid::DataGrid>(detail, "jsDetail")
                    ->hasPendingChanges()); // the user's lines are kept
}

TEST_F(ClaimFormTest, SaveFailingHalfWayLeavesTheStoredClaimAsItWas)
{
    const qint32 id = newClaim();
    const QString before = claimRow(id).text("ClaimNumber");
    control<QLineEdit>(info, "txtClaimNumber")->setText("CHANGED");
    addLine("D0120", QDate(2026, 3, 4), 5500, 1);
    // The batch stamp, the last write, is refused.
    exec("CREATE TRIGGER refuse BEFORE UPDATE OF StatusDate ON ClaimBatches "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    EXPECT_FALSE(mClaimForm::SaveClaimRecord(context));

    const db::Recordset rs = claimRow(id);
    EXPECT_EQ(rs.text("ClaimNumber"), before);
    EXPECT_EQ(rs.text("Status"), "E");
    EXPECT_TRUE(rs.isNull("StatusDate"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimsDetails").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ProcedureRates").toInt(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("disk full"));
    EXPECT_TRUE(control<grid::DataGrid>(detail, "jsDetail")->hasPendingChanges());

    // Once the fault is gone the same edits save.
    exec("DROP TRIGGER refuse");
    EXPECT_TRUE(mClaimForm::SaveClaimRecord(context));
    EXPECT_EQ(claimRow(id).text("ClaimNumber"), "CHANGED");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimsDetails").toInt(), 1);
}

TEST_F(ClaimFormTest, FailedLoadIsNeverSavedOverTheStoredClaim)
{
    const qint32 id = newClaim();
    exec("UPDATE Claims SET ClaimNumber = 'STORED', InsuredID = 1 WHERE ClaimID = ?", {id});
    // The insured's loader cannot read its table: the load stops half-way.
    exec("ALTER TABLE MemberNoXPayers RENAME TO Gone");
    context.claim.blnClaimChanged = false;
    showClaimView();
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(mClaimForm::loadedClaimId(), 0);
    boxes->boxes.clear();

    control<QLineEdit>(info, "txtClaimNumber")->setText("HALF LOADED");
    EXPECT_FALSE(mClaimForm::SaveClaimRecord(context));
    EXPECT_EQ(claimRow(id).text("ClaimNumber"), "STORED");
    EXPECT_EQ(boxes->boxes.size(), 1u);
}

TEST_F(ClaimFormTest, MissingClaimAsksTheMainWindowForANewOne)
{
    int newClaims = 0;
    struct Main : FakeMainWindow
    {
        int* count;
        void NewClaim() override { ++*count; }
    } fake;
    fake.count = &newClaims;
    app::setMainWindow(&fake);
    context.claim.lngCurClaimID = 4711;
    mClaimForm::LoadClaim(context);
    app::setMainWindow(&main);
    EXPECT_EQ(newClaims, 1);
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ClaimFormTest, DiscardQuestion)
{
    struct Case
    {
        bool changed;
        int answer;
        bool saves;
        bool stay;
    } cases[] = {
        {false, msgbox::vbYes, true, false}, // nothing to ask
        {true, msgbox::vbNo, true, false},
        {true, msgbox::vbCancel, true, true},
        {true, msgbox::vbYes, true, false},
        {true, msgbox::vbYes, false, true}, // the save failed validation
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        boxes->answers = {c.answer};
        context.claim.blnClaimChanged = c.changed;
        main.onSaveClaim = [&] { return c.saves; };
        EXPECT_EQ(mClaimForm::ConfirmDiscardClaim(context), c.stay);
        EXPECT_EQ(boxes->boxes.size(), c.changed ? 1u : 0u);
        if (c.changed) {
            EXPECT_EQ(boxes->boxes[0].title, "Ignore Current Claim?");
            EXPECT_EQ(boxes->boxes[0].text, "Your current Claim has NOT been saved. \r\nDo you "
                                            "want to save it now?");
        }
    }
}

// ---- The claim check, one case per check ----------------------------------------------

struct ValidationCase
{
    const char* name;
    std::function<void(ClaimFormTest&)> change;
    const char* message; // "" passes
    const char* focus;
    int tab;
};

inline void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClaimValidationTest : public ClaimFormTest,
                            public ::testing::WithParamInterface<ValidationCase>
{
public:
    // Values written without the handlers that would follow a user's choice.
    static void quietly(ucValuedCombo* combo, const QString& value)
    {
        const QSignalBlocker block(combo);
        combo->setValue(value);
    }
    static void quietly(QLineEdit* box, const QString& text)
    {
        const QSignalBlocker block(box);
        box->setText(text);
    }
    frmTabClaimInfo* claimInfo() { return info; }
    frmTabOtherInfo* otherInfo() { return other; }
    frmTabOtherPlans* otherPlans() { return plans; }
    frmTabClaimDetail* claimDetail() { return detail; }
    void answerNextQuestion(int answer) { boxes->answers = {answer}; }
    void addClaimNumbered(const QString& number)
    {
        addClaim(context.claim.lngCurBatchID, number, "S");
    }
    // A third member as the secondary insured; the patient's record may name her as its
    // subscriber, with a relationship.
    void secondaryInsuredEve(const QVariant& patientRelation)
    {
        exec("INSERT INTO Members (MemberID, FirstName, LastName, Sex) VALUES (3, 'EVE', "
             "'SMITH', 'F')");
        exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES (200, 3, 'EVE3')");
        if (!patientRelation.isNull())
            exec("UPDATE Members SET SubsID = 3, RelCond = ? WHERE MemberID = 2",
                 {patientRelation});
        mLoadData::LoadSecondaryInsured(info->tabSet(), 3, 200);
    }
};

TEST_P(ClaimValidationTest, FirstFailingCheckIsReported)
{
    const ValidationCase& c = GetParam();
    newClaim();
    fillEverything();
    addLine("D0120", QDate(2026, 3, 4), 5500, 1);
    main.tab = -1;
    main.CurItemType = app::kViewClaimForm;
    if (c.change)
        c.change(*this);
    boxes->boxes.clear();

    const bool passed = mFormValidation::ValidateClaim(context);

    if (QString::fromLatin1(c.message).isEmpty()) {
        EXPECT_TRUE(passed);
        EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
        return;
    }
    EXPECT_FALSE(passed);
    ASSERT_EQ(boxes->boxes.size(), 1u) << boxTexts().join("|").toStdString();
    EXPECT_EQ(boxes->boxes[0].text, QString::fromLatin1(c.message));
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
    EXPECT_EQ(main.tab, c.tab);
    EXPECT_EQ(focusedName(), QString::fromLatin1(c.focus));
}

using T = ClaimValidationTest;
const ValidationCase kValidationCases[] = {
    {"complete", nullptr, "", "", 0},
    {"claimNumberEmpty",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).claimInfo(), "txtClaimNumber")->setText("  ");
     },
     "Field: Claim No, is required.", "txtClaimNumber", 0},
    {"claimNumberTaken",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         v.addClaimNumbered("CLM-77");
         T::quietly(control<ucValuedCombo>(v.claimInfo(), "cmbPayers"),
                    "0"); // the first failure wins
     },
     "Claim number already exists in database.", "txtClaimNumber", 0},
    {"noPrimaryPlan",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).claimInfo(), "cmbPayers"), "0");
     },
     "Please select a Primary Plan.", "cmbPayers", 0},
    {"noBillingProvider",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).claimInfo(), "cmbBillingProviders"),
                    "0");
     },
     "Please select a Billing Provider.", "cmbBillingProviders", 0},
    {"noRenderingProvider",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).claimInfo(), "cmbRenderingProviders"),
                    "0");
     },
     "Please select a Rendering Provider.", "cmbRenderingProviders", 0},
    {"noRenderingPlan",
     [](ClaimFormTest& t) {
         control<QComboBox>(static_cast<T&>(t).claimInfo(), "cmbPayerInfoRend")->setCurrentIndex(0);
     },
     "Please select a Rendering Provider Payer Info.", "cmbPayerInfoRend", 0},
    {"noFilingIndicator",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).claimInfo(), "cmbFilingInds"), "");
     },
     "Please select a Filing Indicator.", "cmbFilingInds", 0},
    {"noFacility",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).claimInfo(), "cmbFacilities"), "");
     },
     "Please select a Facility.", "cmbFacilities", 0},
    {"noInsured",
     [](ClaimFormTest& t) {
         T::quietly(control<QLineEdit>(static_cast<T&>(t).claimInfo(), "txtInsuredMemberID"), "00");
     },
     "Please select a valid Insured.", "txtInsuredID", 0},
    {"noPatient",
     [](ClaimFormTest& t) {
         T::quietly(control<QLineEdit>(static_cast<T&>(t).claimInfo(), "txtPatientMemberID"), "0");
     },
     "Please select a valid Patient.", "txtPatientID", 0},
    {"facilityNameMissing",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtOtherFacilityName")->clear();
     },
     "Field: Other Facility Name, is required.", "txtOtherFacilityName", 2},
    {"facilityStateUnknown",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtOtherFacilityState")->setText("ZZ");
     },
     "Please enter a valid Other Facility State.", "txtOtherFacilityState", 2},
    {"facilityWithoutIdentifierType",
     [](ClaimFormTest& t) {
         T::quietly(
             control<ucValuedCombo>(static_cast<T&>(t).otherInfo(), "cmbOtherFacilityIDQualifier"),
             "");
     },
     "Please select the Other Facility identifier type (EIN, SSN or NPI).",
     "cmbOtherFacilityIDQualifier", 2},
    {"facilityWithoutIdentifier",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtOtherFacilityID")->clear();
     },
     "Field: Other Facility EIN/SSN/NPI, is required.", "txtOtherFacilityID", 2},
    {"facilityNpiCheckDigit",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtOtherFacilityID")
             ->setText("1234567890");
     },
     "Invalid Other Facility NPI Number.", "txtOtherFacilityID", 2},
    {"facilityEinShort",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         T::quietly(control<ucValuedCombo>(v.otherInfo(), "cmbOtherFacilityIDQualifier"), "24");
         control<QLineEdit>(v.otherInfo(), "txtOtherFacilityID")->setText("12345678");
     },
     "The Other Facility EIN/SSN field length must be 9 digits.", "txtOtherFacilityID", 2},
    {"facilityEin",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         T::quietly(control<ucValuedCombo>(v.otherInfo(), "cmbOtherFacilityIDQualifier"), "24");
         control<QLineEdit>(v.otherInfo(), "txtOtherFacilityID")->setText("123456789");
     },
     "", "", 0},
    {"facilityZipShort",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtOtherFacilityZipCode")
             ->setText("3310");
     },
     "The Other Facility Zip Code field length must be 5 or 9 digits.", "txtOtherFacilityZipCode",
     2},
    {"referralWithoutReferrer",
     [](ClaimFormTest& t) {
         T::quietly(control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtReferrerID"), "0");
     },
     "Please select a Referring Provider.", "txtReferringProviderID", 2},
    {"referralNumberMissing",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtReferralNumber")->clear();
     },
     "Field: Referral Number, is required.", "txtReferralNumber", 2},
    {"referralDateDayFirst",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtReferralDate")
             ->setText("25/12/2025");
     },
     "Field: Referral Date, invalid date.", "txtReferralDate", 2},
    {"remarksRefused",
     [](ClaimFormTest& t) {
         control<QPlainTextEdit>(static_cast<T&>(t).otherInfo(), "txtRemarks")
             ->setPlainText("A--B");
     },
     "Field: Remarks, invalid characters were found. Refused: \"--\".", "txtRemarks", 2},
    {"resubmissionTooLong",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtMedicaidResubmissionCode")
             ->setText(QString(26, 'A'));
     },
     "Field: Resubmission Code, maximun length exceed: 25", "txtMedicaidResubmissionCode", 2},
    {"preAuthorizationRefused",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtPreAuthorizationNumber")
             ->setText("A%3C");
     },
     "Field: Predetermination/Preauthorization Number, invalid characters were found. Refused: "
     "\"%3C\".",
     "txtPreAuthorizationNumber", 2},
    {"applianceDateMissing",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtDateAppliancePlaced")->clear();
     },
     "Field: Date appliance placed, is required.", "txtDateAppliancePlaced", 2},
    {"monthsNotANumber",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtMonthsRemaining")->setText("x");
     },
     "Field: Treatment months remaining, invalid number.", "txtMonthsRemaining", 2},
    {"accidentStateUnknown",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtAutoAccidentState")->setText("ZZ");
     },
     "Please enter a valid Accident State.", "txtAutoAccidentState", 2},
    {"accidentDateNoSuchDay",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).otherInfo(), "txtAutoAccidentDate")
             ->setText("2/30/2026");
     },
     "Field: Accident Date, invalid date.", "txtAutoAccidentDate", 2},
    {"secondaryIsPrimary",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).otherPlans(), "cmbSecondaryPayer"),
                    "10");
     },
     "Please select a Plan different than the Destination Plan.", "cmbSecondaryPayer", 3},
    {"secondaryWithoutInsured",
     [](ClaimFormTest& t) {
         T::quietly(
             control<QLineEdit>(static_cast<T&>(t).otherPlans(), "txtSecondaryInsuredMemberID"),
             "0");
     },
     "Please select a valid Insured Identification.", "txtSecondaryInsuredID", 3},
    {"secondaryInsuredOfUnknownRelation",
     [](ClaimFormTest& t) { static_cast<T&>(t).secondaryInsuredEve(QVariant()); },
     "The patient's relationship to the secondary insured SMITH, EVE is not known; record the "
     "insured as the patient's subscriber, with the relationship, on the patient's member record.",
     "txtSecondaryInsuredID", 3},
    {"secondaryInsuredWithARelationNoClaimTakes",
     [](ClaimFormTest& t) { static_cast<T&>(t).secondaryInsuredEve("99"); },
     "The patient's relationship to the secondary insured SMITH, EVE is not known; record the "
     "insured as the patient's subscriber, with the relationship, on the patient's member record.",
     "txtSecondaryInsuredID", 3},
    {"secondaryInsuredIsThePatientsSubscriber",
     [](ClaimFormTest& t) { static_cast<T&>(t).secondaryInsuredEve("01"); }, "", "", 0},
    {"secondaryInsuredIsThePrimaryInsured",
     [](ClaimFormTest& t) {
         mLoadData::LoadSecondaryInsured(static_cast<T&>(t).claimInfo()->tabSet(), 1, 200);
     },
     "", "", 0},
    {"tertiaryWithoutSecondary",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         T::quietly(control<ucValuedCombo>(v.otherPlans(), "cmbSecondaryPayer"), "");
         T::quietly(control<ucValuedCombo>(v.otherPlans(), "cmbTerciaryPayer"), "11");
     },
     "Please select a Secondary Plan before selecting a Tertiary Plan.", "cmbSecondaryPayer", 3},
    {"secondaryInsuredWithoutPlan",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).otherPlans(), "cmbSecondaryPayer"),
                    "");
     },
     "Please select a valid Plan.", "cmbSecondaryPayer", 3},
    {"tertiaryIsSecondary",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).otherPlans(), "cmbTerciaryPayer"),
                    "11");
     },
     "Please select a Tertiary Plan different than the Secondary Plan.", "cmbTerciaryPayer", 3},
    {"tertiaryWithoutInsured",
     [](ClaimFormTest& t) {
         T::quietly(control<ucValuedCombo>(static_cast<T&>(t).otherPlans(), "cmbTerciaryPayer"),
                    "12");
     },
     "Please select a valid Plan Insured Identification.", "txtTerciaryInsuredID", 3},
    {"tertiaryInsuredWithoutPlan",
     [](ClaimFormTest& t) {
         T::quietly(
             control<QLineEdit>(static_cast<T&>(t).otherPlans(), "txtTerciaryInsuredMemberID"),
             "2");
     },
     "Please select a valid Tertiary Plan.", "cmbTerciaryPayer", 3},
    {"amountPaidText",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).claimDetail(), "txtAmountPaid")->setText("abc");
     },
     "Field: Amount Paid, invalid number.", "txtAmountPaid", 1},
    {"amountPaidNegative",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).claimDetail(), "txtAmountPaid")->setText("-1");
     },
     "Please type a positive number in Amount Paid.", "txtAmountPaid", 1},
    {"otherFeeNegative",
     [](ClaimFormTest& t) {
         control<QLineEdit>(static_cast<T&>(t).claimDetail(), "txtOtherFee")->setText("-2");
     },
     "Please type a positive number in Other Fee(s).", "txtOtherFee", 1},
    {"noServiceLine",
     [](ClaimFormTest& t) {
         control<grid::DataGrid>(static_cast<T&>(t).claimDetail(), "jsDetail")->clear();
     },
     "Please enter at least one service line for this claim.", "jsDetail", 1},
    {"thirtySixMissingTeeth",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         for (auto* box :
              control<QGroupBox>(v.claimDetail(), "fraPermanent")->findChildren<QCheckBox*>())
             box->setChecked(true);
         for (int i = 0; i < 3; ++i) // and tooth T, marked by the claim
             control<QCheckBox>(v.claimDetail(),
                                QStringLiteral("chkPrimaryMissingTeeth(%1)").arg(i))
                 ->setChecked(true);
     },
     "36 missing teeth are marked; the dental claim carries at most 35. Please unmark some.",
     "chkPermanentMissingTeeth(0)", 1},
    {"thirtyFiveMissingTeeth",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         for (auto* box :
              control<QGroupBox>(v.claimDetail(), "fraPermanent")->findChildren<QCheckBox*>())
             box->setChecked(true);
         for (int i = 0; i < 2; ++i)
             control<QCheckBox>(v.claimDetail(),
                                QStringLiteral("chkPrimaryMissingTeeth(%1)").arg(i))
                 ->setChecked(true);
     },
     "", "", 0},
    // A relationship outside the dental claim's list is shown as none, and refused.
    {"relationshipOutsideTheGuide",
     [](ClaimFormTest& t) {
         T::quietly(
             control<ucValuedCombo>(static_cast<T&>(t).claimInfo(), "cmbPatientInsuredRelation"),
             "21");
     },
     "Please select the Patient Relationship to Insured; the dental claim takes Self, Spouse, "
     "Child, Employee, Handicapped Dependent, Significant Other, Injured Plaintiff, Life Partner "
     "or Dependent.",
     "cmbPatientInsuredRelation", 0},
    // Boxes that do not apply are emptied, and then pass.
    {"noFacilityType",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         T::quietly(control<ucValuedCombo>(v.otherInfo(), "cmbOtherFacilityType"), "");
         control<QLineEdit>(v.otherInfo(), "txtOtherFacilityState")->setText("ZZ");
     },
     "", "", 0},
    {"predeterminationWithoutApplianceDate",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         v.answerNextQuestion(msgbox::vbYes); // clear the referral and the service dates
         control<QRadioButton>(v.otherInfo(), "optTransType(1)")->setChecked(true);
         control<QLineEdit>(v.otherInfo(), "txtDateAppliancePlaced")->clear();
         control<QLineEdit>(v.otherInfo(), "txtMonthsRemaining")->clear();
     },
     "", "", 0},
    {"employmentAloneAsksNothing",
     [](ClaimFormTest& t) {
         auto& v = static_cast<T&>(t);
         control<QCheckBox>(v.otherInfo(), "chkPatientConditionRelation1")->setChecked(false);
         control<QLineEdit>(v.otherInfo(), "txtAutoAccidentState")->setText("ZZ");
     },
     "", "", 0},
};

INSTANTIATE_TEST_SUITE_P(Checks, ClaimValidationTest, ::testing::ValuesIn(kValidationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClaimFormTest, BoxesThatDoNotApplyAreEmptied)
{
    newClaim();
    fillEverything();
    addLine("D0120", QDate(2026, 3, 4), 5500, 1);
    {
        const QSignalBlocker block(control<ucValuedCombo>(other, "cmbOtherFacilityType"));
        control<ucValuedCombo>(other, "cmbOtherFacilityType")->setValue(QString(""));
    }
    control<QCheckBox>(other, "chkOrthodontics")->setChecked(false);
    control<QLineEdit>(other, "txtDateAppliancePlaced")->setText("01/15/2025");
    control<QLineEdit>(other, "txtMonthsRemaining")->setText("12");
    EXPECT_TRUE(mFormValidation::ValidateClaim(context)) << boxTexts().join("|").toStdString();
    for (QLineEdit* box : {control<QLineEdit>(other, "txtOtherFacilityName"),
                           control<QLineEdit>(other, "txtOtherFacilityAddress"),
                           control<QLineEdit>(other, "txtOtherFacilityCity"),
                           control<QLineEdit>(other, "txtOtherFacilityState"),
                           control<QLineEdit>(other, "txtOtherFacilityZipCode"),
                           control<QLineEdit>(other, "txtOtherFacilityID"),
                           control<QLineEdit>(other, "txtDateAppliancePlaced"),
                           control<QLineEdit>(other, "txtMonthsRemaining")})
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
}
