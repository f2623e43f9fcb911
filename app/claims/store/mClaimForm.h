#pragma once

#include "app/claims/store/ClaimStore.h"

// Moves the current claim (lngCurClaimID) between the database and the four claim tabs,
// locks the tabs of a read-only claim and asks about unsaved changes. The routines work
// on the tabs that exist; each reports its own failures in the standard error box except
// LockClaimTabs, whose errors reach the caller.
namespace mClaimForm {

// Fills the tabs from the claim's row; with no such row a new claim is made instead.
void LoadClaim();
// The claim on the tabs, as the save writes it: status and status date included.
claimstore::Claim ClaimFromTabs();
// Writes the tabs and the service lines; true when everything was written. A claim that
// failed to load, or that became read-only or vanished meanwhile, is not written.
bool SaveClaimRecord();
// Sets blnClaimReadOnly from the stored status, locks or unlocks the tabs and enables the
// Save Claim command to match.
void LockClaimTabs();
// Before the main window closes: true keeps it open.
bool ConfirmDiscardClaim();

// The claim whose load completed, 0 after a failed one; only that claim is saved.
qint32 loadedClaimId();
void setLoadedClaimId(qint32 claimId);

} // namespace mClaimForm
