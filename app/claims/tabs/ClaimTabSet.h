#pragma once

#include <QPointer>

namespace app {
class AppContext;
}
class frmTabClaimInfo;
class frmTabOtherInfo;
class frmTabOtherPlans;

namespace claimtabs {

// The claim tabs the part's factories made, which its loaders and the slots it offers the
// other parts work on. A tab enters it when it is created and leaves when it is destroyed;
// a null entry means that tab does not exist now. The context outlives every tab.
struct ClaimTabSet
{
    explicit ClaimTabSet(app::AppContext& context) : context(context) {}
    ClaimTabSet(const ClaimTabSet&) = delete;
    ClaimTabSet& operator=(const ClaimTabSet&) = delete;

    app::AppContext& context;
    QPointer<frmTabClaimInfo> claimInfo;
    QPointer<frmTabOtherInfo> otherInfo;
    QPointer<frmTabOtherPlans> otherPlans;
};

} // namespace claimtabs
