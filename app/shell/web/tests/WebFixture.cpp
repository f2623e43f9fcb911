#include "app/shell/web/tests/WebFixture.h"

#include "app/shell/mGlobals.h"
#include "app/shell/web/AccountTransport.h"
#include "app/shell/web/WebBrowser.h"
#include "connector/CSettings.h"
#include "platform/db/Connection.h"
#include "platform/net/Connectivity.h"
#include "services/AccountPassword.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QWidget>

#include <sodium.h>

void WebTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    services::setAccountKeyFolder(dir.filePath("keys"));
    services::setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    boxes = std::make_shared<msgbox::Recorder>();
    msgbox::setService(boxes);
    mWeb::setWebPageOpener([this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    mWeb::setTransportTimeouts(2000, 5000);

    db = std::make_unique<database::TestDatabase>();
    set("ConnectionString", db->connectionString());

    chsimtest::ChsimOptions options;
    options.accountsFile = dir.filePath("accounts.json");
    ASSERT_TRUE(
        chsimtest::ChsimProcess::writeAccounts(options.accountsFile, {{kUser, kServerPassword}}));
    sim = std::make_unique<chsimtest::ChsimProcess>(options);
    ASSERT_TRUE(sim->isRunning()) << sim->error().toStdString();

    CSettings account;
    account.setServerName(sim->serverName());
    account.setSSL(false);
    account.setUserName(kUser);
    account.setPassword(kOldPassword);
}

void WebTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    while (services::SettingsOpen())
        services::CloseSettings();
    msgbox::setService(nullptr);
    mWeb::setWebPageOpener(nullptr);
    mWeb::setTransportTimeouts(0, 0);
    net::setConnectedStateProbe(nullptr);
    services::resetPasswordHashLimits();
    services::resetAccountKeyFolder();
    CArdlow::resetDefaultRoots();
    sim.reset();
    db.reset();
}

void WebTest::set(const QString& key, const QString& value)
{
    CArdlow().SetMvSetting(key, value);
}

QString WebTest::get(const QString& key)
{
    return CArdlow().GetMvSetting(key);
}

void WebTest::exec(const QString& sql, const QVariantList& params)
{
    db::Connection c;
    c.open(db->connectionString());
    c.execute(sql, params);
}

QVariant WebTest::scalar(const QString& sql, const QVariantList& params)
{
    db::Connection c;
    c.open(db->connectionString());
    return c.scalar(sql, params);
}

void WebTest::addUser(const QString& name, const QString& clearPassword)
{
    exec("INSERT INTO Users (UserName, Password) VALUES (?, ?)",
         {name, services::EncodePassword(clearPassword)});
}

QString WebTest::accountPassword()
{
    return services::GetAccountPassword();
}

int WebTest::requestsTo(const QString& page)
{
    int n = 0;
    for (const auto& r : sim->requests())
        if (r.toObject().value("path").toString().compare(page, Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}

QString WebTest::allBoxText() const
{
    QString text;
    for (const auto& b : boxes->boxes)
        text += b.text + QStringLiteral("\n");
    return text;
}
