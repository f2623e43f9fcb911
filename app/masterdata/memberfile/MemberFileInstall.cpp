#include "app/masterdata/memberfile/MemberFileInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/memberfile/frmExportMembersBulk.h"
#include "app/masterdata/memberfile/frmLoadMembersBulk.h"

namespace memberfile {

void ShowLoadMembersBulk()
{
    app::IMainWindow* main = app::mainWindow();
    frmLoadMembersBulk window(main ? main->widget() : nullptr);
    window.showModal();
}

void ShowExportMembersBulk()
{
    app::IMainWindow* main = app::mainWindow();
    frmExportMembersBulk window(main ? main->widget() : nullptr);
    window.showModal();
}

} // namespace memberfile

namespace memberfile {

void install(app::AppContext& context)
{
    context.masterDataWindows.showLoadMembersBulk = &memberfile::ShowLoadMembersBulk;
    context.masterDataWindows.showExportMembersBulk = &memberfile::ShowExportMembersBulk;
}

} // namespace memberfile
