#pragma once

#include <QString>

class QWidget;
namespace app {
class AppContext;
}

namespace mWeb {

inline const QString kAccessTokenPage = QStringLiteral("/QlvHIPAAEng/CreateAccessToken.asp");

// Signs the user in on the clearinghouse's site with a one-time access token and opens
// `page` ("homep.asp", "RequestNewPayer.asp") in the browser. A refused account password
// leads to the context's password confirmation and, once confirmed, to a new token
// request. `form` shows the wait cursor. Shows its own errors; raises nothing.
void LogonToWebSite(app::AppContext& context, const QString& page, QWidget* form);

// The site's home page, signed in; errors are ignored.
void GotoWebSite(app::AppContext& context);

} // namespace mWeb
