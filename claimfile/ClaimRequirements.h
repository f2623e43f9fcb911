#pragma once

namespace db {
class Connection;
}

// What the dental claim guide requires of the saved claims of a batch and the writer
// cannot invent: codes from the guide's lists, the data of the patient, the submitter
// contact, valid provider NPIs, the facility identifier, the other plans' insureds and a
// claim total that balances with the lines. The build runs it before it draws an
// interchange control number.
//
// Raises MvError (kErrClaimContent, source "BuildBatchInterchange") that names every claim
// to mend and what to mend in it.
void checkBatchRequirements(db::Connection& connection, int batchID);
