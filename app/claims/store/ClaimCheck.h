#pragma once

#include "app/claims/store/Claim.h"

#include <QString>

#include <optional>

namespace db {
class Connection;
}

namespace claimstore {

// The claim tabs in the order of the main window's tab control.
enum ClaimTab : int {
    kTabClaimInfo = 0,
    kTabClaimDetail = 1,
    kTabOtherInfo = 2,
    kTabOtherPlans = 3
};

// Why a claim may not be saved: the warning in the program's words and the field that
// failed, named by the control that shows it, with the tab it is on.
struct ClaimProblem
{
    QString message;
    QString field;
    int tab = kTabClaimInfo;
    bool selectText = false; // the field's whole text is selected for retyping
};

// Checks the claim tab by tab and stops at the first problem. Trims the texts it checks
// and empties the facility and orthodontics values that do not apply, in `claim`.
// Database failures reach the caller.
std::optional<ClaimProblem> checkClaim(db::Connection& c, Claim& claim);

} // namespace claimstore
