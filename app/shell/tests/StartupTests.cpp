#include "app/PartInterfaces.h"
#include "app/shell/AccountFile.h"
#include "app/shell/StartupActions.h"
#include "app/shell/StartupChecks.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/frmAboutSvc.h"
#include "app/shell/frmAccount.h"
#include "app/shell/frmLogin.h"
#include "app/shell/mGlobals.h"
#include "app/shell/tests/ShellFixture.h"
#include "connector/CSettings.h"
#include "services/AccountPassword.h"
#include "services/SharedServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

struct FakeActions : IStartupActions
{
    QStringList calls;
    bool updOk = true;
    bool syncOk = true;
    bool UpdChk(bool show) override
    {
        calls << QString("UpdChk(%1)").arg(show);
        return updOk;
    }
    bool Sync(bool all, QWidget* parent) override
    {
        calls << QString("Sync(%1,%2)").arg(all).arg(parent != nullptr);
        return syncOk;
    }
};

struct FakePrompt : IAccountPrompt
{
    QStringList* calls;
    bool answer = true;
    bool AskAccount(QWidget*) override
    {
        *calls << "AskAccount";
        return answer;
    }
};

struct FakeUpdates : IUpdateManager
{
    Result result;
    int shown = 0;
    explicit FakeUpdates(Result r) : result(r) {}
    Result CheckForUpdates(const QString&, const QString&) override { return result; }
    void ShowUpdates(bool) override { ++shown; }
};

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

class StartupTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        actions = std::make_shared<FakeActions>();
        prompt = std::make_shared<FakePrompt>();
        prompt->calls = &actions->calls;
        setStartupActions(actions);
        setAccountPrompt(prompt);
    }
    std::shared_ptr<FakeActions> actions;
    std::shared_ptr<FakePrompt> prompt;
};

} // namespace

TEST_F(StartupTest, FirstRunDecisionTable)
{
    enum Sync { Missing, Empty, Set };
    struct Case
    {
        const char* name;
        bool storedConnection;
        bool databaseExists;
        int users;
        Sync sync;
        bool firstRun;
    } cases[] = {
        {"no connection string", false, true, 1, Set, true},
        {"no users", true, true, 0, Set, true},
        {"sync date missing", true, true, 1, Missing, true},
        {"sync date empty", true, true, 1, Empty, true},
        {"ordinary run", true, true, 1, Set, false},
        {"database missing, synced", true, false, 0, Set, false},
        {"database missing, never synced", true, false, 0, Missing, true},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.filePath("lib/Settings.kvs"));
        QFile::remove(dir.filePath("user/Settings.kvs"));
        useDatabase();
        for (int i = 0; i < c.users; ++i)
            addUser(QString("user%1").arg(i), services::EncodePassword("pw"));
        if (!c.databaseExists)
            set("ConnectionString", "Data Source=" + dir.filePath("gone.mdb"));
        if (!c.storedConnection)
            remove("ConnectionString");
        if (c.sync != Missing)
            set("sLastSyncDate", c.sync == Set ? "2026-12-18 08:00:00" : "");

        const auto result = startup::RunStartupChecks();
        EXPECT_EQ(result.firstRun, c.firstRun) << c.name;
        EXPECT_EQ(result.builtConnectionString, !c.storedConnection) << c.name;
        EXPECT_EQ(result.connectionString, get("ConnectionString")) << c.name;
    }
}

TEST_F(StartupTest, DefaultConnectionStringKeepsTheFirstFolder)
{
    startup::RunStartupChecks();
    const QString first = get("ConnectionString");
    EXPECT_EQ(first, defaultConnectionString(programFolder()));
    EXPECT_TRUE(first.contains(programFolder() + "/Data/MarvossEDIDB.mdb"));
    setExecutableFolder(dir.filePath("moved/bin"));
    startup::RunStartupChecks();
    EXPECT_EQ(get("ConnectionString"), first);
}

TEST_F(StartupTest, OrdinaryRunChecksNothingRemote)
{
    useDatabase();
    addUser("DrSmith", services::EncodePassword("pw"));
    set("sLastSyncDate", "2026-12-18 08:00:00");
    EXPECT_TRUE(startup::RunStartup(nullptr));
    EXPECT_TRUE(actions->calls.isEmpty());
    EXPECT_FALSE(AppUpgradeAsFirstTime);
}

