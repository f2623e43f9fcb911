/*
 * Builds a sealed environment for tests of the main window and its dialogs: settings, keys, layout
 * store and a database all live under one temporary folder or test object, and message boxes,
 * error boxes and program end are caught instead of shown or carried out. SetUp redirects
 * process-wide hooks and TearDown puts them back, so a test class that overrides either must call
 * the base version. The fakes share one `calls` list, which the lookup helpers search by exact
 * text. A window must be built after SetUp, and after the fakes when its pages are needed.
 */
#include "app/shell/main/tests/MainWindowFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/shell/AppControl.h"
#include "app/shell/MainWindowLoader.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/frmMain.h"
#include "database/TestDatabase.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/testsupport/TestPaths.h"
#include "services/AccountPassword.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

MainWindowTest::MainWindowTest() = default;
MainWindowTest::~MainWindowTest() = default;

void MainWindowTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // mkpath also creates missing parents, so "prog" comes into being here through "prog/bin"; the
    // copy into "prog" further down needs it.
    for (const char* sub : {"lib", "user", "prog/bin", "qsettings"})
        QDir().mkpath(dir.filePath(sub));
    // The roots have to point at the temporary folder before the first setting is written at the
    // end of this method, or that write would go to the default folders.
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    services::setAccountKeyFolder(dir.filePath("keys"));
    setExecutableFolder(dir.filePath("prog/bin"));
    // The user's command-bar layout goes to the test folder, never the home folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("qsettings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("qsettings"));
    // QFile::copy refuses to overwrite and returns false on failure. An assertion stops the set-up
    // here, since the window would otherwise be tested without its command-bar file.
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/app/shell/main/Dental.xcb",
                            dir.filePath("prog/Dental.xcb")));
    boxes = std::make_shared<msgbox::Recorder>();
    // The recorder falls back to No, so a question for which the test lined up no answer takes the
    // declining path.
    boxes->fallback = msgbox::vbNo;
    msgbox::setService(boxes);
    // The handlers capture this test object while being installed process-wide, so TearDown must
    // remove them before the object is gone.
    setErrorBoxHandler(
        [this](QWidget*, const MvError& e) { errorBoxes.push_back(e.description()); });
    appcontrol::setEndProgramAction([this] { ++ended; });
    context.claim.reset();
    db = std::make_unique<database::TestDatabase>();
    // The connection string goes to two places: the context's own settings here, and the stored
    // settings in the next statement. Both must name the same database.
    context.settings.connectionString = db->connectionString();
    set("ConnectionString", db->connectionString());
}

void MainWindowTest::TearDown()
{
    // Windows left open by a test are closed first, while the handlers, context and database they
    // may use still exist.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    // Lets the events queued by the closing run now, before the objects below are released.
    QApplication::processEvents();
    // Settings brackets can be nested, so one close may not be enough; the loop goes on until none
    // is open and the next test starts balanced.
    while (services::SettingsOpen())
        services::CloseSettings();
    // The claim and the connection go before the database object, which is released last, so
    // nothing still holds the database when it disappears.
    context.claim.reset();
    context.connection.reset();
    msgbox::setService(nullptr);
    setErrorBoxHandler(nullptr);
    appcontrol::setEndProgramAction(nullptr);
    setMainWindowLoader(nullptr);
    setExecutableFolder(QString());
    services::resetAccountKeyFolder();
    CArdlow::resetDefaultRoots();
    db.reset();
}

void MainWindowTest::set(const QString& key, const QString& value)
{
    CArdlow().SetMvSetting(key, value);
}

QString MainWindowTest::get(const QString& key)
{
    return CArdlow().GetMvSetting(key);
}

bool MainWindowTest::has(const QString& key)
{
    // Absence is recognised by the MvError that the read raises. A key stored with an empty value
    // therefore counts as present as long as reading it does not throw.
    try {
        CArdlow().GetMvSetting(key);
        return true;
    } catch (const MvError&) {
        return false;
    }
}

// Uses a connection of its own, so test data can be written without touching the one in the
// context. Values in `params` fill the question marks in order.
void MainWindowTest::exec(const QString& sql, const QVariantList& params)
{
    db::Connection c;
    c.open(db->connectionString());
    c.execute(sql, params);
}

