#include "app/masterdata/payers/PayersInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/payers/frmManualPayers.h"

namespace payers {

void install(app::AppContext& context)
{
    app::AppContext* c = &context;
    context.masterDataWindows.showManualPayers = [c] {
        app::IMainWindow* main = app::mainWindow();
        frmManualPayers window(*c, main ? main->widget() : nullptr);
        window.showModal();
    };
}

} // namespace payers
