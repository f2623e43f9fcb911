#include "app/claims/print/ClaimPrintInstall.h"

#include "app/AppContext.h"
#include "app/claims/print/mPrintClaim.h"

namespace claimprint {

void install(app::AppContext& context)
{
    context.batches.printClaim = [&context](qint32 claimId) {
        mPrintClaim::PrintClaim(context, claimId);
    };
}

} // namespace claimprint
