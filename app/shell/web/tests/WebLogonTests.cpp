#include "app/shell/frmLogin.h"
#include "app/shell/web/InternetConnection.h"
#include "app/shell/web/WebAddresses.h"
#include "app/shell/web/WebBrowser.h"
#include "app/shell/web/WebInstall.h"
#include "app/shell/web/WebLogon.h"
#include "app/shell/web/frmForgotPwd.h"
#include "app/shell/web/tests/WebFixture.h"
#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/net/Connectivity.h"
#include "services/SharedServices.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

const QString kTokenPage = QStringLiteral("/QlvHIPAAEng/CreateAccessToken.asp");

using WebLogon = WebTest;

TEST_F(WebLogon, TokenOpensTheSignedInPage)
{
    services::SetAccountPassword(kServerPassword);
    QWidget form;
    mWeb::LogonToWebSite(context, "RequestNewPayer.asp", &form);
    EXPECT_TRUE(boxes->boxes.empty()) << allBoxText().toStdString();
    ASSERT_EQ(opened.size(), 1u);
    static const QRegularExpression expected(
        "^https://hipaa\\.marvossedi\\.com/hipaa/UseAccessToken\\.asp\\?Username=DENTAL1"
        "&AccessToken=[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
        "&Page=RequestNewPayer\\.asp$");
    EXPECT_TRUE(expected.match(QString::fromLatin1(opened[0].toEncoded())).hasMatch())
        << opened[0].toEncoded().toStdString();
    EXPECT_EQ(requestsTo(kTokenPage), 1);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WebLogon, StoredSiteAddressIsUsedAsItStands)
{
    services::SetAccountPassword(kServerPassword);
    set("HIPAAAddress", "http://site.example/h/");
    mWeb::LogonToWebSite(context, "homep.asp", nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].toString().startsWith("http://site.example/h/UseAccessToken.asp?"));
}

