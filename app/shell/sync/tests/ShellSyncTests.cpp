#include "app/shell/sync/mSync.h"

#include "app/claims/CurrentClaim.h"
#include "app/shell/AppControl.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/StartupActions.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/mGlobals.h"
#include "app/testsupport/TestContext.h"
#include "connector/CSettings.h"
#include "database/TestDatabase.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "platform/testsupport/TestPaths.h"
#include "services/AccountPassword.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"
#include "sync/CSyncData.h"
#include "tools/chsim/ChsimProcess.h"
#include "ui/wexlan/MsgBoxServer.h"
#include "ui/wexlan/frmMsgBox.h"

#include <QPushButton>
#include <QTest>

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

constexpr const char* kUser = "OFFICE7";
constexpr const char* kPassword = "Molar&Bicuspid";

// One simulator for the program, started by the first test that asks and stopped with
// the test environment.
struct Simulator : ::testing::Environment
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<chsimtest::ChsimProcess> process;
    void TearDown() override
    {
        // The process goes first, because its accounts file lives in the folder that is removed
        // next.
        process.reset();
        dir.reset();
    }
};
// GoogleTest takes ownership of the environment and deletes it, so this pointer must not be
// deleted here. Registration happens during static initialisation, before the tests run.
Simulator* const environment =
    static_cast<Simulator*>(::testing::AddGlobalTestEnvironment(new Simulator));

chsimtest::ChsimProcess& simulator()
{
    // A simulator that failed to start is kept and not started again; SetUp then fails each test
    // with its error text.
    if (!environment->process) {
        environment->dir = std::make_unique<QTemporaryDir>();
        const QString accounts = environment->dir->filePath("accounts.json");
        chsimtest::ChsimProcess::writeAccounts(accounts, {{kUser, kPassword}});
        chsimtest::ChsimOptions options;
        options.accountsFile = accounts;
        options.dataDir = testsupport::sourceDir() + "/tools/chsim/data/demo";
        environment->process = std::make_unique<chsimtest::ChsimProcess>(options);
    }
    return *environment->process;
}

class ShellSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(simulator().isRunning()) << simulator().error().toStdString();
        // The simulator is shared, so requests and faults left by an earlier test must go before
        // this one starts.
        ASSERT_TRUE(simulator().reset());
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("lib"));
        QDir().mkpath(dir.filePath("user"));
        QDir().mkpath(dir.filePath("replies"));
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        services::setAccountKeyFolder(dir.filePath("keys"));
        // The lowest limits libsodium accepts keep password hashing quick in tests.
        services::setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        CSyncData::setReplyFolder(dir.filePath("replies"));
        boxes = std::make_shared<msgbox::Recorder>();
        msgbox::setService(boxes);
        // Replaces the real program end with a counter, so that a test of that path can carry on
        // and check it.
        appcontrol::setEndProgramAction([this] { ++ended; });
        // Skips the closing pause; a test that needs to see the window before it closes sets its
        // own.
        mSync::setCompletionPauseMs(0);
        mSync::install(context); // as the composition root does
        setStartupActions(std::make_shared<DefaultStartupActions>(&context.transfers));
        AppUpgradeAsFirstTime = false;
        AppUpgradeDownloaded = false;

        // The variable and the server must name the same path. It lies in this test's own folder,
        // so runs side by side do not meet.
        qputenv("WEXLAN_SERVER_NAME", dir.filePath("w").toLocal8Bit());
        server = std::make_unique<MsgBoxServer>(dir.filePath("w"), 10);
        ASSERT_TRUE(server->listen());

        db = std::make_unique<database::TestDatabase>();
        CArdlow store;
        store.SetMvSetting("ConnectionString", db->connectionString());
        auto settings = CreateObject<CSettings>("Trelkon.CSettings");
        settings->setServerName(simulator().serverName());
        settings->setSSL(false);
        settings->setUserName(kUser);
        settings->setPassword(kPassword);
    }
    // Undoes SetUp while the members are still alive. The start-up actions hold a pointer to
    // context.transfers and the end action captures this fixture, so both must be dropped before
    // the fixture is destroyed.
    void TearDown() override
    {
        server.reset();
        qunsetenv("WEXLAN_SERVER_NAME");
        mSync::setInstallerStarter(nullptr);
        setStartupActions(nullptr);
        context.claim.reset();
        setUpdateManagerFactory(nullptr);
        msgbox::setService(nullptr);
        appcontrol::setEndProgramAction(nullptr);
        // Closes every level of settings access a test left open, so that the next test starts
        // with none.
        while (services::SettingsOpen())
            services::CloseSettings();
        CSyncData::setReplyFolder(QString());
        services::resetPasswordHashLimits();
        services::resetAccountKeyFolder();
        CArdlow::resetDefaultRoots();
        db.reset();
    }
    QString get(const QString& key) { return CArdlow().GetMvSetting(key); }
    // A missing setting is reported by an MvError, not by an empty value, so the exception is the
    // answer here.
    bool has(const QString& key)
    {
        try {
            CArdlow().GetMvSetting(key);
            return true;
        } catch (const MvError&) {
            return false;
        }
    }
    qint64 count(const QString& table)
    {
        db::Connection c(db->connectionString());
        return c.scalar("SELECT COUNT(*) FROM " + table).toLongLong();
    }
    QStringList lines()
    {
        QStringList out;
        auto* list = server->window()->findChild<QListWidget*>("lvMsgBox");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Declared first and so destroyed last: the folder outlives the members that may still use
    // files in it.
    QTemporaryDir dir;
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::unique_ptr<MsgBoxServer> server;
    std::unique_ptr<database::TestDatabase> db;
    int ended = 0;
};

