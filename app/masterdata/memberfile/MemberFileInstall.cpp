#include "app/masterdata/memberfile/MemberFileInstall.h"

#include "app/IMainWindow.h"
#include "app/MainViews.h"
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

void installMemberFile()
{
    app::mainViews().showLoadMembersBulk = &memberfile::ShowLoadMembersBulk;
    app::mainViews().showExportMembersBulk = &memberfile::ShowExportMembersBulk;
}

// The program names nothing of this library, so its link keeps this object by name (see
// CMakeLists.txt) and the initializer installs the windows as installMemberFile() does.
extern "C" {
int molvara_masterdata_memberfile_installed = [] {
    installMemberFile();
    return 1;
}();
}
