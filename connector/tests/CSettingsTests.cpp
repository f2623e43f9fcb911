#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "services/AccountPassword.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

class CSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("lib"));
        QDir().mkpath(dir.filePath("user"));
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        services::setAccountKeyFolder(dir.filePath("keys"));
    }
    void TearDown() override
    {
        CArdlow::resetDefaultRoots();
        services::resetAccountKeyFolder();
    }
    void set(const QString& key, const QString& value) { CArdlow().SetMvSetting(key, value); }
    QString get(const QString& key) { return CArdlow().GetMvSetting(key); }

    QTemporaryDir dir;
};

// The class offers no getter of the password: this must not compile.
template <class T, class = void> struct HasPasswordGetter : std::false_type
{
};
template <class T>
struct HasPasswordGetter<T, std::void_t<decltype(std::declval<const T&>().Password())>>
    : std::true_type
{
};
static_assert(!HasPasswordGetter<CSettings>::value);

} // namespace

TEST_F(CSettingsTest, DefaultsOfAnEmptyFile)
{
    auto s = CreateObject<CSettings>("Trelkon.CSettings");
    EXPECT_EQ(s->ServerName(), "");
    EXPECT_EQ(s->UserName(), "");
    EXPECT_TRUE(s->SSL()); // HTTPS unless the installation says otherwise
    EXPECT_EQ(s->Interval(), 5);
    EXPECT_EQ(s->IntervalQual(), 2);
    EXPECT_TRUE(s->SaveLogOnExit());
    EXPECT_EQ(s->LogSize(), 500);
    EXPECT_EQ(s->EntityType(), "P");
    EXPECT_EQ(s->ErrorReportFmt(), 0);
    EXPECT_FALSE(s->LAN());
    EXPECT_FALSE(s->HangUp());
    EXPECT_FALSE(s->RunQlvd());
    EXPECT_FALSE(s->CloseOnExit());
    EXPECT_FALSE(s->ParseLoadFiles());
    EXPECT_EQ(s->AccountName(), "");
    EXPECT_EQ(CSettingsInternal::GetPasswordValue(*s), "");
    EXPECT_EQ(CSettingsInternal::ClientAppNameValue(*s), "MARVOSSLINK");
    EXPECT_EQ(get("sVersion"), CSettings::libraryVersion());
    EXPECT_TRUE(CSettingsInternal::VersionChanged(*s));
}

TEST_F(CSettingsTest, StoredValuesConvert)
{
    struct Case
    {
        const char* key;
        const char* stored;
        std::function<QString(const CSettings&)> read;
        const char* expected;
    } cases[] = {
        {"lInterval", "0", [](auto& s) { return QString::number(s.Interval()); }, "5"},
        {"lInterval", "7", [](auto& s) { return QString::number(s.Interval()); }, "7"},
        {"lIntervalQual", "0", [](auto& s) { return QString::number(s.IntervalQual()); }, "2"},
        {"lLogSize", "0", [](auto& s) { return QString::number(s.LogSize()); }, "0"},
        {"sEntityType", "", [](auto& s) { return s.EntityType(); }, ""},
        {"bSSL", "false", [](auto& s) { return QString::number(s.SSL()); }, "0"},
        {"bSSL", "TRUE", [](auto& s) { return QString::number(s.SSL()); }, "1"},
        {"bLAN", "-1", [](auto& s) { return QString::number(s.LAN()); }, "1"},
        {"bLAN", "0", [](auto& s) { return QString::number(s.LAN()); }, "0"},
        {"sServer", "ch.example", [](auto& s) { return s.ServerName(); }, "ch.example"},
    };
    for (const auto& c : cases) {
        set(c.key, c.stored);
        CSettings s;
        EXPECT_EQ(c.read(s), c.expected) << c.key << "=" << c.stored;
        CArdlow().DelMvSetting(c.key);
    }
}

TEST_F(CSettingsTest, CorruptValueIsAClearError)
{
    const char* cases[][2] = {{"bLAN", "maybe"}, {"lInterval", "five"}, {"lIntervalQual", "70000"}};
    for (const auto& c : cases) {
        set(c[0], c[1]);
        try {
            CSettings s;
            ADD_FAILURE() << c[0] << " must not convert";
        } catch (const MvError& e) {
            EXPECT_TRUE(e.description().contains(c[0])) << e.description().toStdString();
        }
        CArdlow().DelMvSetting(c[0]);
    }
}

TEST_F(CSettingsTest, SettersWriteAtOnce)
{
    {
        CSettings s;
        s.setServerName("ch.example");
        s.setSSL(false);
        s.setUsername("DrSmith");
        s.setHangUp(true);
        s.setInterval(9);
        EXPECT_EQ(s.UserName(), "DrSmith");
    }
    EXPECT_EQ(get("sServer"), "ch.example");
    EXPECT_EQ(get("bSSL"), "False");
    EXPECT_EQ(get("sUserName"), "DrSmith");
    EXPECT_EQ(get("bHangUp"), "True");
    EXPECT_EQ(get("lInterval"), "9");
    CSettings again;
    EXPECT_FALSE(again.SSL());
    EXPECT_EQ(again.ServerName(), "ch.example");
}

TEST_F(CSettingsTest, PasswordIsWriteOnlyAndEncrypted)
{
    {
        CSettings s;
        s.setPassword("Pa55word");
    }
    EXPECT_FALSE(get("sPassword").contains("Pa55word"));
    EXPECT_EQ(services::GetAccountPassword(), "Pa55word");
    CSettings s;
    EXPECT_EQ(CSettingsInternal::GetPasswordValue(s), "Pa55word");
}

TEST_F(CSettingsTest, VersionReported)
{
    {
        CSettings s;
        CSettingsInternal::MarkVersionReported(s, false);
        EXPECT_FALSE(CSettingsInternal::VersionChanged(s));
    }
    CSettings s;
    EXPECT_FALSE(CSettingsInternal::VersionChanged(s));
    set("sVersion", "9.9.9");
    CSettings changed;
    EXPECT_TRUE(CSettingsInternal::VersionChanged(changed));
    EXPECT_EQ(CSettingsInternal::ClientAppVersionValue(changed), "9.9.9");
}
