#include "app/masterdata/payers/PayersInstall.h"

#include "app/AppContext.h"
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

namespace payers {

void install(app::AppContext& /*context*/)
{
    installPayers();
}

} // namespace payers
