#include "app/claims/tabs/ClaimTabsInstall.h"

#include "app/AppContext.h"
#include "app/Forms.h"
#include "app/IMasterData.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"

namespace {

// What the pickers read from the tabs when they open; a tab that does not exist gives
// no plan, no payer and no insured.
app::ClaimPickerContext pickerContext()
{
    app::ClaimPickerContext ctx;
    ctx.primaryPayerId = ctx.insuredMemberId = QStringLiteral("0");
    ctx.secondaryPayerId = ctx.tertiaryPayerId = QStringLiteral("0");
    const app::Forms& forms = app::forms();
    if (const frmTabClaimInfo* info = forms.claimInfo)
        info->fillPickerContext(ctx);
    if (const frmTabOtherPlans* plans = forms.otherPlans)
        plans->fillPickerContext(ctx);
    if (const frmTabOtherInfo* other = forms.otherInfo)
        other->fillPickerContext(ctx);
    return ctx;
}

} // namespace

namespace claimtabs {

void install(app::AppContext& context)
{
    app::ClaimForm& views = context.claimForm;
    views.claimInfoTab = [&context](QWidget* parent) {
        return new frmTabClaimInfo(context, parent);
    };
    views.otherInfoTab = [&context](QWidget* parent) {
        return new frmTabOtherInfo(context, parent);
    };
    views.otherPlansTab = [](QWidget* parent) { return new frmTabOtherPlans(parent); };
    views.loadLookupData = [] { mLoadData::LoadLookupData(); };

    app::ClaimTabHooks& claim = context.masterData.claim;
    claim.context = &pickerContext;
    claim.loadClaimInsured = &mLoadData::LoadClaimInsured;
    claim.loadClaimPatient = &mLoadData::LoadClaimPatient;
    claim.loadSecondaryInsured = &mLoadData::LoadSecondaryInsured;
    claim.loadTertiaryInsured = &mLoadData::LoadTertiaryInsured;
    claim.loadClaimReferrer = &mLoadData::LoadClaimReferrer;
}

} // namespace claimtabs