TEST_F(StartupTest, FirstRunFlow)
{
    struct Case
    {
        const char* name;
        bool account;
        bool promptAnswer;
        bool updOk;
        bool syncOk;
        bool result;
        QStringList calls;
    } cases[] = {
        {"synchronised", true, true, true, true, true, {"UpdChk(0)", "Sync(1,0)"}},
        {"sync fails", true, true, true, false, false, {"UpdChk(0)", "Sync(1,0)"}},
        {"update check fails", true, true, false, true, false, {"UpdChk(0)"}},
        {"account asked", false, true, true, true, true, {"AskAccount", "UpdChk(0)", "Sync(1,0)"}},
        {"account refused", false, false, true, true, false, {"AskAccount"}},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.filePath("lib/Settings.kvs"));
        QFile::remove(dir.filePath("user/Settings.kvs"));
        if (c.account)
            storeAccount();
        actions->calls.clear();
        actions->updOk = c.updOk;
        actions->syncOk = c.syncOk;
        prompt->answer = c.promptAnswer;
        AppUpgradeAsFirstTime = false;
        EXPECT_EQ(startup::RunStartup(nullptr), c.result) << c.name;
        EXPECT_EQ(actions->calls, c.calls) << c.name;
        EXPECT_EQ(AppUpgradeAsFirstTime, c.calls.contains("UpdChk(0)")) << c.name;
    }
}

TEST_F(StartupTest, FailedFirstRunShowsNoWindow)
{
    storeAccount();
    actions->syncOk = false;
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_FALSE(splash->Form_Load());
    EXPECT_EQ(actions->calls, QStringList({"UpdChk(0)", "Sync(1,1)"}));
    EXPECT_TRUE(visibleWindows().isEmpty());
    delete splash;
}

TEST_F(StartupTest, SplashThenLogin)
{
    useDatabase();
    addUser("DrSmith", services::EncodePassword("pw"));
    set("sLastSyncDate", "2026-12-18 08:00:00");
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(splash->Form_Load());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->findChild<QLabel*>("lblVersion")->text(), "Version " + programVersionText());
    auto* timer = splash->findChild<QTimer*>("tmrSplash");
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    QPointer<QTimer> watched(timer);
    timer->start(1); // as if 3000 ms had passed
    QDeadlineTimer deadline(2000);
    while (watched && watched->isActive() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    const auto shown = visibleWindows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->objectName(), "frmLogin");
}

TEST_F(StartupTest, AboutBoxOpensNothing)
{
    frmAboutSvc about;
    about.SplashAsAbout = true;
    ASSERT_TRUE(about.Form_Load());
    EXPECT_FALSE(about.findChild<QTimer*>("tmrSplash")->isActive());
    EXPECT_FALSE(QFile::exists(dir.filePath("lib/Settings.kvs")));
    about.show();
    about.close();
    QApplication::processEvents();
    EXPECT_TRUE(visibleWindows().isEmpty());
    EXPECT_TRUE(actions->calls.isEmpty());
}

TEST_F(StartupTest, DefaultSyncSaysItIsNotAvailable)
{
    DefaultStartupActions real;
    EXPECT_FALSE(real.Sync(true, nullptr));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Source: Syncrhonizing\r\n"));
    EXPECT_TRUE(boxes->boxes[0].text.contains("not available"));
}

TEST_F(StartupTest, DefaultActionsUseTheMainWindowRoutines)
{
    QStringList calls;
    app::Transfers transfers;
    transfers.sync = [&](bool all, QWidget*) {
        calls << QString("sync(%1)").arg(all);
        return true;
    };
    transfers.updChk = [&](bool show) {
        calls << QString("updChk(%1)").arg(show);
        return true;
    };
    DefaultStartupActions real(&transfers);
    EXPECT_TRUE(real.UpdChk(false));
    EXPECT_TRUE(real.Sync(true, nullptr));
    EXPECT_EQ(calls, QStringList({"updChk(0)", "sync(1)"}));
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(StartupTest, UpdateCheckResults)
{
    DefaultStartupActions real;
    struct Case
    {
        IUpdateManager::Result result;
        bool show;
        bool downloaded;
        bool ok;
        size_t boxCount;
        int ends;
    } cases[] = {
        {IUpdateManager::NoUpdate, false, false, true, 0, 0},
        {IUpdateManager::NoUpdate, true, false, true, 1, 0},
        {IUpdateManager::UpdateAvailable, false, false, true, 1, 0},
        {IUpdateManager::CriticalUpdate, false, false, false, 2, 1},
        {IUpdateManager::CriticalUpdate, false, true, true, 1, 0},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        ended = 0;
        AppUpgradeDownloaded = c.downloaded;
        setUpdateManagerFactory([&] { return std::make_unique<FakeUpdates>(c.result); });
        EXPECT_EQ(real.UpdChk(c.show), c.ok) << c.result;
        EXPECT_EQ(boxes->boxes.size(), c.boxCount) << c.result;
        EXPECT_EQ(ended, c.ends) << c.result;
    }
    setUpdateManagerFactory(nullptr);
    boxes->boxes.clear();
    EXPECT_TRUE(real.UpdChk(true)); // the package manager's build: never an update
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              "This is the last version of Marvoss EDI - Marvoss Claim Dental.");
}

