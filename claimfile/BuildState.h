#pragma once

#include "platform/db/Recordset.h"

#include <QString>

namespace db {
class Connection;
}

// What one build of a batch document shares between its loops; valid during that build.
struct BuildState
{
    db::Connection* oBatchConnection = nullptr;
    // The claims of the batch; the current row is the claim being written.
    db::Recordset oClaimRows;
    // The service lines of that claim; the current row is the line being written.
    db::Recordset oLineRows;
    int lngCurrentClaimID = 0;
    // 0 while claim-level segments are written.
    int lngCurrentLine = 0;
    QString strPayerName;
    QString strPayerETIN;
};
