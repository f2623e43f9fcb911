#include "app/shell/web/frmChangePwd.h"
#include "app/shell/web/frmForgotPwd.h"
#include "app/shell/web/tests/WebFixture.h"
#include "services/SharedServices.h"

#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kCheckPage = QStringLiteral("/QlvHIPAAEng/QlvPasswordChkWS.asp");

class ChangePassword : public WebTest
{
protected:
    std::unique_ptr<frmChangePwd> load()
    {
        auto w = std::make_unique<frmChangePwd>();
        EXPECT_TRUE(w->Form_Load());
        return w;
    }
    static QLineEdit* box(QWidget* w, const char* name)
    {
        return w->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void confirm(frmChangePwd& w, const QString& user, const QString& password)
    {
        if (box(&w, "txtUsername")->isEnabled())
            box(&w, "txtUsername")->setText(user);
        box(&w, "txtPassword")->setText(password);
        w.findChild<QPushButton*>("btnOk")->click();
    }
    QString storedLogin(const QString& user)
    {
        return scalar("SELECT Password FROM Users WHERE UserName = ?", {user}).toString();
    }
};

TEST_F(ChangePassword, UserBoxFollowsTheNumberOfLocalLogins)
{
    {
        auto w = load();
        EXPECT_TRUE(box(w.get(), "txtUsername")->text().isEmpty());
        EXPECT_TRUE(box(w.get(), "txtUsername")->isEnabled());
    }
    addUser(kUser, kOldPassword);
    {
        auto w = load();
        EXPECT_EQ(box(w.get(), "txtUsername")->text(), kUser);
        EXPECT_FALSE(box(w.get(), "txtUsername")->isEnabled());
        EXPECT_FALSE(w->blnResult);
    }
    addUser("OTHER", "x");
    auto w = load();
    EXPECT_TRUE(box(w.get(), "txtUsername")->isEnabled());
}

TEST_F(ChangePassword, BlankFieldsAreRefusedBeforeAnyRequest)
{
    struct Case
    {
        const char* user;
        const char* password;
    } cases[] = {{"", "pw"}, {"   ", "pw"}, {"DENTAL1", ""}, {"DENTAL1", "  "}};
    for (const auto& c : cases) {
        boxes->boxes.clear();
        auto w = load();
        confirm(*w, c.user, c.password);
        ASSERT_EQ(boxes->boxes.size(), 1u) << c.user << "/" << c.password;
        EXPECT_TRUE(boxes->boxes[0].text.contains("User ID and password fields are required."));
        EXPECT_TRUE(boxes->boxes[0].text.contains("Source: Confirm password"));
        EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
        EXPECT_FALSE(w->blnResult);
    }
    EXPECT_EQ(requestsTo(kCheckPage), 0);
}

TEST_F(ChangePassword, AccountUserWithoutLocalLogin)
{
    addUser("SOMEONE", kOldPassword); // one row, but not the account's user
    auto w = load();
    confirm(*w, QString(), kServerPassword);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("User ID not registered in local application."));
    EXPECT_EQ(requestsTo(kCheckPage), 0);
    EXPECT_FALSE(w->blnResult);
}

TEST_F(ChangePassword, RefusedPasswordChangesNothing)
{
    addUser(kUser, kOldPassword);
    const QString loginBefore = storedLogin(kUser);
    auto w = load();
    confirm(*w, QString(), "WrongPass9");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(
        boxes->boxes[0].text.contains("This password does not match the password on our server."));
    EXPECT_FALSE(allBoxText().contains("WrongPass9"));
    EXPECT_FALSE(w->blnResult);
    EXPECT_EQ(accountPassword(), kOldPassword);
    EXPECT_EQ(storedLogin(kUser), loginBefore);
    EXPECT_EQ(requestsTo(kCheckPage), 1);
}

TEST_F(ChangePassword, AcceptedPasswordIsStoredAsTyped)
{
    addUser(kUser, kOldPassword);
    auto w = load();
    confirm(*w, QString(), kServerPassword);
    ASSERT_EQ(boxes->boxes.size(), 1u) << allBoxText().toStdString();
    EXPECT_EQ(boxes->boxes[0].text, "Password saved successfully.");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbInformation);
    EXPECT_EQ(boxes->boxes[0].title, "Confirm password");
    EXPECT_TRUE(w->blnResult);
    // The apostrophe stays: the server knows the password with it.
    EXPECT_EQ(accountPassword(), kServerPassword);
    EXPECT_EQ(get("sUserName"), kUser);
    EXPECT_TRUE(services::VerifyPassword(kServerPassword, storedLogin(kUser)));
    EXPECT_FALSE(services::VerifyPassword(kOldPassword, storedLogin(kUser)));
    const auto requests = sim->requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toObject().value("body").toString(), "<p>" + kServerPassword + "</p>");
    EXPECT_EQ(requests[0].toObject().value("mode").toInt(), 1);
}

