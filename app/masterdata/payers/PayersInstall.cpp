#include "app/masterdata/payers/PayersInstall.h"

#include "app/IMainWindow.h"
#include "app/MainViews.h"
#include "app/masterdata/payers/frmManualPayers.h"

namespace payers {

void ShowManualPayers()
{
    app::IMainWindow* main = app::mainWindow();
    frmManualPayers window(main ? main->widget() : nullptr);
    window.showModal();
}

} // namespace payers

void installPayers()
{
    app::mainViews().showManualPayers = &payers::ShowManualPayers;
}

// The program names nothing of this library, so its link keeps this object by name (see
// CMakeLists.txt) and the initializer installs the window as installPayers() does.
extern "C" {
int molvara_masterdata_payers_installed = [] {
    installPayers();
    return 1;
}();
}
