#pragma once

#include "app/claims/store/mFieldValidators.h"

// The whole-claim check before a save.
namespace mFormValidation {

// Checks the claim on the tabs tab by tab and stops at the first problem: warns in the
// program's words, brings the offending control forward and returns false. Clears the
// facility, orthodontics boxes that do not apply. Database failures reach the caller.
bool ValidateClaim();

} // namespace mFormValidation