// Finds the first match only, and compares the whole text including arguments: "printClaim 7" does
// not match "printClaim 42".
int MainWindowTest::indexOf(const std::string& call) const
{
    const auto it = std::find(calls.begin(), calls.end(), call);
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

int MainWindowTest::count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void MainWindowTest::fakeParts()
{
    // The recorder keeps the bare pointer, which is fine for string literals because they live as
    // long as the program. A temporary string must not be passed.
    const auto rec = [this](const char* name) {
        return [this, name] { calls.emplace_back(name); };
    };
    // Returns a builder, not a widget. The builder holds its own copy of the box names, so it can
    // run long after this call, and the page it makes is owned by the parent it receives.
    const auto page = [](const char* name, std::vector<const char*> boxNames) {
        return [name, boxNames](QWidget* parent) -> QWidget* {
            auto* w = new QWidget(parent);
            w->setObjectName(QString::fromLatin1(name));
            auto* l = new QVBoxLayout(w);
            for (const char* b : boxNames) {
                auto* box = new QLineEdit(w);
                box->setObjectName(QString::fromLatin1(b));
                l->addWidget(box);
            }
            return w;
        };
    };
    // Tests and window find these boxes by object name, so the names must match the ones looked
    // up; the page holds nothing else.
    context.claimForm.claimInfoTab =
        page("frmTabClaimInfo", {"txtClaimNumber", "txtBatchNumber", "txtPatientID"});
    context.claimForm.claimDetailTab = page("frmTabClaimDetail", {});
    context.claimForm.otherInfoTab = page("frmTabOtherInfo", {"txtReferringProviderFirstName"});
    context.claimForm.otherPlansTab = page("frmTabOtherPlans", {"txtSecondaryInsuredLastName"});
    context.tracking.trackingView = page("frmTracking", {"jsBatches"});
    context.eligibility.eligibilityPanel = page("frmEligibility", {"cmbEligibilityPayers"});
    context.claimForm.loadLookupData = rec("loadLookupData");
    context.batches.rollUpBatchStatuses = rec("rollUpBatchStatuses");
    context.claimForm.clearClaimLines = rec("clearClaimLines");
    context.claimForm.loadClaim = rec("loadClaim");
    context.claimForm.loadClaimLines = rec("loadClaimLines");
    context.claimForm.lockClaimTabs = [this] {
        calls.emplace_back("lockClaimTabs");
        // The claim lock enables saving for a claim that may be edited.
        app::mainWindow()->SetCommandEnabled(app::cmd::kSaveClaim, true);
    };
    // Answers yes, so a discard goes through unless a test puts in its own slot.
    context.claimForm.confirmDiscardClaim = [this] {
        calls.emplace_back("confirmDiscardClaim");
        return true;
    };
    context.tracking.clearExpandedGroups = rec("clearExpandedGroups");
    context.tracking.saveExpandedGroups = rec("saveExpandedGroups");
    context.tracking.clearTrackingGrid = rec("clearTrackingGrid");
    context.tracking.loadTrackingGrid = rec("loadTrackingGrid");
    context.tracking.restoreExpandedGroups = rec("restoreExpandedGroups");
    context.tracking.openTrackedClaim = rec("openTrackedClaim");
    context.tracking.deleteTrackedClaim = rec("deleteTrackedClaim");
    context.tracking.showClaimErrors = rec("showClaimErrors");
    context.tracking.markClaimSaved = rec("markClaimSaved");
    context.tracking.showBatchProperties = rec("showBatchProperties");
    context.tracking.showViewOptions = rec("showViewOptions");
    context.eligibility.prepareEligibilityPanel = rec("prepareEligibilityPanel");
    // Plain state questions like this one are answered without being recorded, so they do not
    // disturb the exact call lists that tests compare.
    context.eligibility.eligibilityAdvancedOptionsOpen = [] { return false; };
    context.eligibility.toggleEligibilityAdvancedOptions = rec("toggleEligibilityAdvancedOptions");
    context.batches.generateBatchNumber = [] { return QStringLiteral("20260101001"); };
    // Arguments become part of the recorded text, for example "createBatch 20260101001 +claim"
    // when a first claim is wanted.
    context.batches.createBatch = [this](const QString& no, bool first) {
        calls.push_back("createBatch " + no.toStdString() + (first ? " +claim" : ""));
    };
    context.batches.loadNewBatchWindow = [this](bool autoGen) {
        calls.push_back(autoGen ? "loadNewBatch auto" : "loadNewBatch");
    };
    context.batches.showNewBatchWindow = rec("showNewBatchWindow");
    context.batches.newBatchWindowVisible = [] { return false; };
    context.batches.openBatchHasRoom = [] { return true; };
    context.batches.createClaim = rec("createClaim");
    // The three steps of saving a claim each report success here; a test replaces one of them to
    // make the save stop at that point.
    context.claimForm.commitClaimLines = [this] {
        calls.emplace_back("commitClaimLines");
        return true;
    };
    context.claimForm.validateClaim = [this] {
        calls.emplace_back("validateClaim");
        return true;
    };
    context.claimForm.saveClaimRecord = [this] {
        calls.emplace_back("saveClaimRecord");
        return true;
    };
    context.batches.printClaim = [this](qint32 id) {
        calls.push_back("printClaim " + std::to_string(id));
    };
    context.transfers.sendReceiveBatches = [this](bool sync) {
        calls.push_back(sync ? "sendReceive +sync" : "sendReceive");
        return true;
    };
    // Only option 1 counts as due, so a schedule set to 4 starts nothing.
    context.transfers.isScheduleDue = [](qint32 option) { return option == 1; };
    // An empty code comes back unchanged, like a picker closed without a choice; any other code
    // yields "NY".
    context.pickers.pickState = [](const QString& code) {
        return code.isEmpty() ? code : QStringLiteral("NY");
    };
    // The quotes make an empty number visible in the record, as in "showMembers 6 ''".
    context.pickers.showMembers = [this](qint32 type, const QString& no) {
        calls.push_back("showMembers " + std::to_string(type) + " '" + no.toStdString() + "'");
    };
    context.transfers.runScheduledTransfers = [this](qint32 sync, qint32 sendRecv) {
        calls.push_back("runScheduledTransfers " + std::to_string(sync) + " " +
                        std::to_string(sendRecv));
    };
    context.transfers.sync = [this](bool all, QWidget*) {
        calls.push_back(all ? "sync all" : "sync");
        return true;
    };
}

std::unique_ptr<frmMain> MainWindowTest::preparedWindow()
{
    auto w = std::make_unique<frmMain>(context);
    // A fatal gtest assertion cannot be used in a function that returns a value, so a failed
    // preparation is noted and the window is still handed back.
    EXPECT_TRUE(w->PrepareForm());
    return w;
}
