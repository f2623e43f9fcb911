#include "app/masterdata/rates/RatesInstall.h"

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

// The program names nothing of this library, so its link keeps this object by name (see
// CMakeLists.txt) and the initializer installs the window as installRates() does.
extern "C" {
int molvara_masterdata_rates_installed = [] {
    installRates();
    return 1;
}();
}
