#include "app/AppContext.h"

#include "app/IMasterData.h"
#include "app/MainViews.h"
#include "app/claims/CurrentClaim.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"

namespace app {

AppContext::AppContext()
    : connection(oConnection), claim(currentClaim()), views(mainViews()),
      masterData(app::masterData())
{
}

msgbox::Service& AppContext::messages() const
{
    return msgbox::service();
}

int AppContext::runModal(QDialog& dialog) const
{
    return modalRunner ? modalRunner(dialog) : dialog.exec();
}

} // namespace app
