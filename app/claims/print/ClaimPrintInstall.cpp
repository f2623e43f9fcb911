#include "app/MainViews.h"
#include "app/claims/print/mPrintClaim.h"

namespace {

const bool installed = [] {
    app::mainViews().printClaim = [](qint32 claimId) { mPrintClaim::PrintClaim(claimId); };
    return true;
}();

} // namespace

// The program's link keeps this object by this name, so the print routine is installed.
extern "C" bool molvara_install_claims_print()
{
    return installed;
}
