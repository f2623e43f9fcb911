#pragma once

namespace db {
class Connection;
}

namespace rates {

// Throws the whole fee schedule away and derives a new one from the service lines of the
// stored claims: for each plan, procedure code and set of modifiers on a line with a
// positive quantity, the highest unit price (charges / quantity, exact to the
// ten-thousandth, halves away from zero) among the lines of the newest claim (highest
// ClaimID) that used it. The rate is for the plan's payer and that plan, open from
// 1900-01-01 to 2039-12-31. Codes and modifiers are compared trimmed and upper case.
// One transaction: MvError with the old rates untouched when anything fails.
// Returns the number of rates written.
int BuildRatesFromUsage(db::Connection& conn);

} // namespace rates
