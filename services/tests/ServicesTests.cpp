#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "services/AccountPassword.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sodium.h>

using namespace services;

namespace {

// Settings, key file and database of one test, all in a temporary folder.
class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("lib"));
        QDir().mkpath(dir.filePath("user"));
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        setAccountKeyFolder(dir.filePath("keys"));
        setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    }
    void TearDown() override
    {
        while (SettingsOpen())
            CloseSettings();
        CArdlow::resetDefaultRoots();
        resetAccountKeyFolder();
        resetPasswordHashLimits();
    }

    void set(const QString& key, const QString& value) { CArdlow().SetMvSetting(key, value); }
    QString get(const QString& key) { return CArdlow().GetMvSetting(key); }
    bool has(const QString& key)
    {
        try {
            CArdlow().GetMvSetting(key);
            return true;
        } catch (const MvError&) {
            return false;
        }
    }

    // A database holding only what the counters read, and the setting that names it.
    void makeClaims(const QStringList& interchangeNumbers)
    {
        const QString path = dir.filePath("claims.mdb");
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", QUuid::createUuid().toString());
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE Claims (ClaimID INTEGER PRIMARY KEY, "
                               "ClaimNumber TEXT COLLATE NOCASE, "
                               "InterchangeControlNumber TEXT COLLATE NOCASE)"));
            for (const auto& n : interchangeNumbers) {
                q.prepare("INSERT INTO Claims (InterchangeControlNumber) VALUES (?)");
                q.addBindValue(n);
                ASSERT_TRUE(q.exec());
            }
            db.close();
        }
        set("ConnectionString", "Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=" + path +
                                    ";Persist Security Info=True");
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ServicesTest, BracketIsCounted)
{
    EXPECT_FALSE(SettingsOpen());
    EXPECT_THROW(ReadSetting("x"), MvError);
    OpenSettings();
    WriteSetting("Outer", "1");
    {
        SettingsBracket inner;
        WriteSetting("Inner", "2");
    }
    // The inner close leaves the caller's object in place.
    ASSERT_TRUE(SettingsOpen());
    EXPECT_EQ(ReadSetting("Inner"), "2");
    CloseSettings();
    EXPECT_FALSE(SettingsOpen());
    CloseSettings(); // an extra close is harmless
    EXPECT_EQ(get("Outer"), "1");
}

TEST_F(ServicesTest, ConnectionStringHasNoDefault)
{
    try {
        GetConnectionString();
        FAIL() << "missing key must raise";
    } catch (const MvError& e) {
        EXPECT_TRUE(isMissingKey(e.number()));
    }
    SetConnectionString("Data Source=/x/y.mdb");
    EXPECT_EQ(GetConnectionString(), "Data Source=/x/y.mdb");
}

TEST_F(ServicesTest, CHIdentifierDefaultIsStored)
{
    EXPECT_EQ(GetCHIdentifier(), kBuiltInCHIdentifier);
    EXPECT_EQ(get("CHIdentifier"), kBuiltInCHIdentifier);
    set("CHIdentifier", "123456789");
    EXPECT_EQ(GetCHIdentifier(), "123456789");
}

TEST_F(ServicesTest, AccountPasswordIsEncryptedAtRest)
{
    EXPECT_EQ(GetAccountPassword(), "");
    SetAccountPassword("S3cret-pässword");
    const QString stored = get("sPassword");
    EXPECT_FALSE(stored.contains("S3cret"));
    EXPECT_TRUE(stored.startsWith("$sb1$"));
    EXPECT_EQ(GetAccountPassword(), "S3cret-pässword");

    // Two writes of one password differ (fresh nonce).
    SetAccountPassword("S3cret-pässword");
    EXPECT_NE(get("sPassword"), stored);

    const QFileInfo key(accountKeyFile());
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ServicesTest, AccountPasswordUnreadableGivesClearError)
{
    SetAccountPassword("abc");
    // A key file replaced (another user's, or a new one after a loss).
    {
        QFile key(accountKeyFile());
        ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write(QByteArray(crypto_secretbox_KEYBYTES, 'k'));
    }
    try {
        GetAccountPassword();
        FAIL() << "a value under another key must not read";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kErrAccountPasswordUnreadable);
        EXPECT_TRUE(e.description().contains("enter the account password again"));
    }

    set("sPassword", "$sb1$AAAA");
    EXPECT_THROW(GetAccountPassword(), MvError);
    // A clear value written by an older tool still reads.
    set("sPassword", "plain");
    EXPECT_EQ(GetAccountPassword(), "plain");
}

