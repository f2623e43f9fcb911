#include "app/shell/web/InternetConnection.h"

#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/net/Connectivity.h"

namespace mWeb {

bool EnsureInternetConnection(QWidget*)
{
    const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
    if (net::isConnected())
        return true;
    if (settings->LAN())
        throw MvError(kObjectErrorBase, QStringLiteral("InternetConnect"),
                      QStringLiteral("No LAN Internet connection found"));
    if (net::dialDefaultConnection())
        return true;
    throw MvError(kObjectErrorBase, QStringLiteral("InternetConnect"),
                  QStringLiteral("Dial-Up connection couldn't be entablished"));
}

} // namespace mWeb
