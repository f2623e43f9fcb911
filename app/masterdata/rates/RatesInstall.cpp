#include "app/masterdata/rates/RatesInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/rates/frmAdminRates.h"

namespace rates {

void install(app::AppContext& context)
{
    app::AppContext* c = &context;
    context.masterDataWindows.showAdminRates = [c] {
        app::IMainWindow* main = app::mainWindow();
        frmAdminRates window(*c, main ? main->widget() : nullptr);
        window.showModal();
    };
}

} // namespace rates
