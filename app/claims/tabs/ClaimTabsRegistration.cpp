// Hands the claim tabs and their look-up loading to the main window at start-up.
#include "app/MainViews.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/claims/tabs/mLoadData.h"

namespace {

struct Registration
{
    Registration()
    {
        auto& views = app::mainViews();
        views.claimInfoTab = [](QWidget* parent) { return new frmTabClaimInfo(parent); };
        views.otherInfoTab = [](QWidget* parent) { return new frmTabOtherInfo(parent); };
        views.otherPlansTab = [](QWidget* parent) { return new frmTabOtherPlans(parent); };
        views.loadLookupData = [] { mLoadData::LoadLookupData(); };
    }
};

const Registration registration;

} // namespace

// Named on the link line of every user of the library, so the linker keeps this file
// and its registration.
extern "C" void mv_claims_tabs_register() {}
