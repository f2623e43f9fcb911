// The claim commands of the real main window with the real claim tabs, service lines and
// claim store, as the program runs them.
#include "app/claims/CurrentClaim.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "app/claims/store/tests/StoreFixture.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/shell/AppControl.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/frmMain.h"
#include "app/testsupport/Controls.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/testsupport/TestPaths.h"
#include "ui/controls/ucValuedCombo.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>

using testsupport::control;

class MainWindowFlowTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        for (const char* sub : {"prog/bin", "qsettings"})
            QDir().mkpath(dir.filePath(sub));
        setExecutableFolder(dir.filePath("prog/bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dir.filePath("qsettings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("qsettings"));
        ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/app/shell/main/Dental.xcb",
                                dir.filePath("prog/Dental.xcb")));
        boxes->fallback = msgbox::vbNo;
        exec("INSERT INTO MasterProviders (ProviderID, Name, FirstName, LastName, MiddleName, "
             "ETIN, EntityTypeID, IsBilling, IsRendering, IsReferring, Active) VALUES "
             "(1, 'ALPHA DENTAL', '', 'ALPHA', '', 'B1', 2, 1, 0, 0, 1),"
             "(3, 'RENDER ONE', 'ANN', 'ONE', '', 'R3', 1, 0, 1, 0, 1)");
        exec("INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID, PlanID) VALUES "
             "(10, 1, 100, 'PLAN B'), (30, 3, 100, 'R PLAN 1')");
        exec("INSERT INTO Members (MemberID, FirstName, LastName, Sex, RelCond) VALUES "
             "(1, 'JOHN', 'DOE', 'M', '18')");
        exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES (100, 1, 'INS001')");
        app::setMainWindow(nullptr);
        context.connection.reset(); // the main window opens its own
        window = std::make_unique<frmMain>(context);
        window->strUsername = QStringLiteral("Anna");
        ASSERT_TRUE(window->PrepareForm()) << boxTexts().join("|").toStdString();
        boxes->boxes.clear();
    }

    void TearDown() override
    {
        window.reset();
        mLoadData::tabsState().reset();
        setExecutableFolder(QString());
        StoreTest::TearDown();
    }

    // What a user picks and types on the tabs for a complete claim with one line.
    void completeClaim()
    {
        frmTabClaimInfo* info = claimInfo();
        ASSERT_NE(info, nullptr);
        control<ucValuedCombo>(info, "cmbBillingProviders")->setValue(QStringLiteral("1"));
        control<ucValuedCombo>(info, "cmbPayers")->setValue(QStringLiteral("10"));
        control<ucValuedCombo>(info, "cmbRenderingProviders")->setValue(QStringLiteral("3"));
        control<ucValuedCombo>(info, "cmbFilingInds")->setValue(QStringLiteral("09"));
        control<ucValuedCombo>(info, "cmbFacilities")->setValue(QStringLiteral("11"));
        mLoadData::LoadClaimInsured(info->tabSet(), 1, 100);
        mLoadData::LoadClaimPatient(info->tabSet(), 1, 100);
        auto* detail = control<frmTabClaimDetail>(window, "frmTabClaimDetail");
        ASSERT_NE(detail, nullptr);
        QVariantList row(25);
        row[0] = context.claim.lngCurClaimID;
        row[1] = 1;
        row[2] = QDate(2026, 12, 1);
        row[14] = QStringLiteral("D0120");
        row[21] = 1;
        row[22] = db::Money::fromCents(5500).toVariant();
        row[23] = db::Money::fromCents(5500).toVariant();
        control<grid::DataGrid>(detail, "jsDetail")->model()->addRow(row);
        detail->RecalcTotalCharge();
        context.claim.blnClaimChanged = true;
    }

    // The claim information tab the main window hosts.
    frmTabClaimInfo* claimInfo() { return control<frmTabClaimInfo>(window, "frmTabClaimInfo"); }

    std::unique_ptr<frmMain> window;
};