TEST_F(StartupTest, AccountFile)
{
    const QString path = dir.filePath("account.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# local simulator\nserver=127.0.0.1:8443\nssl=false\nuser=DrSmith\npassword=Pw 1\n");
    f.close();
    ASSERT_TRUE(applyAccountFile(path));
    CSettings s;
    EXPECT_EQ(s.ServerName(), "127.0.0.1:8443");
    EXPECT_FALSE(s.SSL());
    EXPECT_EQ(s.UserName(), "DrSmith");
    EXPECT_EQ(services::GetAccountPassword(), "Pw 1");
    EXPECT_FALSE(get("sPassword").contains("Pw 1"));
    EXPECT_FALSE(startup::AccountMissing());

    // A start script's default account does not replace the one stored; the server moves.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("server=127.0.0.1:9000\nssl=false\nuser=DEMO\npassword=demo\naccount=if-missing\n");
    f.close();
    ASSERT_TRUE(applyAccountFile(path));
    {
        CSettings again;
        EXPECT_EQ(again.ServerName(), "127.0.0.1:9000");
        EXPECT_EQ(again.UserName(), "DrSmith");
    }
    EXPECT_EQ(services::GetAccountPassword(), "Pw 1");

    // A stored user whose password can no longer be read (its key replaced) has no
    // account to keep: the file's account is stored.
    {
        QFile key(services::accountKeyFile());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write(QByteArray(32, 'k'));
    }
    EXPECT_TRUE(startup::AccountMissing());
    ASSERT_TRUE(applyAccountFile(path));
    EXPECT_EQ(CSettings().UserName(), "DEMO");
    EXPECT_EQ(services::GetAccountPassword(), "demo");
    EXPECT_FALSE(startup::AccountMissing());

    QFile::remove(dir.filePath("lib/Settings.kvs"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("password=x\n");
    f.close();
    QString error;
    EXPECT_FALSE(applyAccountFile(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(has("sPassword"));
    EXPECT_FALSE(applyAccountFile(dir.filePath("none.txt")));
    EXPECT_TRUE(startup::AccountMissing());
}

TEST_F(StartupTest, AccountDialog)
{
    frmAccount dialog;
    auto* server = dialog.findChild<QLineEdit*>("txtServer");
    auto* user = dialog.findChild<QLineEdit*>("txtUserName");
    auto* password = dialog.findChild<QLineEdit*>("txtPassword");
    auto* ok = dialog.findChild<QPushButton*>("btnOK");
    ASSERT_TRUE(server && user && password && ok && dialog.findChild<QCheckBox*>("chkSSL"));
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("chkSSL")->isChecked());

    const char* badServers[] = {"", "evil.example/page?x=", "user@evil.example", "a b", "-x"};
    user->setText("DrSmith");
    password->setText("Secret1");
    for (const char* bad : badServers) {
        boxes->boxes.clear();
        server->setText(bad);
        ok->click();
        EXPECT_EQ(boxes->boxes.size(), 1u) << bad;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << bad;
        EXPECT_FALSE(has("sServer")) << bad;
    }
    server->setText("ch.marvoss.example:8443");
    password->clear();
    ok->click();
    EXPECT_FALSE(has("sServer"));

    password->setText("Secret1");
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(get("sServer"), "ch.marvoss.example:8443");
    EXPECT_EQ(get("bSSL"), "True");
    EXPECT_EQ(services::GetAccountPassword(), "Secret1");
}
