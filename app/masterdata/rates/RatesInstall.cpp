#include "app/masterdata/rates/RatesInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/MainViews.h"
#include "app/masterdata/rates/frmAdminRates.h"

namespace rates {

void ShowAdminRates()
{
    app::IMainWindow* main = app::mainWindow();
    frmAdminRates window(main ? main->widget() : nullptr);
    window.showModal();
}

} // namespace rates

void installRates()
{
    app::mainViews().showAdminRates = &rates::ShowAdminRates;
}

namespace rates {

void install(app::AppContext& /*context*/)
{
    installRates();
}

} // namespace rates