TEST(PasswordHash, VerifyTable)
{
    setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    const QString stored = EncodePassword("Secret1");
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_NE(EncodePassword("Secret1"), stored); // salted
    struct Case
    {
        const char* typed;
        bool ok;
    } cases[] = {{"Secret1", true}, {"secret1", false}, {"Secret", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(VerifyPassword(c.typed, stored), c.ok) << c.typed;
    EXPECT_EQ(EncodePassword(""), "");
    EXPECT_FALSE(VerifyPassword("", ""));
    EXPECT_FALSE(VerifyPassword("Secret1", "Secret1")); // a stored value that is no hash
    EXPECT_FALSE(VerifyPassword("x", QString(200, 'a')));
    resetPasswordHashLimits();
}

TEST_F(ServicesTest, InterchangeNumbers)
{
    struct Case
    {
        const char* stored; // nullptr: key missing
        QStringList inUse;
        const char* expected;
        const char* storedAfter;
    } cases[] = {
        {nullptr, {}, "000000001", "2"},
        {"999", {}, "000000999", "1000"},
        {"57", {"000000057", "000000120"}, "000000121", "122"},
        {"ABC", {}, "000000001", "2"},                         // damaged counter
        {"ABC", {"000000001", "000000002"}, "000000003", "4"}, // never a duplicate
        {"999999999", {}, "999999999", "1"},                   // nine-digit wrap
        {"1000000000", {}, "000000001", "2"},
        {"5", {"000000005", "999999999", "000000001"}, "000000002", "3"}, // wrap past used
    };
    for (const auto& c : cases) {
        QFile::remove(dir.filePath("claims.mdb"));
        QFile::remove(dir.filePath("lib/Settings.kvs"));
        QFile::remove(dir.filePath("user/Settings.kvs"));
        makeClaims(c.inUse);
        if (c.stored)
            set("InterchageControlNoIndex", c.stored);
        EXPECT_EQ(NextInterchangeNumber(false), c.expected) << (c.stored ? c.stored : "-");
        if (c.stored)
            EXPECT_EQ(get("InterchageControlNoIndex"), c.stored);
        else
            EXPECT_FALSE(has("InterchageControlNoIndex"));
        EXPECT_EQ(NextInterchangeControlNo(), c.expected);
        EXPECT_EQ(get("InterchageControlNoIndex"), c.storedAfter);
    }
}

TEST_F(ServicesTest, InterchangeNumberThroughTheCallersConnection)
{
    makeClaims({"000000057", "000000058"});
    set("InterchageControlNoIndex", "57");
    db::Connection connection(GetConnectionString());
    EXPECT_EQ(NextInterchangeControlNo(connection), "000000059");
    EXPECT_EQ(get("InterchageControlNoIndex"), "60");
    EXPECT_TRUE(connection.isOpen());
    // A closed connection is a database that cannot be read: the counter alone decides.
    connection.close();
    EXPECT_EQ(NextInterchangeControlNo(connection), "000000060");
    EXPECT_EQ(get("InterchageControlNoIndex"), "61");
}

TEST_F(ServicesTest, InterchangeNumberWithoutDatabaseKeepsCounter)
{
    set("ConnectionString", "Data Source=" + dir.filePath("missing.mdb"));
    set("InterchageControlNoIndex", "500");
    EXPECT_EQ(NextInterchangeControlNo(), "000000500");
    EXPECT_EQ(get("InterchageControlNoIndex"), "501");
}