// Update manager that returns a fixed result. The counter belongs to the test because UpdChk
// creates a new manager for each check. ShowUpdates does nothing, which plays a user who leaves
// the update uninstalled.
struct FakeUpdates : IUpdateManager
{
    Result result;
    int* checks;
    explicit FakeUpdates(Result r, int* c) : result(r), checks(c) {}
    Result CheckForUpdates(const QString&, const QString&) override
    {
        ++*checks;
        return result;
    }
    void ShowUpdates(bool) override {}
};

} // namespace

TEST_F(ShellSyncTest, TheProgramInstallsItsRoutines)
{
    auto& v = context.transfers;
    ASSERT_TRUE(v.sync && v.updChk && v.runScheduledTransfers);
    // The first run reaches them through the start-up flow.
    DefaultStartupActions actions(&context.transfers);
    // No factory is set here, so this covers the default update manager: a quiet check succeeds
    // and shows no box.
    EXPECT_TRUE(actions.UpdChk(false));
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ShellSyncTest, FirstRunFullSyncLetsTheAccountSignIn)
{
    // The window closes at the end; its lines are caught during the closing pause.
    mSync::setCompletionPauseMs(200);
    bool completedShown = false;
    QTimer watcher;
    // The timer fires only while Sync handles events, and the completion line exists only from the
    // start of the closing pause until the window closes. The 200 ms pause with a 1 ms timer gives
    // many chances to see it, and the flag stays set once it has been seen.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        completedShown = completedShown || lines().contains("Synchronization completed.");
    });
    watcher.start(1);
    ASSERT_TRUE(startupActions().Sync(true, nullptr));
    watcher.stop();
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(get("PrivateBrand"), "1");
    EXPECT_TRUE(has("sLastSyncDate"));
    // The expected counts match the simulator's demo data and must change along with it.
    EXPECT_EQ(count("Codes_ICD9"), 12);
    EXPECT_EQ(count("Entities"), 7);
    EXPECT_TRUE(completedShown);
    db::Connection c(db->connectionString());
    const QString stored =
        c.scalar("SELECT Password FROM Users WHERE UserName = ?", {QString(kUser).toLower()})
            .toString();
    // The stored password is checked through VerifyPassword because it is a hash; comparing the
    // text would fail.
    EXPECT_TRUE(services::VerifyPassword(kPassword, stored));
}

