#include "app/masterdata/members/MembersInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/masterdata/members/frmAdminMembers.h"
#include "app/masterdata/members/frmCodeLookUp.h"
#include "app/masterdata/members/frmMembers.h"
#include "app/masterdata/members/frmProviders.h"

namespace members {

void MembersLookUp(qint32 memberType, const QString& memberNo)
{
    if (memberType == 5) {
        app::IMainWindow* main = app::mainWindow();
        frmMembers picker(main ? main->widget() : nullptr);
        picker.MemberType = memberType;
        picker.MemberNo = memberNo;
        picker.showModal();
        return;
    }
    frmMembers& picker = frmMembers::shared();
    picker.MemberType = memberType;
    picker.MemberNo = memberNo;
    picker.showModal();
}

void ReferringProvidersLookUp(const QString& providerId)
{
    frmProviders& picker = frmProviders::shared();
    picker.ProviderID = providerId;
    picker.showModal();
}

void destroySharedWindows()
{
    frmMembers::destroyShared();
    frmProviders::destroyShared();
    frmAdminMembers::destroyShared();
}

} // namespace members

namespace members {

void install(app::AppContext& context)
{
    context.pickers.pickState = [](const QString& code) { return members::StatesLookUp(code); };
    context.pickers.showMembers = &members::MembersLookUp;
    context.pickers.showReferringProviders = [] {
        members::ReferringProvidersLookUp(QStringLiteral("@"));
    };
    context.pickers.pickReferringProvider = &members::ReferringProvidersLookUp;

    app::MasterDataHooks& hooks = context.masterData;
    hooks.membersLookUp = &members::MembersLookUp;
    hooks.referringProvidersLookUp = &members::ReferringProvidersLookUp;
    hooks.statesLookUp = [](const QString& code) { return members::StatesLookUp(code); };
    hooks.procCodesLookUp = [](const QString& code, const QString& type) {
        return members::ProcCodesLookUp(code, type);
    };
    hooks.referringProviderSaved = &frmProviders::writeSharedFilters;
}

} // namespace members
