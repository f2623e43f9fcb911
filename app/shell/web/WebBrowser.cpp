#include "app/shell/web/WebBrowser.h"

#include "platform/net/PageLoader.h"

#include <QDesktopServices>

namespace mWeb {

namespace {

bool desktopOpen(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> o = desktopOpen;
    return o;
}

} // namespace

bool OpenWebPage(const QUrl& url)
{
    if (!net::PageLoader::isWebAddress(url))
        return false;
    return opener()(url);
}

void setWebPageOpener(std::function<bool(const QUrl&)> o)
{
    opener() = o ? std::move(o) : std::function<bool(const QUrl&)>(desktopOpen);
}

} // namespace mWeb
