#pragma once

#include "platform/db/Recordset.h"

#include <QHash>
#include <QString>

#include <utility>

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
    // The service lines of every claim of the batch, read once, and where each claim's run
    // of them starts and how long it is.
    db::Recordset oBatchLineRows;
    QHash<qint64, std::pair<int, int>> lineRuns;
    int lngCurrentClaimID = 0;
    // 0 while claim-level segments are written.
    int lngCurrentLine = 0;
    QString strPayerName;
    QString strPayerETIN;
};
