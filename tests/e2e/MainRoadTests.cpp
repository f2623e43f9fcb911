// The program's main road with every part it links: first run against the loopback
// clearinghouse, login, a provider and a member, a claim in a new batch, Send/Receive.
#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "app/claims/store/ClaimStoreInstall.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tracking/TrackingView.h"
#include "app/eligibility/EligibilityPanel.h"
#include "app/masterdata/members/MemberNumbersGrid.h"
#include "app/masterdata/members/MemberStore.h"
#include "app/masterdata/members/MembersInstall.h"
#include "app/masterdata/members/frmAdminMembers.h"
#include "app/masterdata/members/frmMembers.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/masterdata/providers/frmAdminProviders.h"
#include "app/shell/AccountFile.h"
#include "app/shell/AppControl.h"
#include "app/shell/Composition.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/StartupActions.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/frmAboutSvc.h"
#include "app/shell/frmLogin.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/NavButtonBar.h"
#include "app/shell/main/frmDockClaims.h"
#include "app/shell/main/frmMain.h"
#include "app/shell/sync/mSync.h"
#include "app/testsupport/Controls.h"
#include "claimfile/CUtils.h"
#include "claimfile/X12Text.h"
#include "database/TestDatabase.h"
#include "errviewer/ICErrViewer.h"
#include "errviewer/ViewerUi.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridMessages.h"
#include "platform/testsupport/TestPaths.h"
#include "services/AccountPassword.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"
#include "sync/CReceiveFiles.h"
#include "sync/CSyncData.h"
#include "tools/chsim/ChsimProcess.h"
#include "ui/controls/ucValuedCombo.h"
#include "ui/wexlan/MsgBoxServer.h"
#include "ui/wexlan/frmMsgBox.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sodium.h>

using testsupport::control;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join("|").toStdString() << '}';
}

namespace {

// The program's one context, as main() holds it for the whole run.
app::AppContext& programContext()
{
    static app::AppContext context;
    return context;
}

// Test values of the simulator's demonstration data set.
constexpr const char* kUser = "DEMODENT";
constexpr const char* kPassword = "Demo-Smile-2024";
constexpr const char* kPayerName = "NORTHWIND DENTAL PLAN";
constexpr int kPayerId = 201;
constexpr const char* kSecondPayerName = "BLUE HARBOR INSURANCE";
constexpr int kSecondPayerId = 202;

class MainRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        composeProgram(programContext()); // as the program's main() does first
        ASSERT_TRUE(dir.isValid());
        for (const char* sub :
             {"lib", "user", "prog/bin", "qsettings", "replies", "RecFiles", "data/sync", "w"})
            QDir().mkpath(dir.filePath(sub));
        const QString demo = testsupport::sourceDir() + "/tools/chsim/data/demo";
        for (const QString& f : QDir(demo + "/sync").entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(demo + "/sync/" + f, dir.filePath("data/sync/" + f)));
        ASSERT_TRUE(QFile::copy(demo + "/eligibility.xml", dir.filePath("data/eligibility.xml")));