TEST_F(ShellSyncTest, AFailedFullSyncKeepsTheLastSyncDate)
{
    CArdlow().SetMvSetting("sLastSyncDate", "2026-05-05 10:00:00");
    ASSERT_TRUE(simulator().setFault("*", "500"));
    // A full run deletes the date before downloading, so finding the old value afterwards shows
    // that it was put back, not merely left alone.
    EXPECT_TRUE(mSync::Sync(context, true, nullptr)); // reported in the window, not raised
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(get("sLastSyncDate"), "2026-05-05 10:00:00");
    EXPECT_FALSE(lines().contains("Synchronization completed."));
    // The window stays with its reason until the user closes it.
    EXPECT_TRUE(lines().contains("Synchronization did not complete: see View Detail..."));
    QTest::qWait(2300); // longer than the closing pause
    // A successful run would have closed the window by now, so its being visible marks the failure
    // path.
    EXPECT_TRUE(server->window()->isVisible());
    EXPECT_TRUE(server->window()->findChild<QPushButton*>("btnDetails")->isEnabled());

    // A first run that fails stays a first run.
    CArdlow().DelMvSetting("sLastSyncDate");
    // With no earlier date there is nothing to restore, and the setting must stay absent. An empty
    // value written in its place would make has() return true.
    EXPECT_TRUE(mSync::Sync(context, true, nullptr));
    EXPECT_FALSE(has("sLastSyncDate"));
    ASSERT_TRUE(simulator().clearFaults());
}

TEST_F(ShellSyncTest, NoConnectionShowsTheErrorAndForgetsNothing)
{
    CArdlow().SetMvSetting("sLastSyncDate", "2026-05-05 10:00:00");
    int checks = 0;
    // Counts its calls and then throws, so the test can tell a skipped check from a failed one.
    context.web.ensureInternetConnection = [&](QWidget*) -> bool {
        ++checks;
        throw MvError(kObjectErrorBase, "InternetConnect", "No LAN Internet connection found");
    };
    // The local simulator needs no internet connection.
    CArdlow().SetMvSetting("sLastSyncDate", "2026-05-05 10:00:00");
    // The fault makes the run end early. What matters in this half is that the check is not called
    // for a loopback server.
    ASSERT_TRUE(simulator().setFault("*", "500"));
    EXPECT_TRUE(mSync::Sync(context, true, nullptr));
    EXPECT_EQ(checks, 0);
    ASSERT_TRUE(simulator().reset());

    // A host that is not loopback brings the connection check into play. It throws before anything
    // is deleted or sent, hence the unchanged date and the empty request list.
    CreateObject<CSettings>("Trelkon.CSettings")->setServerName("clearinghouse.example");
    EXPECT_FALSE(mSync::Sync(context, true, nullptr));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    // The source name must match the literal passed by Sync letter for letter.
    EXPECT_TRUE(boxes->boxes[0].text.contains("Source: Syncrhonizing\r\n"));
    EXPECT_TRUE(boxes->boxes[0].text.contains("No LAN Internet connection found"));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(get("sLastSyncDate"), "2026-05-05 10:00:00");
    EXPECT_EQ(simulator().requests().size(), 0);
}

TEST_F(ShellSyncTest, UpdateCheck)
{
    int checks = 0;
    // One row per outcome. A plain result shows a box only when asked to, an available update
    // shows one, and a critical update left uninstalled shows two, ends the program once and gives
    // false. In the last row the unsaved claim wins over the critical update: its single box is
    // the request to save, and nothing ends.
    struct Case
    {
        IUpdateManager::Result result;
        bool show;
        bool changed;
        size_t boxes;
        int ended;
        bool success;
    } cases[] = {
        {IUpdateManager::NoUpdate, false, false, 0, 0, true},
        {IUpdateManager::NoUpdate, true, false, 1, 0, true},
        {IUpdateManager::UpdateAvailable, false, false, 1, 0, true},
        {IUpdateManager::CriticalUpdate, false, false, 2, 1, false},
        {IUpdateManager::CriticalUpdate, false, true, 1, 0, true}, // unsaved claim: no check
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        ended = 0;
        appcontrol::setEndProgramAction([this] { ++ended; });
        // The counter runs on across the cases, so each is judged by the difference: 0 when the
        // claim is unsaved, otherwise 1.
        const int before = checks;
        setUpdateManagerFactory([&] { return std::make_unique<FakeUpdates>(c.result, &checks); });
        context.claim.blnClaimChanged = c.changed;
        EXPECT_EQ(mSync::UpdChk(context, c.show), c.success);
        EXPECT_EQ(boxes->boxes.size(), c.boxes);
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(checks - before, c.changed ? 0 : 1);
    }
}

