/*
 * Hooks the provider windows into the application context as callbacks, each of which builds its
 * dialog on the stack and shows it.
 */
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

void EditReferringProvider(app::AppContext& context, qint32 providerId)
{
    frmAdminRefProv editor(context, owner());
    // Must be set before showModal(), which loads by it; 0 opens an empty editor.
    editor.ProviderID = providerId;
    editor.showModal();
}

void install(app::AppContext& context)
{
    // Both callbacks keep this pointer, so the context must outlive them.
    app::AppContext* c = &context;
    context.masterDataWindows.showProvidersList = [c] { ShowProvidersList(*c); };
    context.masterData.editReferringProvider = [c](qint32 id) { EditReferringProvider(*c, id); };
}

} // namespace providers