TEST_F(MainWindowFlowTest, NewBatchNewClaimAndSave)
{
    setSetting("AutoGenBatchNo", "1");
    window->HandleMainCommand(app::cmd::kNewBatch);
    auto& claim = context.claim;
    ASSERT_GT(claim.lngCurClaimID, 0) << boxTexts().join("|").toStdString();
    EXPECT_EQ(window->CurItemType, app::kViewClaimForm);
    EXPECT_EQ(control<QLineEdit>(claimInfo(), "txtBatchNumber")->text(), "20261219001");
    EXPECT_TRUE(window->IsCommandEnabled(app::cmd::kSaveClaim));
    EXPECT_TRUE(claim.blnClaimChanged);

    completeClaim();
    window->HandleMainCommand(app::cmd::kSaveClaim);

    EXPECT_EQ(boxTexts(), QStringList{"Claim saved successfully."});
    EXPECT_EQ(window->CurItemType, app::kViewTracking);
    EXPECT_FALSE(claim.blnClaimChanged);
    EXPECT_EQ(claimStatus(claim.lngCurClaimID), "S");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = ?", {claim.lngCurClaimID})
                  .toInt(),
              1);

    // The second claim joins the same batch; the first stays saved.
    const qint32 first = claim.lngCurClaimID;
    boxes->boxes.clear();
    window->HandleMainCommand(app::cmd::kNewClaim);
    EXPECT_NE(claim.lngCurClaimID, first);
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM Claims WHERE BatchID = ?", {claim.lngCurBatchID}).toInt(), 2);
    EXPECT_TRUE(control<QCheckBox>(claimInfo(), "chkIsPatient")->isChecked());
}

