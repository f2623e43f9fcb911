#include "app/masterdata/memberfile/MemberFileInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/memberfile/frmExportMembersBulk.h"
#include "app/masterdata/memberfile/frmLoadMembersBulk.h"

namespace memberfile {

namespace {
// frmLoadMembersBulk and frmExportMembersBulk, modal, over the main window.
template <class Window> void showOverMain(app::AppContext& context)
{
    app::IMainWindow* main = app::mainWindow();
    Window window(context, main ? main->widget() : nullptr);
    window.showModal();
}
} // namespace

void install(app::AppContext& context)
{
    app::AppContext* c = &context;
    context.masterDataWindows.showLoadMembersBulk = [c] { showOverMain<frmLoadMembersBulk>(*c); };
    context.masterDataWindows.showExportMembersBulk = [c] {
        showOverMain<frmExportMembersBulk>(*c);
    };
}

} // namespace memberfile