        chsimtest::ChsimOptions options;
        options.accountsFile = demo + "/accounts.json";
        options.dataDir = dir.filePath("data");
        simulator = std::make_unique<chsimtest::ChsimProcess>(options);
        ASSERT_TRUE(simulator->isRunning()) << simulator->error().toStdString();
        writeWebAddresses();

        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        services::setAccountKeyFolder(dir.filePath("keys"));
        services::setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        setExecutableFolder(dir.filePath("prog/bin"));
        ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/app/shell/main/Dental.xcb",
                                dir.filePath("prog/Dental.xcb")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dir.filePath("qsettings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("qsettings"));
        CSyncData::setReplyFolder(dir.filePath("replies"));
        CReceiveFiles::setRecFilesFolder(dir.filePath("RecFiles") + "/");

        boxes = std::make_shared<msgbox::Recorder>();
        msgbox::setService(boxes);
        grid::setWarningHandler(
            [this](QWidget*, const QString& message) { gridWarnings << message; });
        appcontrol::setEndProgramAction([this] { ++ended; });
        mSync::setCompletionPauseMs(0);
        qputenv("WEXLAN_SERVER_NAME", dir.filePath("w/server").toLocal8Bit());
        progress = std::make_unique<MsgBoxServer>(dir.filePath("w/server"), 10);
        ASSERT_TRUE(progress->listen());

        // A fresh installation: the delivered database and the account the start script
        // hands over, nothing else.
        db = std::make_unique<database::TestDatabase>();
        CArdlow settings;
        settings.SetMvSetting("ConnectionString", db->connectionString());
        settings.SetMvSetting(kFirstPollWaitKey, "0");
        settings.SetMvSetting(kNextPollWaitKey, "0");
        settings.SetMvSetting(kStatusUpdateWaitKey, "0");
        const QString account = dir.filePath("account");
        QFile f(account);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("server=%1\nssl=false\nuser=%2\npassword=%3\n")
                    .arg(simulator->serverName(), kUser, kPassword)
                    .toLatin1());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        ASSERT_TRUE(applyAccountFile(account, &error)) << error.toStdString();
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QApplication::processEvents();
        members::destroySharedWindows();
        if (app::IMainWindow* main = app::mainWindow())
            delete main->widget();
        programContext().claim.reset();
        programContext().connection.reset();
        progress.reset();
        qunsetenv("WEXLAN_SERVER_NAME");
        claimstore::setModalRunner(nullptr);
        programContext().dialogs.set(nullptr);
        ViewerUi::setModalRunner(nullptr);
        grid::setWarningHandler(nullptr);
        msgbox::setService(nullptr);
        appcontrol::setEndProgramAction(nullptr);
        while (services::SettingsOpen())
            services::CloseSettings();
        CReceiveFiles::setRecFilesFolder(QString());
        CSyncData::setReplyFolder(QString());
        setExecutableFolder(QString());
        services::resetPasswordHashLimits();
        services::resetAccountKeyFolder();
        CArdlow::resetDefaultRoots();
        db.reset();
        simulator.reset();
    }

    // The data set's web addresses at this simulator's port, as the start script writes.
    void writeWebAddresses()
    {
        QFile f(dir.filePath("data/sync/chsettings.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString host = simulator->serverName();
        f.write(QString("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Rows>\n  <R "
                        "WebsiteAddress=\"%1\" WebsiteName=\"Marvoss EDI (local simulator)\" "
                        "HIPAAAddress=\"http://%1/QlvHIPAAEng/\" "
                        "InfoBarAddress=\"http://%1/QlvHIPAAEng/\" ErrContactMsg=\"the local "
                        "simulator's desk\"/>\n</Rows>\n")
                    .arg(host)
                    .toLatin1());
    }

    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        db::Connection c(db->connectionString());
        return c.scalar(sql, params);
    }
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : boxes->boxes)
            out << b.text;
        return out;
    }
    QWidget* visibleTopLevel(const QString& name) const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    // A key closes the splash; the login opens and the demonstration account signs in.
    // The main window, or nullptr when it did not open.
    frmMain* signIn(QWidget* splash)
    {
        QTest::keyClick(splash, Qt::Key_Escape);
        QApplication::processEvents();
        QWidget* login = visibleTopLevel("frmLogin");
        if (!login)
            return nullptr;
        login->findChild<QLineEdit*>("txtUsername")->setText(kUser);
        login->findChild<QLineEdit*>("txtPassword")->setText(kPassword);
        login->findChild<QPushButton*>("btnLogin")->click();
        QApplication::processEvents();
        return qobject_cast<frmMain*>(visibleTopLevel("frmMain"));
    }
    int documentPosts()
    {
        int n = 0;
        for (const auto& r : simulator->requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("path").toString().compare("/QlvHIPAAEng/QlvDocFormSubmit.asp",
                                                   Qt::CaseInsensitive) == 0 &&
                o.value("status").toInt() == 200)
                ++n;
        }
        return n;
    }
    // The last claim document posted, as X12 text.
    QString postedDocument()
    {
        QString body;
        for (const auto& r : simulator->requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("path").toString().compare("/QlvHIPAAEng/QlvDocFormSubmit.asp",
                                                   Qt::CaseInsensitive) == 0)
                body = o.value("body").toString();
        }
        return x12::toX12Text(body);
    }

    QTemporaryDir dir;
    std::unique_ptr<chsimtest::ChsimProcess> simulator;
    std::unique_ptr<MsgBoxServer> progress;
    std::unique_ptr<database::TestDatabase> db;
    std::shared_ptr<msgbox::Recorder> boxes;
    QStringList gridWarnings;
    int ended = 0;
};

} // namespace

