#pragma once

#include <QString>
#include <QUrl>

class QLabel;
class QTextBrowser;

namespace app {
class AppContext;
}

namespace mWeb {

// The info bar of the main window: the user's page from the clearinghouse's site in the
// browser over the header picture. Loading is in the background; the page replaces the
// picture once it has arrived and gives the place back when it cannot be loaded.
// Failures are silent.
void ShowInfoBar(const app::AppContext& context);

// The same for a given header band (the main window's, or a test's).
void ShowInfoBar(QTextBrowser* wbMain, QLabel* picTop, const QUrl& url);

// What the band does when a page arrived or failed.
void wbMain_DocumentComplete(QTextBrowser* wbMain, QLabel* picTop, const QUrl& url,
                             const QString& html);
void wbMain_NavigateError(QTextBrowser* wbMain, QLabel* picTop, const QUrl& url);

} // namespace mWeb
