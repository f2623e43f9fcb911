#include "app/shell/web/InfoBar.h"

#include "app/AppContext.h"

#include "app/IMainWindow.h"
#include "app/shell/mGlobals.h"
#include "app/shell/web/WebAddresses.h"
#include "app/shell/web/WebBrowser.h"
#include "platform/net/PageLoader.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>

namespace mWeb {

namespace {

const char* const kPageUrl = "mvInfoBarUrl";

// One loader per browser, made on first use; links in the page open in the desktop
// browser, and only when they are web addresses.
net::PageLoader* loaderOf(QTextBrowser* wbMain, QLabel* picTop)
{
    if (auto* loader = wbMain->findChild<net::PageLoader*>(QStringLiteral("infoBarLoader"),
                                                           Qt::FindDirectChildrenOnly))
        return loader;
    auto* loader = new net::PageLoader(wbMain);
    loader->setObjectName(QStringLiteral("infoBarLoader"));
    QPointer<QLabel> picture(picTop);
    QObject::connect(loader, &net::PageLoader::loaded, wbMain,
                     [wbMain, picture](const QUrl& url, const QString& html) {
                         wbMain_DocumentComplete(wbMain, picture, url, html);
                     });
    QObject::connect(loader, &net::PageLoader::failed, wbMain,
                     [wbMain, picture](const QUrl& url, const QString&) {
                         wbMain_NavigateError(wbMain, picture, url);
                     });
    wbMain->setOpenExternalLinks(false);
    wbMain->setOpenLinks(false);
    QObject::connect(wbMain, &QTextBrowser::anchorClicked, wbMain, [wbMain](const QUrl& link) {
        const QUrl page = wbMain->property(kPageUrl).toUrl();
        OpenWebPage(page.resolved(link));
    });
    return loader;
}

} // namespace

void ShowInfoBar(const app::AppContext& context)
{
    try {
        app::IMainWindow* main = app::mainWindow();
        if (!main || !main->infoBar())
            return;
        ShowInfoBar(main->infoBar(), main->headerPicture(),
                    InfoBarUrl(InfoBarAddressOrDefault(), main->strUsername,
                               context.settings.chIdentifier, programVersionText()));
    } catch (...) {
        // The header picture simply stays.
    }
}

void ShowInfoBar(QTextBrowser* wbMain, QLabel* picTop, const QUrl& url)
{
    if (!wbMain)
        return;
    loaderOf(wbMain, picTop)->load(url);
}

void wbMain_DocumentComplete(QTextBrowser* wbMain, QLabel* picTop, const QUrl& url,
                             const QString& html)
{
    if (url.isEmpty())
        return;
    wbMain->setProperty(kPageUrl, url);
    wbMain->setHtml(html);
    if (picTop)
        picTop->hide();
    QCoreApplication::processEvents();
    wbMain->show();
    QCoreApplication::processEvents();
}

void wbMain_NavigateError(QTextBrowser* wbMain, QLabel* picTop, const QUrl& url)
{
    if (url.toString() == QLatin1String("http:///"))
        return;
    if (picTop)
        picTop->show();
    QCoreApplication::processEvents();
    wbMain->hide();
    QCoreApplication::processEvents();
}

} // namespace mWeb
