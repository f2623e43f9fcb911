#include "app/shell/main/tests/MainWindowFixture.h"

#include "app/shell/StartupActions.h"
#include "app/shell/main/frmMain.h"
#include "database/TestDatabase.h"
#include "platform/db/Connection.h"
#include "services/AccountPassword.h"
#include "services/SharedServices.h"

#include <sodium.h>

namespace {

class CountingPrompt : public IAccountPrompt
{
public:
    int asked = 0;
    bool AskAccount(QWidget*) override
    {
        ++asked;
        return true;
    }
};

} // namespace

class AccountTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        services::setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        prompt = std::make_shared<CountingPrompt>();
        setAccountPrompt(prompt);
        set("sUserName", "DRSMITH");
        services::SetAccountPassword("new-secret");
        w = preparedWindow();
    }
    void TearDown() override
    {
        w.reset();
        setAccountPrompt(nullptr);
        services::resetPasswordHashLimits();
        MainWindowTest::TearDown();
    }
    QString storedPassword()
    {
        db::Connection c;
        c.open(db->connectionString());
        return c.scalar("SELECT Password FROM Users WHERE UserName = ?", {"drsmith"}).toString();
    }
    std::shared_ptr<CountingPrompt> prompt;
    std::unique_ptr<frmMain> w;
};

TEST_F(AccountTest, ChangedAccountPasswordReachesTheLocalLogin)
{
    exec("INSERT INTO Users (UserID, UserName, Password) VALUES (1, 'DRSMITH', ?)",
         {services::EncodePassword("old-secret")});
    w->HandleMainCommand(app::cmd::kConnectorAccount);
    EXPECT_EQ(prompt->asked, 1);
    EXPECT_TRUE(services::VerifyPassword("new-secret", storedPassword()));
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(AccountTest, MatchingPasswordWritesNothing)
{
    const QString hash = services::EncodePassword("new-secret");
    exec("INSERT INTO Users (UserID, UserName, Password) VALUES (1, 'DRSMITH', ?)", {hash});
    w->HandleMainCommand(app::cmd::kConnectorAccount);
    EXPECT_EQ(storedPassword(), hash);
}

TEST_F(AccountTest, MissingLoginRowIsReported)
{
    w->HandleMainCommand(app::cmd::kConnectorAccount);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbCritical);
    EXPECT_FALSE(boxes->boxes[0].text.contains("new-secret"));
}
