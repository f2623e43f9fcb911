#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace db {
class Connection;
}

namespace print {

// The texts of one claim as the form shows them, by the names the layout files use
// (layouts/README.md lists them): dates as MM/DD/CCYY, amounts with two decimals, names
// as "Last, First Middle", flags as "1" or "0".
struct ClaimFormData
{
    QHash<QString, QString> values;
    // One entry per service line, in line order.
    std::vector<QHash<QString, QString>> lines;
};

// Reads the claim, its lines, payers, members and providers. A claim that does not
// exist is an error; a missing member, payer or provider row leaves its texts empty.
ClaimFormData readClaimFormData(db::Connection& connection, qint32 claimId);

} // namespace print
