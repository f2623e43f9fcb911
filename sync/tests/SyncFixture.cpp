#include "sync/tests/SyncFixture.h"

#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/testsupport/TestPaths.h"
#include "services/AccountPassword.h"
#include "settings/CArdlow.h"
#include "sync/CSyncData.h"

#include <QDir>
#include <QJsonObject>

#include <sodium.h>

chsimtest::ChsimProcess* SyncTest::chsim = nullptr;
QTemporaryDir* SyncTest::suiteDir = nullptr;

void SyncTest::SetUpTestSuite()
{
    if (chsim)
        return;
    suiteDir = new QTemporaryDir;
    const QString accounts = suiteDir->filePath("accounts.json");
    chsimtest::ChsimProcess::writeAccounts(accounts, {{kUser, kPassword}});
    chsimtest::ChsimOptions options;
    options.accountsFile = accounts;
    options.dataDir = testsupport::sourceDir() + "/tools/chsim/data/demo";
    chsim = new chsimtest::ChsimProcess(options);
}

void SyncTest::TearDownTestSuite()
{
    // Kept for the next suite of this program; stopped by the environment below.
}

namespace {

struct StopSimulator : ::testing::Environment
{
    void TearDown() override
    {
        delete SyncTest::chsim;
        SyncTest::chsim = nullptr;
        delete SyncTest::suiteDir;
        SyncTest::suiteDir = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const stopSimulator =
    ::testing::AddGlobalTestEnvironment(new StopSimulator);

} // namespace

void SyncTest::SetUp()
{
    ASSERT_TRUE(chsim && chsim->isRunning()) << (chsim ? chsim->error().toStdString() : "");
    ASSERT_TRUE(chsim->reset());
    for (int n = 1; n <= 5; ++n)
        serve(n, QString());
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    QDir().mkpath(dir.filePath("replies"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    services::setAccountKeyFolder(dir.filePath("keys"));
    services::setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    CSyncData::setReplyFolder(dir.filePath("replies"));

    db = std::make_unique<database::TestDatabase>();
    set("ConnectionString", db->connectionString());
    set("PrivateBrand", "1");
    auto settings = CreateObject<CSettings>("Trelkon.CSettings");
    settings->setServerName(chsim->serverName());
    settings->setSSL(false);
    settings->setUserName(kUser);
    settings->setPassword(kPassword);
}

void SyncTest::TearDown()
{
    connection_.reset();
    db.reset();
    CSyncData::setReplyFolder(QString());
    services::resetPasswordHashLimits();
    services::resetAccountKeyFolder();
    CArdlow::resetDefaultRoots();
}

void SyncTest::set(const QString& key, const QString& value)
{
    CArdlow().SetMvSetting(key, value);
}

QString SyncTest::get(const QString& key)
{
    return CArdlow().GetMvSetting(key);
}

bool SyncTest::has(const QString& key)
{
    try {
        CArdlow().GetMvSetting(key);
        return true;
    } catch (const MvError&) {
        return false;
    }
}

void SyncTest::serve(int request, const QString& replyXml)
{
    ASSERT_TRUE(chsim->controlPost("sync", QString("request=%1").arg(request), replyXml.toUtf8()));
}

QJsonArray SyncTest::syncRequests()
{
    QJsonArray out;
    for (const auto& r : chsim->requests())
        if (r.toObject().value("path").toString().compare(pagePath(), Qt::CaseInsensitive) == 0)
            out.append(r);
    return out;
}

db::Connection& SyncTest::connection()
{
    if (!connection_)
        connection_ = std::make_unique<db::Connection>(db->connectionString());
    else
        connection_->reopen();
    return *connection_;
}

qint64 SyncTest::count(const QString& table)
{
    return connection().scalar("SELECT COUNT(*) FROM " + table).toLongLong();
}
