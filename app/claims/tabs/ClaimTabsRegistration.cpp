#include "app/claims/tabs/ClaimTabsInstall.h"

#include "app/AppContext.h"
#include "app/IMasterData.h"
#include "app/claims/tabs/ClaimTabSet.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"

#include <memory>

namespace claimtabs {

namespace {

// What the pickers read from the tabs when they open; a tab that does not exist gives
// no plan, no payer and no insured.
app::ClaimPickerContext pickerContext(const ClaimTabSet& tabs)
{
    app::ClaimPickerContext ctx;
    ctx.primaryPayerId = ctx.insuredMemberId = QStringLiteral("0");
    ctx.secondaryPayerId = ctx.tertiaryPayerId = QStringLiteral("0");
    if (const frmTabClaimInfo* info = tabs.claimInfo)
        info->fillPickerContext(ctx);
    if (const frmTabOtherPlans* plans = tabs.otherPlans)
        plans->fillPickerContext(ctx);
    if (const frmTabOtherInfo* other = tabs.otherInfo)
        other->fillPickerContext(ctx);
    return ctx;
}

// Runs `step` on each tab that exists, in the tab control's order.
template <class Step> void eachTab(const ClaimTabSet& tabs, Step step)
{
    for (ClaimTabPage* page : {static_cast<ClaimTabPage*>(tabs.claimInfo.data()),
                               static_cast<ClaimTabPage*>(tabs.otherInfo.data()),
                               static_cast<ClaimTabPage*>(tabs.otherPlans.data())})
        if (page)
            step(*page);
}

} // namespace

void install(app::AppContext& context)
{
    // The tabs the factories make; every slot below reaches them through this.
    const auto tabs = std::make_shared<ClaimTabSet>(context);

    app::ClaimForm& views = context.claimForm;
    views.claimInfoTab = [tabs](QWidget* parent) { return new frmTabClaimInfo(*tabs, parent); };
    views.otherInfoTab = [tabs](QWidget* parent) { return new frmTabOtherInfo(*tabs, parent); };
    views.otherPlansTab = [tabs](QWidget* parent) { return new frmTabOtherPlans(*tabs, parent); };
    views.loadLookupData = [tabs] { mLoadData::LoadLookupData(*tabs); };

    app::ClaimTabs& offered = context.claimTabs;
    offered.show = [tabs](const claimstore::Claim& claim) {
        eachTab(*tabs, [&](ClaimTabPage& page) { page.show(claim); });
    };
    offered.collect = [tabs](claimstore::Claim& claim) {
        eachTab(*tabs, [&](ClaimTabPage& page) { page.collect(claim); });
    };
    offered.showChecked = [tabs](const claimstore::Claim& claim) {
        eachTab(*tabs, [&](ClaimTabPage& page) { page.showChecked(claim); });
    };
    offered.lock = [tabs](bool readOnly) {
        eachTab(*tabs, [&](ClaimTabPage& page) { page.lock(readOnly); });
    };
    offered.fieldControl = [tabs](const QString& field) {
        QWidget* control = nullptr;
        eachTab(*tabs, [&](ClaimTabPage& page) {
            if (!control)
                control = page.fieldControl(field);
        });
        return control;
    };
    offered.showHeader = [tabs](const claimstore::Claim& claim) {
        if (frmTabClaimInfo* info = tabs->claimInfo)
            info->showHeader(claim);
    };
    offered.showBatchNumber = [tabs](const QString& batchNumber) {
        if (frmTabClaimInfo* info = tabs->claimInfo)
            info->showBatchNumber(batchNumber);
    };
    offered.loadProviderCombos = [tabs] { mLoadData::LoadProviderCombos(*tabs); };
    offered.payerIdOfPlan = [](const QString& plan) { return mLoadData::PayerIdOfPlan(plan); };

    app::ClaimTabHooks& claim = context.masterData.claim;
    claim.context = [tabs] { return pickerContext(*tabs); };
    claim.loadClaimInsured = [tabs](qint32 memberId, qint32 payerId) {
        mLoadData::LoadClaimInsured(*tabs, memberId, payerId);
    };
    claim.loadClaimPatient = [tabs](qint32 memberId, qint32 payerId) {
        mLoadData::LoadClaimPatient(*tabs, memberId, payerId);
    };
    claim.loadSecondaryInsured = [tabs](qint32 memberId, qint32 payerId) {
        mLoadData::LoadSecondaryInsured(*tabs, memberId, payerId);
    };
    claim.loadTertiaryInsured = [tabs](qint32 memberId, qint32 payerId) {
        mLoadData::LoadTertiaryInsured(*tabs, memberId, payerId);
    };
    claim.loadClaimReferrer = [tabs](qint32 providerId) {
        mLoadData::LoadClaimReferrer(*tabs, providerId);
    };
}

} // namespace claimtabs
