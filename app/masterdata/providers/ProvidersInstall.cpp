#include "app/masterdata/providers/ProvidersInstall.h"

#include "app/AppContext.h"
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

namespace providers {

void install(app::AppContext& /*context*/)
{
    installProviders();
}

} // namespace providers