TEST_F(MainRoad, FirstRunToAProcessedClaim)
{
    // 1. The first run: the splash runs the update check and the full synchronisation.
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(splash->Form_Load()) << boxTexts().join("|").toStdString();
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(CArdlow().GetMvSetting("sLastSyncDate").isEmpty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MasterProviders").toInt(), 5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Codes_ICD9").toInt(), 12);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM Entities WHERE EntityID = ?", {kPayerId}).toInt(), 0);
    EXPECT_TRUE(services::VerifyPassword(
        kPassword,
        scalar("SELECT Password FROM Users WHERE UserName = ?", {QString(kUser)}).toString()));

    // 2. The login opens and the demonstration account signs in.
    auto* main = signIn(splash);
    ASSERT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(app::mainWindow(), static_cast<app::IMainWindow*>(main));
    EXPECT_EQ(visibleTopLevel("frmLogin"), nullptr);

    // 3. The synchronisation brings providers without plans: a billing provider with a
    // plan of the payer through the provider editor, then the insured member.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM PayerInfo").toInt(), 0);
    qint32 providerId = 0;
    {
        frmAdminProviders ed(programContext(), main);
        ed.load();
        ed.txtLastName->setText("rivera");
        ed.txtFirstName->setText("lena");
        ed.txtAddress1->setText("12 orchard lane");
        ed.txtCity->setText("springfield");
        ed.txtState->setText("IL");
        ed.txtZipCode->setText("62701");
        ed.txtETIN->setText("741852963");
        ed.cmbEntityType->setValue("1");
        ed.txtNPINumber->setText("1234567893");
        ed.chkBilling->setChecked(true);
        ed.chkRendering->setChecked(true);
        grid::DataGrid* plans = ed.jsProvidersXPlan;
        ASSERT_TRUE(plans->editCell(0, providers::kPlanPayerID, kPayerName));
        ASSERT_TRUE(plans->editCell(0, providers::kPlanPlanID, "ppo"));
        ASSERT_TRUE(plans->commitRow()) << gridWarnings.join("|").toStdString();
        // A second payer's plan, for the claim's secondary plan.
        ASSERT_TRUE(plans->editCell(1, providers::kPlanPayerID, kSecondPayerName));
        ASSERT_TRUE(plans->editCell(1, providers::kPlanPlanID, "hmo"));
        ASSERT_TRUE(plans->commitRow()) << gridWarnings.join("|").toStdString();
        ed.btnOk->click();
        ASSERT_EQ(boxTexts(), QStringList{"Provider Saved Successfully."});
        providerId = ed.ProviderID;
    }
    ASSERT_GT(providerId, 0);
    EXPECT_EQ(
        scalar("SELECT IsBilling FROM MasterProviders WHERE ProviderID = ?", {providerId}).toInt(),
        1);
    const qint32 planId =
        scalar("SELECT PayerInfoID FROM PayerInfo WHERE ProviderID = ? AND PayerID = ?",
               {providerId, kPayerId})
            .toInt();
    ASSERT_GT(planId, 0);
    const qint32 secondPlanId =
        scalar("SELECT PayerInfoID FROM PayerInfo WHERE ProviderID = ? AND PayerID = ?",
               {providerId, kSecondPayerId})
            .toInt();
    ASSERT_GT(secondPlanId, 0);

    boxes->boxes.clear();
    frmMembers::shared(programContext());
    frmAdminMembers& member = frmAdminMembers::shared(programContext());
    member.MemberID = 0;
    member.InsuredID = 0;
    member.load();
    member.txtMemberLastName->setText("okonkwo");
    member.txtMemberFirstName->setText("ada");
    member.txtMemberAddress1->setText("3 elm street");
    member.txtMemberCity->setText("springfield");
    member.txtMemberState->setText("IL");
    member.txtMemberZipCode->setText("62704");
    member.txtMemberBirthDate->setText("04/12/1978");
    member.cmbMemberSex->setValue(QString("F"));
    grid::DataGrid* numbers = member.numbersGrid()->grid();
    ASSERT_TRUE(numbers->editCell(0, members::kNoPayerID, kPayerName));
    ASSERT_TRUE(numbers->editCell(0, members::kNoMemberNo, "nw100200"));
    ASSERT_TRUE(member.numbersGrid()->commitRow()) << gridWarnings.join("|").toStdString();
    ASSERT_TRUE(numbers->editCell(1, members::kNoPayerID, kSecondPayerName));
    ASSERT_TRUE(numbers->editCell(1, members::kNoMemberNo, "bh500600"));
    ASSERT_TRUE(member.numbersGrid()->commitRow()) << gridWarnings.join("|").toStdString();
    member.btnOk->click();
    ASSERT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    const qint32 memberId =
        scalar("SELECT MemberID FROM Members WHERE LastName = 'OKONKWO'").toInt();
    ASSERT_GT(memberId, 0);
    EXPECT_EQ(scalar("SELECT MemberNo FROM MemberNoXPayers WHERE MemberID = ? AND PayerID = ?",
                     {memberId, kPayerId})
                  .toString(),
              "NW100200");

    // Her son, a dependant with his own numbers at both payers.
    boxes->boxes.clear();
    member.MemberID = 0;
    member.InsuredID = memberId;
    member.load();
    member.txtMemberLastName->setText("okonkwo");
    member.txtMemberFirstName->setText("tobi");
    member.txtMemberBirthDate->setText("09/02/2014");
    member.cmbMemberSex->setValue(QString("M"));
    member.cmbMemberInsuredRelation->setValue(QString("19"));
    EXPECT_EQ(member.txtMemberAddress1->text(), "3 ELM STREET");
    ASSERT_EQ(numbers->rowCount(), 2) << "the insured's payers wait for his numbers";
    for (int r = 0; r < 2; ++r) {
        const bool first = numbers->value(r, members::kNoPayerID).toInt() == kPayerId;
        ASSERT_TRUE(numbers->editCell(r, members::kNoMemberNo, first ? "nw100201" : "bh500601"));
        ASSERT_TRUE(member.numbersGrid()->commitRow()) << gridWarnings.join("|").toStdString();
    }
    member.btnOk->click();
    ASSERT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    const qint32 dependantId =
        scalar("SELECT MemberID FROM Members WHERE FirstName = 'TOBI'").toInt();
    ASSERT_GT(dependantId, 0);
    EXPECT_EQ(
        scalar("SELECT SubsID || ' ' || RelCond FROM Members WHERE MemberID = ?", {dependantId})
            .toString(),
        QString::number(memberId) + " 19");

    // 4. The Claim Form view, the first view switch since sign-in: no claim is current,
    // so a claim is created in a batch with a generated number; its tabs; Save claim.
    boxes->boxes.clear();
    auto& claim = programContext().claim;
    ASSERT_EQ(claim.lngCurClaimID, 0);
    auto* dock = main->findChild<frmDockClaims*>();
    ASSERT_NE(dock, nullptr);
    dock->jbbMain->item("1")->click();
    ASSERT_GT(claim.lngCurClaimID, 0) << boxTexts().join("|").toStdString();
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(main->CurItemType, app::kViewClaimForm);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimBatches").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Claims").toInt(), 1);

    frmTabClaimInfo* info = main->findChild<frmTabClaimInfo*>("frmTabClaimInfo");
    ASSERT_NE(info, nullptr);
    control<ucValuedCombo>(info, "cmbBillingProviders")->setValue(QString::number(providerId));
    control<ucValuedCombo>(info, "cmbPayers")->setValue(QString::number(planId));
    control<ucValuedCombo>(info, "cmbRenderingProviders")->setValue(QString::number(providerId));
    control<ucValuedCombo>(info, "cmbFilingInds")->setValue(QStringLiteral("CI"));
    control<ucValuedCombo>(info, "cmbFacilities")->setValue(QStringLiteral("11"));
    // The insured through the member picker: its look-up button, the member's row, OK.
    QStringList listed;
    programContext().dialogs.set([&](QDialog& d) {
        d.show();
        auto* list = d.findChild<grid::DataGrid*>("jsMembers");
        ASSERT_NE(list, nullptr) << d.objectName().toStdString();
        int pick = -1;
        for (int r = 0; r < list->rowCount(); ++r) {
            listed << list->text(r, 1);
            if (list->text(r, 1) == "NW100200")
                pick = r;
        }
        if (pick >= 0) {
            ASSERT_TRUE(list->setCurrentCell(pick, 1));
            d.findChild<QPushButton*>("btnOk")->click();
        }
        d.close();
    });
    info->findChild<QToolButton*>("imgLookUpInsuredID")->click();
    programContext().dialogs.set(nullptr);
    EXPECT_EQ(listed, QStringList{"NW100200"});
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredMemberID")->text(), QString::number(memberId));
    EXPECT_EQ(control<QLineEdit>(info, "txtInsuredLastName")->text(), "OKONKWO");
    EXPECT_TRUE(control<QCheckBox>(info, "chkIsPatient")->isChecked());
    // The patient is the dependant, through the patient picker.
    control<QCheckBox>(info, "chkIsPatient")->setChecked(false);
    auto pickMember = [&](const QString& memberNo) {
        programContext().dialogs.set([&, memberNo](QDialog& d) {
            d.show();
            auto* list = d.findChild<grid::DataGrid*>("jsMembers");
            ASSERT_NE(list, nullptr) << d.objectName().toStdString();
            for (int r = 0; r < list->rowCount(); ++r) {
                if (list->text(r, 1) == memberNo) {
                    ASSERT_TRUE(list->setCurrentCell(r, 1));
                    d.findChild<QPushButton*>("btnOk")->click();
                    break;
                }
            }
            d.close();
        });
    };
    pickMember("NW100201");
    info->findChild<QToolButton*>("imgLookUpPatientID")->click();
    EXPECT_EQ(control<QLineEdit>(info, "txtPatientMemberID")->text(), QString::number(dependantId));
    EXPECT_EQ(control<ucValuedCombo>(info, "cmbPatientInsuredRelation")->ValueText(), "19");
    // Seen at a surgery centre, with its EIN; the mother's second plan pays after the first.
    frmTabOtherInfo* other = main->findChild<frmTabOtherInfo*>("frmTabOtherInfo");
    ASSERT_NE(other, nullptr);
    control<ucValuedCombo>(other, "cmbOtherFacilityType")->setValue(QStringLiteral("FA"));
    control<QLineEdit>(other, "txtOtherFacilityName")->setText("lakeside surgery center");
    control<QLineEdit>(other, "txtOtherFacilityAddress")->setText("40 lake road");
    control<QLineEdit>(other, "txtOtherFacilityCity")->setText("springfield");
    control<QLineEdit>(other, "txtOtherFacilityState")->setText("IL");
    control<QLineEdit>(other, "txtOtherFacilityZipCode")->setText("62711");
    control<ucValuedCombo>(other, "cmbOtherFacilityIDQualifier")->setValue(QStringLiteral("24"));
    control<QLineEdit>(other, "txtOtherFacilityID")->setText("364455667");
    frmTabOtherPlans* otherPlans = main->findChild<frmTabOtherPlans*>("frmTabOtherPlans");
    ASSERT_NE(otherPlans, nullptr);
    control<ucValuedCombo>(otherPlans, "cmbSecondaryPayer")
        ->setValue(QString::number(secondPlanId));
    pickMember("BH500600");
    otherPlans->findChild<QToolButton*>("imgLookUpSecondaryInsuredID")->click();
    programContext().dialogs.set(nullptr);
    EXPECT_EQ(control<QLineEdit>(otherPlans, "txtSecondaryInsuredMemberID")->text(),
              QString::number(memberId));
    frmTabClaimDetail* detail = main->findChild<frmTabClaimDetail*>();
    ASSERT_NE(detail, nullptr);
    // One service line typed into the grid: date, a procedure code of the data set, fee
    // and quantity.
    grid::DataGrid* lines = control<grid::DataGrid>(detail, "jsDetail");
    const QString serviceDate = QDate::currentDate().addDays(-1).toString("MM/dd/yyyy");
    ASSERT_TRUE(lines->editCell(0, 2, serviceDate));
    ASSERT_TRUE(lines->editCell(0, 14, "D1110"));
    ASSERT_TRUE(lines->editCell(0, 22, "95"));
    ASSERT_TRUE(lines->editCell(0, 21, "1"));
    EXPECT_TRUE(gridWarnings.isEmpty()) << gridWarnings.join("|").toStdString();
    EXPECT_TRUE(claim.blnClaimChanged);

    main->command(app::cmd::kSaveClaim)->trigger();
    ASSERT_EQ(boxTexts(), QStringList{"Claim saved successfully."});
    const qint32 claimId = claim.lngCurClaimID;
    EXPECT_EQ(scalar("SELECT Status FROM Claims WHERE ClaimID = ?", {claimId}).toString(), "S");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = ?", {claimId}).toInt(), 1);
    EXPECT_EQ(scalar("SELECT ProcedureCode || ' ' || Charges FROM ClaimsDetails WHERE ClaimID = ?",
                     {claimId})
                  .toString(),
              "D1110 950000");
    EXPECT_EQ(main->CurItemType, app::kViewTracking);

    // 5. Send/Receive: queued, posted, acknowledged and notified.
    boxes->boxes.clear();
    // The progress window closes at the end; its lines are caught while it is open.
    QStringList seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* list =
            progress->window() ? progress->window()->findChild<QListWidget*>("lvMsgBox") : nullptr;
        if (!list)
            return;
        for (int i = 0; i < list->count(); ++i)
            if (!seen.contains(list->item(i)->text()))
                seen << list->item(i)->text();
    });
    watcher.start(1);
    main->command(app::cmd::kSendReceive)->trigger();
    watcher.stop();
    EXPECT_TRUE(seen.contains("Sending Message: 1 / 1")) << seen.join("|").toStdString();
    EXPECT_TRUE(seen.contains("Transmission Completed.")) << seen.join("|").toStdString();
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(documentPosts(), 1);
    // What reached the clearinghouse: the dependant, the facility and the other plan.
    const QString posted = postedDocument();
    for (const char* part :
         {"NM1*QC*1*OKONKWO*TOBI****MI*NW100201~",
          "NM1*FA*2*LAKESIDE SURGERY CENTER*****24*364455667~", "SBR*S*19******",
          "NM1*IL*1*OKONKWO*ADA****MI*BH500600~", "NM1*PR*2*BLUE HARBOR INSURANCE*****PI*62308~"})
        EXPECT_TRUE(posted.contains(part)) << part << "\n" << posted.toStdString();
    EXPECT_EQ(scalar("SELECT Status FROM Claims WHERE ClaimID = ?", {claimId}).toString(), "P");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox").toInt(), 0);
    EXPECT_EQ(main->CurItemType, app::kViewTracking);

    EXPECT_EQ(scalar("SELECT Status FROM ClaimBatches").toString(), "P");
    auto* tracking = main->findChild<grid::DataGrid*>("jsBatches");
    ASSERT_NE(tracking, nullptr);
    const QString batchNumber =
        scalar("SELECT BatchNumber FROM Claims WHERE ClaimID = ?", {claimId}).toString();
    tracking->setGroupExpanded(batchNumber, true);
    const int row = tracking->findRow(TrackingView::colClaimID, claimId);
    ASSERT_GE(row, 0);
    EXPECT_EQ(tracking->text(row, TrackingView::colStatus), "Processed by CH");
    EXPECT_EQ(tracking->text(row, TrackingView::colBatchNumber), batchNumber);
    EXPECT_TRUE(main->StatusPaneText(app::pane::kClaimCount).startsWith("Claims count: 1 "))
        << main->StatusPaneText(app::pane::kClaimCount).toStdString();

    // 6. The processed batch's file report, by a click on its icon, and its properties,
    // from the Claims menu, on the claim's row.
    boxes->boxes.clear();
    QTreeView* tree = tracking->treeView();
    const QModelIndex claimRow = tree->model()->index(0, 0, tree->model()->index(0, 0));
    ASSERT_TRUE(tracking->setCurrentCell(row, TrackingView::colClaimNumber));
    EXPECT_EQ(tracking->value(row, TrackingView::colHasFileReport).toInt(), 1);
    QString reportPage;
    ViewerUi::setModalRunner([&](QDialog& window) {
        if (auto* page = window.findChild<QTextBrowser*>())
            reportPage = page->toPlainText();
    });
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, {},
        tree->visualRect(claimRow.siblingAtColumn(TrackingView::colHasFileReport)).center());
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_TRUE(reportPage.contains("837 Dental Claim")) << reportPage.toStdString();

    QAction* properties = main->command(app::cmd::kBatchProperties);
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isEnabled());
    properties->trigger();
    ASSERT_EQ(boxes->boxes.size(), 1u) << boxTexts().join("|").toStdString();
    EXPECT_EQ(boxes->boxes[0].title, "Batch Properties:");
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("Batch: \t\t" + batchNumber + "\r\n"))
        << boxes->boxes[0].text.toStdString();
    EXPECT_TRUE(boxes->boxes[0].text.contains("Status: \t\tProcessed by CH\r\n"));
    EXPECT_EQ(visibleTopLevel("frmViewError"), nullptr);
}

