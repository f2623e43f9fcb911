#include "app/masterdata/members/ContextServices.h"

#include "app/AppContext.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

namespace members {

db::Connection& openConnection(app::AppContext& context)
{
    if (!context.connection || !context.connection->isOpen())
        throw MvError(kObjectErrorBase + 1, QStringLiteral("Members"),
                      QStringLiteral("The database connection is not open."));
    return *context.connection;
}

int messageBox(app::AppContext& context, const QString& text, int style, const QString& title,
               QWidget* parent)
{
    return context.messages().show(parent, text, style, title.isNull() ? boxTitle() : title);
}

void warn(app::AppContext& context, const QString& text, QWidget* parent)
{
    messageBox(context, text, msgbox::vbExclamation, QString(), parent);
}

} // namespace members
