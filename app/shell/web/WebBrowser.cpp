#include "app/shell/web/WebBrowser.h"

#include "platform/net/PageLoader.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace mWeb {

namespace {

// Starts the desktop's browser. The addresses carry the access token, so nothing here may
// print them: Qt's own way writes the whole address to the console when it finds no
// browser, and a launcher's chatter is dropped for the same reason.
bool desktopOpen(const QUrl& url)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    struct Launcher
    {
        QString program;
        QStringList arguments;
    };
    QList<Launcher> launchers{{QStringLiteral("xdg-open"), {address}},
                              {QStringLiteral("gio"), {QStringLiteral("open"), address}},
                              {QStringLiteral("sensible-browser"), {address}}};
    const QString browser = qEnvironmentVariable("BROWSER").section(QLatin1Char(':'), 0, 0);
    if (!browser.trimmed().isEmpty())
        launchers.append({browser.trimmed(), {address}});
    for (const Launcher& l : launchers) {
        const QString path = QStandardPaths::findExecutable(l.program);
        if (path.isEmpty())
            continue;
        QProcess process;
        process.setProgram(path);
        process.setArguments(l.arguments);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        if (process.startDetached())
            return true;
    }
    return false;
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