// Every class that the program's code creates by class name is registered once the
// program's start-up has run: the names are read from the sources, so a class added
// later cannot be forgotten.
TEST(ProgramStartUp, RegistersEveryClassThatTheProgramCreatesByName)
{
    composeProgram(programContext());
    const QRegularExpression name(
        R"re("((?:Ardlow|Trelkon|Vasquil|Skelmor|Nuvrel|Wexlan)\.C[A-Za-z0-9]+)")re");
    QStringList names;
    for (const char* folder :
         {"app", "claimfile", "connector", "errviewer", "services", "settings", "sync", "ui"}) {
        QDirIterator it(testsupport::sourceDir() + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains("/tests/"))
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            auto m = name.globalMatch(QString::fromUtf8(f.readAll()));
            while (m.hasNext()) {
                const QString n = m.next().captured(1);
                if (!names.contains(n))
                    names << n;
            }
        }
    }
    for (const char* known : {"Trelkon.CSettings", "Vasquil.CUtils", "Skelmor.CErrViewer"})
        EXPECT_TRUE(names.contains(known)) << known;
    for (const QString& n : names)
        EXPECT_TRUE(ObjectRegistry::instance().contains(n)) << n.toStdString();
    EXPECT_NE(CreateObject<ICErrViewer>("Skelmor.CErrViewer"), nullptr);
}

