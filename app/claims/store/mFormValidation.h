#pragma once

#include "app/claims/store/mFieldValidators.h"

namespace app {
class AppContext;
}

// The whole-claim check before a save.
namespace mFormValidation {

// Checks the claim on the context's tabs (checkClaim): on a problem warns in the program's words,
// brings the control of the field that failed forward and returns false. The trimmed
// texts and the emptied facility and orthodontics boxes go back to the tabs. Database
// failures reach the caller.
bool ValidateClaim(const app::AppContext& context);

} // namespace mFormValidation
