#include "app/AppContext.h"

#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

namespace app {

AppContext::AppContext() : connection(oConnection), claim(currentClaim()) {}

msgbox::Service& AppContext::messages() const
{
    return msgbox::service();
}

db::Connection& openSharedConnection(int errorNumber, const QString& source)
{
    if (!oConnection || !oConnection->isOpen())
        throw MvError(errorNumber, source, QStringLiteral("The database connection is not open."));
    return *oConnection;
}

} // namespace app