TEST_F(MainWindowFlowTest, SentClaimOpensReadOnly)
{
    const qint32 batch = addBatch("B1", "W", QString(), "000000001");
    const qint32 id = addClaim(batch, "SENT", "W");
    context.claim.lngCurClaimID = id;
    window->SetItemType(app::kViewClaimForm);
    EXPECT_TRUE(context.claim.blnClaimReadOnly);
    EXPECT_FALSE(window->IsCommandEnabled(app::cmd::kSaveClaim));
    EXPECT_TRUE(control<QLineEdit>(claimInfo(), "txtClaimNumber")->isReadOnly());
    EXPECT_EQ(control<QLineEdit>(claimInfo(), "txtClaimNumber")->text(), "SENT");
    // It looks so: the boxes are grey and the status bar says why.
    QLineEdit* number = control<QLineEdit>(claimInfo(), "txtClaimNumber");
    EXPECT_EQ(number->palette().color(QPalette::Base), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_TRUE(window->StatusPaneText(app::pane::kStatus).startsWith("Read-only"));
    // The note goes with the claim view.
    window->SetItemType(app::kViewTracking);
    EXPECT_EQ(window->StatusPaneText(app::pane::kStatus), "Ready");

    // A claim that may change again gets its colours back.
    const qint32 open = addClaim(addBatch("B2", "N"), "OPEN", "O");
    context.claim.lngCurClaimID = open;
    window->SetItemType(app::kViewClaimForm);
    EXPECT_FALSE(number->isReadOnly());
    EXPECT_NE(number->palette().color(QPalette::Base), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_EQ(window->StatusPaneText(app::pane::kStatus), "Ready");
}

TEST_F(MainWindowFlowTest, FullOpenBatchRefusesANewClaim)
{
    const qint32 batch = addBatch("FULL", "N");
    for (int i = 0; i < 100; ++i)
        addClaim(batch, QString::number(i), "S");
    window->HandleMainCommand(app::cmd::kNewClaim);
    EXPECT_EQ(boxTexts(),
              QStringList{"You have reached the number of allowed claims in batch. Please, create "
                          "a new batch."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Claims").toInt(), 100);
}

// A claim made by New Claim and left without saving is not kept as an empty "Editing" row:
// left as it came it goes silently, with typed data the user is asked first.
TEST_F(MainWindowFlowTest, LeavingANewClaim)
{
    auto& claim = context.claim;
    const auto claims = [this] { return scalar("SELECT COUNT(*) FROM Claims").toInt(); };

    // Nothing typed: the view switch removes it, the open batch stays for the next claim.
    window->HandleMainCommand(app::cmd::kNewClaim);
    ASSERT_GT(claim.lngCurClaimID, 0) << boxTexts().join("|").toStdString();
    ASSERT_EQ(claims(), 1);
    window->HandleMainCommand(app::cmd::kTrackingView);
    EXPECT_EQ(window->CurItemType, app::kViewTracking);
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(claims(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimBatches WHERE Status = 'N'").toInt(), 1);
    EXPECT_FALSE(claim.blnClaimChanged);

    // Typed data: Cancel stays on the claim, No removes it.
    window->HandleMainCommand(app::cmd::kNewClaim);
    window->findChild<QLineEdit*>("txtReferralNumber")->setText("ref 1");
    boxes->answers = {msgbox::vbCancel};
    window->HandleMainCommand(app::cmd::kEligibilityView);
    ASSERT_EQ(boxTexts(), QStringList{"Do you want to save the current claim?\r\nIf you choose "
                                      "NO, all changes will be lost."});
    EXPECT_EQ(window->CurItemType, app::kViewClaimForm);
    EXPECT_EQ(claims(), 1);
    boxes->boxes.clear();
    boxes->answers = {msgbox::vbNo};
    window->HandleMainCommand(app::cmd::kTrackingView);
    EXPECT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(window->CurItemType, app::kViewTracking);
    EXPECT_EQ(claims(), 0);

    // A line only counts as typed data too; Yes saves it, and a saved claim is left freely.
    window->HandleMainCommand(app::cmd::kNewClaim);
    completeClaim();
    boxes->boxes.clear();
    boxes->answers = {msgbox::vbYes};
    window->HandleMainCommand(app::cmd::kTrackingView);
    EXPECT_EQ(boxTexts(), (QStringList{"Do you want to save the current claim?\r\nIf you choose "
                                       "NO, all changes will be lost.",
                                       "Claim saved successfully."}));
    EXPECT_EQ(window->CurItemType, app::kViewTracking);
    EXPECT_EQ(claimStatus(claim.lngCurClaimID), "S");

    // New Claim over a new claim left as it came, and the exit with one: no question, and
    // only the saved claim remains.
    window->HandleMainCommand(app::cmd::kNewClaim);
    const qint32 untouched = claim.lngCurClaimID;
    boxes->boxes.clear();
    window->HandleMainCommand(app::cmd::kNewClaim);
    EXPECT_NE(claim.lngCurClaimID, untouched);
    EXPECT_EQ(claimStatus(untouched), "");
    int ended = 0;
    appcontrol::setEndProgramAction([&ended] { ++ended; });
    window->close();
    appcontrol::setEndProgramAction(nullptr);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(claims(), 1);
}

// A fee typed into a line and not yet committed when Save is clicked: the rate question
// comes from the save itself, and after No the save goes on with the typed fee.
TEST_F(MainWindowFlowTest, RateQuestionRaisedBySaveLetsTheSaveGoOn)
{
    exec("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, RevCode, Mod1, Mod2, Mod3, "
         "Mod4, PriceQlv, PriceLocal) VALUES (100, 10, 'D0120', '', '', '', '', '', 0, 550000)");
    exec("INSERT INTO Codes_ProcedureCodesCDT (Code, Description) VALUES ('D0120', 'x')");
    window->show();
    window->HandleMainCommand(app::cmd::kNewClaim);
    completeClaim();
    grid::DataGrid* lines = control<grid::DataGrid>(window, "jsDetail");
    window->SelectClaimTab(1);
    ASSERT_TRUE(lines->setCurrentCell(0, 22));
    lines->view()->edit(lines->view()->currentIndex());
    QLineEdit* editor = nullptr;
    for (auto* e : lines->view()->viewport()->findChildren<QLineEdit*>("editor_Rate"))
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->setText("60");
    boxes->answers = {msgbox::vbNo};
    window->command(app::cmd::kSaveClaim)->trigger();
    ASSERT_EQ(boxes->boxes.size(), 2u) << boxTexts().join("|").toStdString();
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("The current price/rate for this procedure"));
    EXPECT_EQ(boxes->boxes[1].text, "Claim saved successfully.");
    const qint32 claimId = context.claim.lngCurClaimID;
    EXPECT_EQ(claimStatus(claimId), "S");
    EXPECT_EQ(
        scalar("SELECT Rate || ' ' || Charges FROM ClaimsDetails WHERE ClaimID = ?", {claimId})
            .toString(),
        "600000 600000");
    EXPECT_EQ(scalar("SELECT ClaimTotal FROM Claims WHERE ClaimID = ?", {claimId}).toLongLong(),
              600000);
    EXPECT_EQ(scalar("SELECT group_concat(PriceLocal) FROM ProcedureRates").toString(), "550000");
}
