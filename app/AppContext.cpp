#include "app/AppContext.h"

#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/shell/MessageBoxService.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

namespace app {

AppContext::AppContext() = default;

AppContext::~AppContext() = default;

msgbox::Service& AppContext::messages() const
{
    return msgbox::service();
}

db::Connection& openSharedConnection(const AppContext& context, int errorNumber,
                                     const QString& source)
{
    if (!context.connection || !context.connection->isOpen())
        throw MvError(errorNumber, source, QStringLiteral("The database connection is not open."));
    return *context.connection;
}

} // namespace app
