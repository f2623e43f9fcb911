#include "app/masterdata/payers/PayersInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/payers/frmManualPayers.h"

namespace payers {

void ShowManualPayers()
{
    app::IMainWindow* main = app::mainWindow();
    frmManualPayers window(main ? main->widget() : nullptr);
    window.showModal();
}

} // namespace payers

namespace payers {

void install(app::AppContext& context)
{
    context.masterDataWindows.showManualPayers = &payers::ShowManualPayers;
}

} // namespace payers