TEST_F(ChangePassword, AcceptedWithoutLocalRowSaysSo)
{
    auto w = load(); // no Users row: the box is open
    confirm(*w, kUser, kServerPassword);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_NE(boxes->boxes[0].text, "Password saved successfully.");
    EXPECT_TRUE(w->blnResult);
    EXPECT_EQ(accountPassword(), kServerPassword);
}

TEST_F(ChangePassword, ServerTroublesAreWarningsWithoutThePassword)
{
    struct Case
    {
        const char* fault;
        const char* expected;
    } cases[] = {
        {"badbody", "Password out of sync. Please contact Customer Service."},
        {"500", "ErrNo: 500"},
        {"drop", "ErrNo: "},
    };
    addUser(kUser, kOldPassword);
    for (const auto& c : cases) {
        boxes->boxes.clear();
        ASSERT_TRUE(sim->setFault(kCheckPage, c.fault, 0, 1));
        auto w = load();
        confirm(*w, QString(), kServerPassword);
        ASSERT_EQ(boxes->boxes.size(), 1u) << c.fault;
        EXPECT_TRUE(boxes->boxes[0].text.contains(c.expected))
            << boxes->boxes[0].text.toStdString();
        EXPECT_FALSE(boxes->boxes[0].text.contains(kServerPassword)) << c.fault;
        EXPECT_FALSE(w->blnResult);
        EXPECT_EQ(accountPassword(), kOldPassword);
    }
}

TEST_F(ChangePassword, UnreachableServer)
{
    set("sServer", "127.0.0.1:1");
    addUser(kUser, kOldPassword);
    auto w = load();
    confirm(*w, QString(), kServerPassword);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("ErrNo: "));
    EXPECT_FALSE(boxes->boxes[0].text.contains(kServerPassword));
    EXPECT_FALSE(w->blnResult);
}

TEST_F(ChangePassword, ModalConfirmCancelled)
{
    QTimer::singleShot(0, [] {
        if (auto* w = qobject_cast<frmChangePwd*>(QApplication::activeModalWidget()))
            w->findChild<QPushButton*>("btnCancel")->click();
    });
    EXPECT_FALSE(frmChangePwd::Confirm(nullptr));
}

TEST_F(ChangePassword, LoadFailureIsShownAndNotConfirmed)
{
    set("ConnectionString",
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.filePath("missing.mdb") + ";");
    EXPECT_FALSE(frmChangePwd::Confirm(nullptr));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbCritical);
}

TEST_F(ChangePassword, HttpsTrustsOnlyTheConfiguredAuthority)
{
    chsimtest::ChsimOptions options;
    options.accountsFile = dir.filePath("accounts.json");
    QString error;
    ASSERT_TRUE(
        chsimtest::makeSelfSignedCert(dir.path(), &options.certFile, &options.keyFile, &error))
        << error.toStdString();
    chsimtest::ChsimProcess secure(options);
    ASSERT_TRUE(secure.isRunning()) << secure.error().toStdString();
    set("sServer", secure.serverName());
    set("bSSL", "True");
    addUser(kUser, kOldPassword);

    auto w = load();
    confirm(*w, QString(), kServerPassword);
    EXPECT_FALSE(w->blnResult) << "a certificate nobody vouches for was accepted";
    EXPECT_EQ(accountPassword(), kOldPassword);

    boxes->boxes.clear();
    set("sCAFile", options.certFile);
    auto again = load();
    confirm(*again, QString(), kServerPassword);
    EXPECT_TRUE(again->blnResult) << allBoxText().toStdString();
    EXPECT_EQ(accountPassword(), kServerPassword);
}

class ResetWindow : public WebTest
{
protected:
    void clickStep(frmForgotPwd& w, const char* name)
    {
        QWidget* label = w.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        QMouseEvent press(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
    }
};

TEST_F(ResetWindow, StepOneOpensThePasswordPage)
{
    frmForgotPwd w(context);
    clickStep(w, "lblStep1");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://hipaa.marvossedi.com/hipaa/fpredirect.asp");

    // An address from the server that is no web address is not opened.
    set("HIPAAAddress", "file:///etc/");
    clickStep(w, "lblStep1");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ResetWindow, StepTwoClosesOnlyWhenConfirmed)
{
    bool answer = false;
    int asked = 0;
    context.web.confirmAccountPassword = [&](QWidget*) {
        ++asked;
        return answer;
    };
    frmForgotPwd w(context);
    w.show();
    clickStep(w, "lblStep2");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w.isVisible());
    answer = true;
    clickStep(w, "lblStep2");
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

} // namespace
