#include "app/masterdata/members/MembersInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/masterdata/members/PickerParts.h"
#include "app/masterdata/members/frmAdminMembers.h"
#include "app/masterdata/members/frmCodeLookUp.h"
#include "app/masterdata/members/frmMembers.h"
#include "app/masterdata/members/frmProviders.h"

namespace members {

void MembersLookUp(app::AppContext& context, qint32 memberType, const QString& memberNo)
{
    if (memberType == 5) {
        app::IMainWindow* main = app::mainWindow();
        frmMembers picker(context, main ? main->widget() : nullptr);
        picker.MemberType = memberType;
        picker.MemberNo = memberNo;
        picker.showModal();
        return;
    }
    frmMembers& picker = frmMembers::shared(context);
    picker.MemberType = memberType;
    picker.MemberNo = memberNo;
    picker.showModal();
}

void ReferringProvidersLookUp(app::AppContext& context, const QString& providerId)
{
    frmProviders& picker = frmProviders::shared(context);
    picker.ProviderID = providerId;
    picker.showModal();
}

void destroySharedWindows()
{
    frmMembers::destroyShared();
    frmProviders::destroyShared();
    frmAdminMembers::destroyShared();
}

void install(app::AppContext& context)
{
    app::AppContext* c = &context;
    app::Pickers& pickers = context.pickers;
    pickers.pickState = [c](const QString& code) { return StatesLookUp(*c, code); };
    pickers.showMembers = [c](qint32 type, const QString& no) { MembersLookUp(*c, type, no); };
    pickers.showReferringProviders = [c] { ReferringProvidersLookUp(*c, QStringLiteral("@")); };
    pickers.pickReferringProvider = [c](const QString& id) { ReferringProvidersLookUp(*c, id); };

    app::MasterDataHooks& hooks = context.masterData;
    hooks.membersLookUp = pickers.showMembers;
    hooks.referringProvidersLookUp = pickers.pickReferringProvider;
    hooks.statesLookUp = pickers.pickState;
    hooks.procCodesLookUp = [c](const QString& code, const QString& type) {
        return ProcCodesLookUp(*c, code, type);
    };
    hooks.referringProviderSaved = &frmProviders::writeSharedFilters;
}

} // namespace members
