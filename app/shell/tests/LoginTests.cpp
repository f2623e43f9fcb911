#include "app/shell/MainWindowLoader.h"
#include "app/shell/frmLogin.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/com/MvError.h"
#include "services/SharedServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct FakeMainWindow : IMainWindowLoader
{
    QStringList users;
    int failWith = 0; // 0: loads
    void LoadMainWindow(const QString& user) override
    {
        users << user;
        if (failWith)
            throw MvError(failWith, "frmMain", "Could not load application");
    }
};

class LoginTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        useDatabase();
        addUser("DrSmith", services::EncodePassword("Secret1"));
        main = std::make_shared<FakeMainWindow>();
        setMainWindowLoader(main);
    }
    void login(frmLogin& window, const QString& user, const QString& password)
    {
        window.findChild<QLineEdit*>("txtUsername")->setText(user);
        window.findChild<QLineEdit*>("txtPassword")->setText(password);
        window.findChild<QPushButton*>("btnLogin")->click();
    }
    std::shared_ptr<FakeMainWindow> main;
};

} // namespace

TEST_F(LoginTest, ValidateLoginTable)
{
    addUser("O'Brien", services::EncodePassword("Pw'1"));
    struct Case
    {
        const char* user;
        const char* password;
        bool valid;
    } cases[] = {
        {"DrSmith", "Secret1", true}, {"drsmith", "Secret1", true},  // user ID in another case
        {"DRSMITH", "Secret1", true}, {"DrSmith", "secret1", false}, // password is case-sensitive
        {"DrSmith", "Secret", false}, {"Nobody", "Secret1", false},  {"", "", false},
        {"DrSmith", "", false},       {"O'Brien", "Pw'1", true}, // looked up as typed
        {"' OR '1'='1", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmLogin::ValidateLogin(c.user, c.password), c.valid)
            << c.user << " / " << c.password;
}

TEST_F(LoginTest, OnlyTheFirstRowCounts)
{
    addUser("drsmith", services::EncodePassword("Other"));
    EXPECT_TRUE(frmLogin::ValidateLogin("DrSmith", "Secret1"));
    EXPECT_FALSE(frmLogin::ValidateLogin("DrSmith", "Other"));
}

TEST_F(LoginTest, NullPasswordIsAnError)
{
    addUser("Empty", QVariant());
    try {
        frmLogin::ValidateLogin("Empty", "x");
        FAIL() << "a Null password must raise";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + 0x30);
        EXPECT_EQ(e.source(), "frmLogin.ValidateLogin");
    }
    frmLogin window;
    window.show();
    login(window, "Empty", "x");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Additional Info: Application could not be started"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(main->users.isEmpty());
}

TEST_F(LoginTest, WrongPasswordKeepsTheWindow)
{
    frmLogin window;
    window.show();
    login(window, "DrSmith", "secret1");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Incorrect User ID or Password");
    EXPECT_EQ(boxes->boxes[0].title, "Validation Error");
    EXPECT_EQ(boxes->boxes[0].style, 16);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.findChild<QLineEdit*>("txtPassword")->selectedText(), "secret1");
    EXPECT_TRUE(main->users.isEmpty());
}

TEST_F(LoginTest, GoodPairOpensTheMainWindow)
{
    auto* window = new frmLogin;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    login(*window, "drsmith", "Secret1");
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(main->users, QStringList({"drsmith"}));
    QApplication::processEvents();
    EXPECT_EQ(ended, 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == "frmLogin");
}

TEST_F(LoginTest, FailedMainWindowShowsTheLoginAgain)
{
    struct Case
    {
        int number;
        size_t boxes;
    } cases[] = {{kObjectErrorBase, 1}, {364, 0}};
    for (const auto& c : cases) {
        boxes->boxes.clear();
        main->failWith = c.number;
        frmLogin window;
        window.show();
        login(window, "DrSmith", "Secret1");
        EXPECT_EQ(boxes->boxes.size(), c.boxes) << c.number;
        if (c.boxes) {
            EXPECT_TRUE(
                boxes->boxes[0].text.contains("Additional Info: Application could not be started"));
        }
        EXPECT_TRUE(window.isVisible()) << c.number;
        EXPECT_EQ(ended, 0);
    }
    // The build without a main window says so and comes back to the login.
    setMainWindowLoader(nullptr);
    boxes->boxes.clear();
    frmLogin window;
    window.show();
    login(window, "DrSmith", "Secret1");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("not available"));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(LoginTest, CancelEndsTheProgram)
{
    frmLogin window;
    window.show();
    window.findChild<QPushButton*>("btnCancel")->click();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(window.isVisible());
}
