#pragma once

#include "app/claims/store/mFieldValidators.h"

#include <QString>

class ucValuedCombo;
namespace app {
class AppContext;
}
namespace db {
class Connection;
}

// The checks and code lists of the member windows. The field checks are the ones every
// data-entry screen shares (mFormValidation).
namespace members {

using mFormValidation::isAllDigits;
using mFormValidation::kDate;
using mFormValidation::kNumber;
using mFormValidation::kText;

// Empties the combo, adds the placeholder with value "", then "Code, Description" per row
// of Codes_<suffix> by priority, and chooses the placeholder. Database errors go on.
void FillCodeCombo(app::AppContext& context, ucValuedCombo* combo, const QString& placeholder,
                   const QString& suffix);

// A state code of Codes_States.
bool isKnownState(db::Connection& c, const QString& code);

} // namespace members
