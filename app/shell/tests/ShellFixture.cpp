#include "app/shell/tests/ShellFixture.h"

#include "app/shell/AppControl.h"
#include "app/shell/MainWindowLoader.h"
#include "app/shell/StartupActions.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "connector/CSettings.h"
#include "database/TestDatabase.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "services/AccountPassword.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <sodium.h>

void ShellTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    QDir().mkpath(dir.filePath("prog/bin"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    services::setAccountKeyFolder(dir.filePath("keys"));
    services::setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    setExecutableFolder(dir.filePath("prog/bin"));
    boxes = std::make_shared<msgbox::Recorder>();
    msgbox::setService(boxes);
    appcontrol::setEndProgramAction([this] { ++ended; });
    AppUpgradeAsFirstTime = false;
    AppUpgradeDownloaded = false;
}

void ShellTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    while (services::SettingsOpen())
        services::CloseSettings();
    msgbox::setService(nullptr);
    appcontrol::setEndProgramAction(nullptr);
    setStartupActions(nullptr);
    setAccountPrompt(nullptr);
    setMainWindowLoader(nullptr);
    setUpdateManagerFactory(nullptr);
    mFormsDentSettings::setToday(QDate());
    setExecutableFolder(QString());
    services::resetPasswordHashLimits();
    services::resetAccountKeyFolder();
    CArdlow::resetDefaultRoots();
    db.reset();
}

void ShellTest::set(const QString& key, const QString& value)
{
    CArdlow().SetMvSetting(key, value);
}

QString ShellTest::get(const QString& key)
{
    return CArdlow().GetMvSetting(key);
}

bool ShellTest::has(const QString& key)
{
    try {
        CArdlow().GetMvSetting(key);
        return true;
    } catch (const MvError&) {
        return false;
    }
}

void ShellTest::remove(const QString& key)
{
    try {
        CArdlow().DelMvSetting(key);
    } catch (const MvError&) {
    }
}

void ShellTest::useDatabase()
{
    db = std::make_unique<database::TestDatabase>();
    set("ConnectionString", db->connectionString());
}

void ShellTest::exec(const QString& sql, const QVariantList& params)
{
    db::Connection c;
    c.open(db->connectionString());
    c.execute(sql, params);
}

void ShellTest::addUser(const QString& name, const QVariant& password)
{
    exec("INSERT INTO Users (UserName, Password) VALUES (?, ?)", {name, password});
}

void ShellTest::addClaim(const QString& claimNumber)
{
    exec("INSERT INTO Claims (ClaimNumber) VALUES (?)", {claimNumber});
}

void ShellTest::storeAccount()
{
    CSettings s;
    s.setServerName("127.0.0.1:8443");
    s.setUserName("DrSmith");
    s.setPassword("Secret1");
}
