#include "app/masterdata/rates/RatesInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/rates/frmAdminRates.h"

namespace rates {

void ShowAdminRates()
{
    app::IMainWindow* main = app::mainWindow();
    frmAdminRates window(main ? main->widget() : nullptr);
    window.showModal();
}

} // namespace rates

namespace rates {

void install(app::AppContext& context)
{
    context.masterDataWindows.showAdminRates = &rates::ShowAdminRates;
}

} // namespace rates
