#pragma once

#include "app/claims/store/ClaimStore.h"

namespace app {
class AppContext;
}

// Moves the current claim (lngCurClaimID) between the database and the four claim tabs,
// locks the tabs of a read-only claim and asks about unsaved changes. The routines reach
// the tabs through the context's claim tabs and service lines and work on those that
// exist; each reports its own failures in the standard error box except LockClaimTabs,
// whose errors reach the caller.
namespace mClaimForm {

// Fills the tabs from the claim's row; with no such row a new claim is made instead.
void LoadClaim(const app::AppContext& context);
// The claim on the tabs, as the save writes it: status and status date included.
claimstore::Claim ClaimFromTabs(const app::AppContext& context);
// Writes the tabs and the service lines; true when everything was written. A claim that
// failed to load, or that became read-only or vanished meanwhile, is not written.
bool SaveClaimRecord(const app::AppContext& context);
// Sets blnClaimReadOnly from the stored status, locks or unlocks the tabs and enables the
// Save Claim command to match.
void LockClaimTabs(const app::AppContext& context);
// Before the main window closes: true keeps it open.
bool ConfirmDiscardClaim(const app::AppContext& context);

// The claim whose load completed, 0 after a failed one; only that claim is saved.
qint32 loadedClaimId();
void setLoadedClaimId(qint32 claimId);

} // namespace mClaimForm