TEST_F(WebLogon, AddressThatIsNoWebAddressIsNotOpened)
{
    services::SetAccountPassword(kServerPassword);
    set("HIPAAAddress", "javascript:alert(1)//");
    mWeb::LogonToWebSite(context, "homep.asp", nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(requestsTo(kTokenPage), 1);
}

TEST_F(WebLogon, RefusedTwiceThenConfirmedSendsThreeRequests)
{
    ASSERT_TRUE(sim->setFault(kTokenPage, "401", 0, 2));
    int asked = 0;
    context.web.confirmAccountPassword = [&](QWidget*) {
        ++asked;
        services::SetAccountPassword(kServerPassword);
        return true;
    };
    mWeb::LogonToWebSite(context, "homep.asp", nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(requestsTo(kTokenPage), 3);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(boxes->boxes.empty()) << allBoxText().toStdString();
}

TEST_F(WebLogon, RefusedAndNotConfirmed)
{
    // The stored password is the old one, so the server refuses it.
    context.web.confirmAccountPassword = [](QWidget*) { return false; };
    mWeb::LogonToWebSite(context, "homep.asp", nullptr);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Source: Server authentication"));
    EXPECT_TRUE(boxes->boxes[0].text.contains("Description: Invalid password"));
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
}

TEST_F(WebLogon, FailedLogonsSayCouldNotLogon)
{
    services::SetAccountPassword(kServerPassword);
    for (const char* fault : {"badbody", "500", "drop"}) {
        boxes->boxes.clear();
        ASSERT_TRUE(sim->setFault(kTokenPage, fault, 0, 1));
        mWeb::LogonToWebSite(context, "homep.asp", nullptr);
        ASSERT_EQ(boxes->boxes.size(), 1u) << fault;
        EXPECT_TRUE(boxes->boxes[0].text.contains("Description: Could not logon to the website"));
        EXPECT_EQ(boxes->boxes[0].style, msgbox::vbCritical);
        EXPECT_FALSE(boxes->boxes[0].text.contains(kServerPassword));
    }
    EXPECT_TRUE(opened.empty());
}

TEST(WebAddresses, QueryValuesAreEncoded)
{
    EXPECT_EQ(QString::fromLatin1(
                  mWeb::AccessTokenUrl("https://h.example/hipaa/", "A&B C=D", "1-2", "homep.asp")
                      .toEncoded()),
              "https://h.example/hipaa/UseAccessToken.asp?Username=A%26B%20C%3DD&AccessToken=1-2"
              "&Page=homep.asp");
    EXPECT_EQ(QString::fromLatin1(
                  mWeb::InfoBarUrl("https://h.example/hipaa/", "JO+E", "611231789", "1.0.70")
                      .toEncoded()),
              "https://h.example/hipaa/MarvossClaimInfoBar/MarvossClaimInfoBar.asp?Username=JO%2BE"
              "&CHID=611231789&AppShort=Molvara&AppVersion=1.0.70");
}

TEST(WebBrowserOpener, OnlyWebAddressesReachTheBrowser)
{
    std::vector<QUrl> seen;
    mWeb::setWebPageOpener([&](const QUrl& u) {
        seen.push_back(u);
        return true;
    });
    struct Case
    {
        const char* url;
        bool opens;
    } cases[] = {{"https://a.example/x", true},   {"http://a.example/", true},
                 {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
                 {"smb://share/evil.exe", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(mWeb::OpenWebPage(QUrl(QString::fromLatin1(c.url))), c.opens) << c.url;
    EXPECT_EQ(seen.size(), 2u);
    mWeb::setWebPageOpener(nullptr);
}

// The desktop's own opener, with the address of a signed-in page: with no browser it says
// nothing on the console, and a launcher that is found gets the address but prints none
// of it where the user's console would show it.
TEST(WebBrowserOpener, TheAccessTokenNeverReachesTheConsole)
{
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    qputenv("PATH", bin.path().toLocal8Bit());
    qunsetenv("BROWSER");
    static QStringList messages;
    messages.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { messages << m; });
    mWeb::setWebPageOpener(nullptr);
    const QUrl page("http://127.0.0.1:9/QlvHIPAAEng/UseAccessToken.asp?Username=DEMO"
                    "&AccessToken=SECRET-TOKEN-42&Page=Home");
    EXPECT_FALSE(mWeb::OpenWebPage(page)); // no browser at all

    // A launcher that echoes what it is given, to its output and to a file.
    const QString seen = bin.filePath("seen");
    QFile launcher(bin.filePath("xdg-open"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write(QString("#!/bin/sh\necho \"$@\"\necho \"$@\" >&2\necho \"$@\" > '%1'\n")
                       .arg(seen)
                       .toLocal8Bit());
    launcher.close();
    launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(mWeb::OpenWebPage(page));
    for (int i = 0; i < 100 && !QFile::exists(seen); ++i)
        QThread::msleep(20);
    QFile got(seen);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_TRUE(got.readAll().contains("AccessToken=SECRET-TOKEN-42"));

    qInstallMessageHandler(before);
    qputenv("PATH", path);
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains("SECRET-TOKEN-42")) << m.toStdString();
}

using Addresses = WebTest;

TEST_F(Addresses, EmptySettingsGiveTheBuiltInAddresses)
{
    EXPECT_EQ(mWeb::WebsiteAddressOrDefault(), mWeb::kBuiltInWebsiteAddress);
    EXPECT_EQ(mWeb::WebsiteNameOrDefault(), "MarvossTrack");
    EXPECT_EQ(mWeb::HIPAAAddressOrDefault(), mWeb::kBuiltInHIPAAAddress);
    EXPECT_EQ(mWeb::InfoBarAddressOrDefault(), mWeb::kBuiltInHIPAAAddress);
    set("InfoBarAddress", "");
    EXPECT_EQ(mWeb::InfoBarAddressOrDefault(), mWeb::kBuiltInHIPAAAddress);
    set("InfoBarAddress", "https://info.example/bar");
    EXPECT_EQ(mWeb::InfoBarAddressOrDefault(), "https://info.example/bar");
    set("WebsiteName", "Site");
    EXPECT_EQ(mWeb::WebsiteNameOrDefault(), "Site");
}

using InternetCheck = WebTest;

TEST_F(InternetCheck, ConnectedOrTheReason)
{
    struct Case
    {
        bool connected;
        bool lan;
        const char* error; // nullptr: connected
    } cases[] = {
        {true, true, nullptr},
        {true, false, nullptr},
        {false, true, "No LAN Internet connection found"},
        {false, false, "Dial-Up connection couldn't be entablished"},
    };
    for (const auto& c : cases) {
        net::setConnectedStateProbe([&] { return c.connected; });
        {
            CSettings s;
            s.setLAN(c.lan);
        }
        if (!c.error) {
            EXPECT_TRUE(mWeb::EnsureInternetConnection(nullptr));
            continue;
        }
        try {
            mWeb::EnsureInternetConnection(nullptr);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), kObjectErrorBase);
            EXPECT_EQ(e.source(), "InternetConnect");
            EXPECT_EQ(e.description(), c.error);
        }
    }
}

using Install = WebTest;

TEST_F(Install, FillsTheRegistryAndTheLoginLink)
{
    web::install(context);
    const auto& v = context.web;
    EXPECT_TRUE(v.showInfoBar && v.gotoWebSite && v.logonToWebSite && v.confirmAccountPassword &&
                v.ensureInternetConnection);
    EXPECT_EQ(v.hipaaAddressOrDefault(), mWeb::kBuiltInHIPAAAddress);
    EXPECT_EQ(v.websiteAddressOrDefault(), mWeb::kBuiltInWebsiteAddress);

    // "Forgot your password?" on the login opens the reset window.
    bool resetShown = false;
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<frmForgotPwd*>(QApplication::activeModalWidget())) {
            resetShown = true;
            w->findChild<QPushButton*>("btnCancel")->click();
        }
    });
    frmLogin login;
    login.show();
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(login.findChild<QWidget*>("lblForgotPwd"), &click);
    EXPECT_TRUE(resetShown);
}

} // namespace
