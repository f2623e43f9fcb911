#include "app/masterdata/providers/ProvidersInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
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

void ShowProvidersList(app::AppContext& context)
{
    frmProvidersList list(context, owner());
    list.showModal();
}

void EditReferringProvider(qint32 providerId)
{
    frmAdminRefProv editor(owner());
    editor.ProviderID = providerId;
    editor.showModal();
}

} // namespace providers

namespace providers {

void install(app::AppContext& context)
{
    context.masterDataWindows.showProvidersList = [&context] {
        providers::ShowProvidersList(context);
    };
    context.masterData.editReferringProvider = &providers::EditReferringProvider;
}

} // namespace providers