TEST_F(MainRoad, ACriticalUpdateOnTheFirstRunEndsTheStartUp)
{
    struct CriticalFound : IUpdateManager
    {
        Result CheckForUpdates(const QString&, const QString&) override { return CriticalUpdate; }
        void ShowUpdates(bool) override {}
    };
    setUpdateManagerFactory([] { return std::make_unique<CriticalFound>(); });
    auto* splash = new frmSplash;
    const bool started = splash->Form_Load();
    setUpdateManagerFactory(nullptr);
    delete splash;
    EXPECT_FALSE(started);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(appcontrol::EndRequested());
    EXPECT_TRUE(boxTexts().last().startsWith("Critical Update(s) was (were) found"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Users").toInt(), 0); // no synchronisation ran
    EXPECT_EQ(visibleTopLevel("frmLogin"), nullptr);
}

TEST_F(MainRoad, EligibilityOfTheDemonstrationMemberAddsTheMember)
{
    // First run and login, as above.
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(splash->Form_Load()) << boxTexts().join("|").toStdString();
    auto* main = signIn(splash);
    ASSERT_NE(main, nullptr) << boxTexts().join("|").toStdString();

    // The eligibility view: the payer picked from its list, the member number typed.
    main->command(app::cmd::kEligibilityView)->trigger();
    EXPECT_EQ(main->CurItemType, app::kViewEligibility);
    auto* panel = main->findChild<EligibilityPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    auto* payerText = panel->cmbEligibilityPayers->findChild<QLineEdit*>("txtKeyLog");
    auto* payerList = panel->cmbEligibilityPayers->findChild<QListWidget*>("cmbDrop");
    QTest::keyClicks(payerText, "northwind");
    QTest::keyClick(payerText, Qt::Key_Down);
    QStringList offered;
    for (int i = 0; i < payerList->count(); ++i)
        offered << payerList->item(i)->text();
    const int northwind = int(offered.indexOf("Northwind Dental Plan"));
    ASSERT_GE(northwind, 0) << offered.join("|").toStdString();
    payerList->setCurrentRow(northwind);
    QTest::keyClick(payerList, Qt::Key_Return);
    EXPECT_EQ(panel->cmbEligibilityPayers->DataValue(), QString::number(kPayerId));
    QTest::keyClicks(panel->txtEligibilityMemberID, "nw100200");

    // The practice's DefaultETIN names no provider of the list: the request asks for one.
    boxes->boxes.clear();
    panel->btnCheckEligibility->click();
    EXPECT_EQ(boxTexts(), QStringList{"Please select a Service Provider."});
    EXPECT_TRUE(panel->advancedOptionsOpen());
    panel->cmbEligAdvOptProvider->setValue(QString("741852963"));
    boxes->boxes.clear();
    panel->btnCheckEligibility->click();
    ASSERT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_FALSE(panel->advancedOptionsOpen());
    EXPECT_EQ(panel->lblEligibilityStatusResp->text(), "Active Coverage");
    EXPECT_EQ(panel->txtEligibilityLastName->text(), "OKONKWO");
    EXPECT_EQ(panel->txtEligibilityBirthDate->text(), "04/12/1978");
    EXPECT_EQ(panel->lblEligibilityPlanDesc->text(), "NORTHWIND PPO DENTAL");
    grid::DataGrid* benefits = panel->jsBenefits;
    EXPECT_GE(benefits->groupCount(), 5);
    EXPECT_GE(benefits->rowCount(), 20);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM EligBenefitsTemp WHERE InfoDesc = 'Deductible'").toInt(),
              0);
    ASSERT_TRUE(panel->btnAddToMembers->isEnabled());

    // Add to Members: the editor opens on the answer; Ok saves it with its number.
    programContext().dialogs.set([](QDialog& d) {
        d.show();
        if (auto* ok = d.findChild<QPushButton*>("btnOk"))
            ok->click();
        d.close();
    });
    panel->btnAddToMembers->click();
    programContext().dialogs.set(nullptr);
    EXPECT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    const qint32 memberId =
        scalar("SELECT MemberID FROM Members WHERE LastName = 'OKONKWO'").toInt();
    ASSERT_GT(memberId, 0);
    EXPECT_EQ(
        scalar("SELECT FirstName || ' ' || City || ' ' || Sex FROM Members WHERE MemberID = ?",
               {memberId})
            .toString(),
        "ADA SPRINGFIELD F");
    EXPECT_EQ(scalar("SELECT MemberNo FROM MemberNoXPayers WHERE MemberID = ? AND PayerID = ?",
                     {memberId, kPayerId})
                  .toString(),
              "NW100200");
}

TEST_F(MainRoad, MembersGoOutToAMemberFileAndComeBackFromIt)
{
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(splash->Form_Load()) << boxTexts().join("|").toStdString();
    auto* main = signIn(splash);
    ASSERT_NE(main, nullptr) << boxTexts().join("|").toStdString();
    ASSERT_TRUE(main->command(app::cmd::kExportMembers)->isEnabled());
    ASSERT_TRUE(main->command(app::cmd::kImportMembers)->isEnabled());

    // An insured and a dependant at the demonstration payer.
    {
        db::Connection c(db->connectionString());
        c.execute("INSERT INTO Members (MemberID, SubsID, SubsIDPayerID, RelCond, SSN, EntityType, "
                  "FirstName, LastName, BirthDate, Sex, AddressLine1, City, State, ZipCode, "
                  "Active) VALUES (1, 0, ?, '18', '123456789', 1, 'ADA', 'OKONKWO', "
                  "'1978-04-12 00:00:00', 'F', '3 ELM STREET', 'SPRINGFIELD', 'IL', '62704', 1), "
                  "(2, 1, ?, '19', '', 1, 'OBI', 'OKONKWO', '2010-06-01 00:00:00', 'M', "
                  "'3 ELM STREET', 'SPRINGFIELD', 'IL', '62704', 1)",
                  {kPayerId, kPayerId});
        c.execute("INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo, GroupNo, RecIndex) "
                  "VALUES (1, ?, 'NW100200', '', 1), (2, ?, 'NW100201', '', 1)",
                  {kPayerId, kPayerId});
    }

    // Export: every payer's members into a file, as typed into the window.
    const QString file = dir.filePath("w/members.txt");
    programContext().dialogs.set([&](QDialog& d) {
        d.show();
        d.findChild<QLineEdit*>("txtFileName")->setText(file);
        d.findChild<QPushButton*>(d.objectName() == "frmExportMembersBulk" ? "btnExport"
                                                                           : "btnLoad")
            ->click();
        d.findChild<QPushButton*>("btnClose")->click();
    });
    boxes->boxes.clear();
    main->command(app::cmd::kExportMembers)->trigger();
    const int exported = scalar("SELECT COUNT(*) FROM MemberNoXPayers n JOIN Members m ON "
                                "m.MemberID = n.MemberID JOIN Entities e ON e.EntityID = "
                                "n.PayerID")
                             .toInt();
    ASSERT_GT(exported, 0);
    EXPECT_EQ(
        boxTexts(),
        QStringList{QString("A total of %1 members were exported successfully.").arg(exported)});

    // The members changed, then loaded back from the file: the file's values return.
    db::Connection(db->connectionString()).execute("UPDATE Members SET City = 'ELSEWHERE'");
    boxes->boxes.clear();
    main->command(app::cmd::kImportMembers)->trigger();
    programContext().dialogs.set(nullptr);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, "Load Result");
    EXPECT_TRUE(boxes->boxes[0].text.contains(QString("Updated Records: \t\t%1").arg(exported)))
        << boxTexts().join("|").toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members WHERE City = 'ELSEWHERE'").toInt(), 0);
}
