#include "app/claims/print/ClaimPrintInstall.h"

#include "app/AppContext.h"
#include "app/MainViews.h"
#include "app/claims/print/mPrintClaim.h"

namespace claimprint {

void install(app::AppContext& context)
{
    context.views.printClaim = [](qint32 claimId) { mPrintClaim::PrintClaim(claimId); };
}

} // namespace claimprint