TEST_F(ShellSyncTest, DownloadedUpgradeStartsTheInstallerAndEnds)
{
    QString started;
    mSync::setInstallerStarter([&](const QString& p) {
        started = p;
        return true;
    });
    // The failed download comes first, while the flag and the path are still untouched; after a
    // good one these checks could not show that it did nothing.
    mSync::oProdUpMng_OnUpdateDownloaded(true, "/tmp/x");
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(AppUpgradeDownloaded);
    mSync::oProdUpMng_OnUpdateDownloaded(false, "/tmp/setup.run");
    EXPECT_EQ(started, "/tmp/setup.run");
    EXPECT_TRUE(AppUpgradeDownloaded);
    EXPECT_EQ(ended, 1);
    // One box for both calls, so the failed download showed none.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.endsWith("Please run the application again after the "
                                              "upgrade is completed."));
}

TEST_F(ShellSyncTest, ScheduleDue)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(0, 1));
    const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0));
    const QDateTime late(QDate(2026, 3, 10), QTime(11, 59));
    // The hour rows sit on either side of the limit. For option 4, 08:59 to 12:00 crosses 4
    // boundaries in 3 hours 1 minute and is due, while 09:00 to 11:59 crosses 2 and is not. A
    // future date is due for option 2, which only asks for another day, but not for option 3,
    // where the count is -24. Option 5 is out of range and never due.
    struct Case
    {
        int option;
        const char* last;
        QDateTime now;
        bool due;
    } cases[] = {
        {0, "", now, false},
        {1, "2026-03-10 00:01:00", now, true},
        {2, "2026-03-09 23:59:00", now, true},
        {2, "2026-03-10 00:00:00", now, false},
        {2, "2026-03-11 00:00:00", now, true}, // in the future
        {3, "2026-03-10 10:59:00", noon, true},
        {3, "2026-03-10 10:01:00", late, false},
        {4, "2026-03-10 08:59:00", noon, true},
        {4, "2026-03-10 09:00:00", late, false},
        {3, "2026-03-11 00:00:00", now, false}, // in the future
        {2, "", now, true},
        {4, "", now, true},
        {5, "", now, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mSync::ScheduleDue(c.option, c.last, c.now), c.due) << c.option << " " << c.last;
    // Text that is not a time stamp must raise an error and not pass for "not due";
    // RunScheduledTransfers shows that error to the user.
    EXPECT_THROW(mSync::ScheduleDue(2, "yesterday", now), MvError);
}

TEST_F(ShellSyncTest, ScheduledTransfers)
{
    // The expected text is the sequence of callbacks, joined by spaces. The number in brackets is
    // the bool passed on: send(1) means the send/receive is to synchronise too, and sync(0) that a
    // scheduled synchronisation is not a full one.
    struct Case
    {
        bool due;
        int sendRecv;
        bool pending;
        bool answerYes;
        const char* expected;
    } cases[] = {
        {false, 0, false, false, ""},
        {true, 0, true, false, "sync(0)"},
        {true, 1, false, false, "sync(0)"}, // nothing waits: nothing asked
        {false, 1, false, false, ""},
        {true, 1, true, true, "ask send(1)"}, // the send/receive synchronises after
        {false, 1, true, true, "ask send(0)"},
        {true, 1, true, false, "ask"}, // No skips the synchronisation too
    };
    for (const auto& c : cases) {
        QStringList calls;
        auto& v = context.transfers;
        // The option must arrive unchanged. Setting this callback also keeps the clock and the
        // stored date out of the test.
        v.isScheduleDue = [&](qint32 option) {
            EXPECT_EQ(option, 3);
            return c.due;
        };
        v.askSendPendingClaims = [&](qint32 option, bool& due) {
            if (option != 1 || !c.pending)
                return false;
            calls << "ask";
            // Clears the caller's own variable through the reference. In the last row due starts
            // as true, No sets it to false, and the function returns false, so neither branch runs
            // and only "ask" is recorded.
            if (!c.answerYes)
                due = false;
            return c.answerYes;
        };
        v.sendReceiveBatches = [&](bool sync) {
            calls << QString("send(%1)").arg(sync);
            return true;
        };
        v.sync = [&](bool all, QWidget*) {
            calls << QString("sync(%1)").arg(all);
            return true;
        };
        // Called through the installed callback, so the wiring done by install() is tested along
        // with the decision.
        v.runScheduledTransfers(3, c.sendRecv);
        EXPECT_EQ(calls.join(" "), c.expected)
            << c.due << " " << c.sendRecv << " " << c.pending << " " << c.answerYes;
    }
}
