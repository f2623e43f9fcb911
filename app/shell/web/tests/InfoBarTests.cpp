#include "app/IMainWindow.h"
#include "app/shell/mGlobals.h"
#include "app/shell/web/InfoBar.h"
#include "app/shell/web/WebLogon.h"
#include "app/shell/web/tests/WebFixture.h"
#include "app/testsupport/FakeMainWindow.h"
#include "platform/net/PageLoader.h"
#include "services/SharedServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The main window's header band: the picture, and the browser hidden over it.
class InfoBar : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        picTop = new QLabel("header", &band);
        wbMain = new QTextBrowser(&band);
        auto* layout = new QVBoxLayout(&band);
        layout->addWidget(picTop);
        layout->addWidget(wbMain);
        wbMain->hide();
        band.show();
    }

    void TearDown() override
    {
        app::setMainWindow(nullptr);
        // Its loader's connection would keep the simulator waiting as it stops.
        delete wbMain;
        WebTest::TearDown();
    }

    QUrl page(const QString& path) const { return QUrl("http://" + sim->serverName() + path); }

    // Until the band's loader has answered.
    void settle()
    {
        auto* loader = wbMain->findChild<net::PageLoader*>("infoBarLoader");
        ASSERT_NE(loader, nullptr);
        QDeadlineTimer deadline(5000);
        while (loader->busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
    }

    QWidget band;
    QLabel* picTop = nullptr;
    QTextBrowser* wbMain = nullptr;
};

TEST_F(InfoBar, ArrivedPageReplacesThePicture)
{
    mWeb::ShowInfoBar(wbMain, picTop, page("/_control/requests"));
    settle();
    EXPECT_TRUE(wbMain->isVisible());
    EXPECT_FALSE(picTop->isVisible());
    EXPECT_TRUE(wbMain->toPlainText().startsWith('['));
}

TEST_F(InfoBar, FailedPageKeepsOrGivesBackThePicture)
{
    // A page the site does not serve.
    mWeb::ShowInfoBar(wbMain, picTop, page("/MarvossClaimInfoBar/MarvossClaimInfoBar.asp"));
    settle();
    EXPECT_TRUE(picTop->isVisible());
    EXPECT_FALSE(wbMain->isVisible());

    // No web address: nothing is fetched and the picture stays.
    mWeb::ShowInfoBar(wbMain, picTop, QUrl("file:///etc/hostname"));
    settle();
    EXPECT_TRUE(picTop->isVisible());
    EXPECT_FALSE(wbMain->isVisible());
}

TEST_F(InfoBar, BrowserEvents)
{
    mWeb::wbMain_DocumentComplete(wbMain, picTop, QUrl(), "<p>x</p>");
    EXPECT_TRUE(picTop->isVisible()); // an empty address completes nothing

    mWeb::wbMain_DocumentComplete(wbMain, picTop, QUrl("https://info.example/bar/p.asp"),
                                  "<a href='next.asp'>n</a><a href='file:///etc/passwd'>f</a>");
    EXPECT_FALSE(picTop->isVisible());
    EXPECT_TRUE(wbMain->isVisible());

    mWeb::wbMain_NavigateError(wbMain, picTop, QUrl("http:///"));
    EXPECT_TRUE(wbMain->isVisible());
    mWeb::wbMain_NavigateError(wbMain, picTop, QUrl("https://info.example/bar/p.asp"));
    EXPECT_TRUE(picTop->isVisible());
    EXPECT_FALSE(wbMain->isVisible());
}

TEST_F(InfoBar, LinksOpenInTheBrowserOnlyAsWebAddresses)
{
    mWeb::ShowInfoBar(wbMain, picTop, QUrl("file:///nothing"));
    settle();
    mWeb::wbMain_DocumentComplete(wbMain, picTop, QUrl("https://info.example/bar/p.asp"), "<p/>");
    emit wbMain->anchorClicked(QUrl("next.asp"));
    emit wbMain->anchorClicked(QUrl("file:///etc/passwd"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://info.example/bar/next.asp");
}

TEST_F(InfoBar, MainWindowAsksForTheUsersPage)
{
    testsupport::FakeMainWindow main;
    main.window = &band;
    main.picture = picTop;
    main.browser = wbMain;
    main.strUsername = "JANE DOE";
    context.settings.chIdentifier = "611231789";
    app::setMainWindow(&main);
    set("InfoBarAddress", page("/site/").toString());

    mWeb::ShowInfoBar(context);
    auto* loader = wbMain->findChild<net::PageLoader*>("infoBarLoader");
    ASSERT_NE(loader, nullptr);
    QSignalSpy failed(loader, &net::PageLoader::failed);
    ASSERT_TRUE(failed.wait(5000)); // the simulator has no such page
    EXPECT_EQ(QString::fromLatin1(failed.at(0).at(0).toUrl().toEncoded()),
              page("/site/").toString() +
                  "MarvossClaimInfoBar/MarvossClaimInfoBar.asp?Username=JANE%20DOE&CHID=611231789"
                  "&AppShort=Molvara&AppVersion=1.0.0");
    EXPECT_TRUE(picTop->isVisible());
}

TEST_F(InfoBar, WebSiteLinkSignsInOnTheHomePage)
{
    testsupport::FakeMainWindow main;
    main.window = &band;
    main.picture = picTop;
    main.browser = wbMain;
    app::setMainWindow(&main);
    services::SetAccountPassword(kServerPassword);
    mWeb::GotoWebSite(context);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].toString().endsWith("&Page=homep.asp"));
    EXPECT_EQ(band.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
