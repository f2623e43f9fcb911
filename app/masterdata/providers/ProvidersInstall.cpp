#include "app/masterdata/providers/ProvidersInstall.h"

#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/MainViews.h"
#include "app/masterdata/providers/frmAdminRefProv.h"
#include "app/masterdata/providers/frmProvidersList.h"

namespace providers {

namespace {
QWidget* owner()
{
    app::IMainWindow* main = app::mainWindow();
    return main ? main->widget() : nullptr;
}
} // namespace

void ShowProvidersList()
{
    frmProvidersList list(owner());
    list.showModal();
}

void EditReferringProvider(qint32 providerId)
{
    frmAdminRefProv editor(owner());
    editor.ProviderID = providerId;
    editor.showModal();
}

} // namespace providers

void installProviders()
{
    app::mainViews().showProvidersList = &providers::ShowProvidersList;
    app::masterData().editReferringProvider = &providers::EditReferringProvider;
}

// The program names nothing of this library, so its link keeps this object by name (see
// CMakeLists.txt) and the initializer installs the windows as installProviders() does.
extern "C" {
int molvara_masterdata_providers_installed = [] {
    installProviders();
    return 1;
}();
}
