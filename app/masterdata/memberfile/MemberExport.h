#pragma once

#include "app/masterdata/fixedwidth/FixedWidthImport.h"

#include <QString>

namespace db {
class Connection;
}

namespace memberfile {

// Writes one record for every member number of the payer (0: of every payer present in
// Entities), active members or not, in the order the database gives them, and returns
// the number written. The insured's number and group are the insured's at the record's
// own payer, else at the member's SubsIDPayerID. The file is written beside its final
// name and renamed once complete, so a failure never leaves a partial file; MvError then.
// `progress` hears each record before it is written (its answer is not asked).
qint32 ExportBulkMembersFile(db::Connection& conn, const QString& path, qint32 payerKey,
                             fixedwidth::ImportProgress* progress = nullptr);

} // namespace memberfile
