#pragma once

#include "platform/db/Recordset.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace db {
class Connection;
}

// The data side of the claims-tracking view: its query, the processed-batches view, the
// claim open, delete and resend rules, and the texts of the status windows. Every value
// goes into the statements as a bound parameter.
namespace mTracking {

// The tracking query: the processed and the pending batches' claims with HasFileReport,
// newest batch first, newest claim first within it. Fixed text.
QString TrackingQuery();
db::Recordset LoadTrackingRows(db::Connection& connection);

// Re-creates ViewClaims1 over the n newest processed batches (all when n <= 0). Runs in
// one transaction, so a failed creation leaves the previous view in place.
void RebuildProcessedView(db::Connection& connection, qint32 n);
// The same with the CREATE VIEW text given.
void ReplaceProcessedView(db::Connection& connection, const QString& definition);

// The text the grid shows for a claim status letter; "" for any other.
QString StatusText(const QString& letter);
// Shown for a claim in "W" whose batch document still waits in the outbox; never stored.
constexpr char16_t kQueuedStatus = u'Q';
// The batch-properties text of a batch status letter ("Opened" for O); "" for any other.
QString BatchStatusText(const QString& letter);
// Name and description for the status description window; nullopt for an unknown letter.
struct StatusDescription
{
    QString name;
    QString description;
};
std::optional<StatusDescription> DescribeStatus(const QString& letter, const QString& siteName);

// A claim that the clearinghouse holds or is about to answer (W, V) stays until the
// answer has arrived: deleting it would leave the answer without its claim and batch.
bool CanDeleteStatus(const QString& letter);

struct DeleteResult
{
    bool deleted = false;      // false: no such claim, or refused by its status
    bool refused = false;      // the claim's status forbids the delete
    bool batchRemoved = false; // its batch became empty and went with it
    QString batchNumber;       // of the claim's batch
};
// Deletes the claim, its lines and, when it was the last claim, its batch, in one
// transaction. The status is read from the database, not from a grid row that may be old.
DeleteResult DeleteClaim(db::Connection& connection, qint32 claimId);

// Opening a claim from the view: every claim in E becomes O, then the chosen claim E
// unless it is locked (M, P, D, W, V); one transaction. Returns the claim's BatchID, or
// nullopt when the claim no longer exists (nothing is changed then).
std::optional<qint32> OpenClaimStatuses(db::Connection& connection, qint32 claimId);

// The claim errors that the claim-error window lists, in stored order, with the fields
// Message, Name, DataElement, ErrorData, ErrorLevel and ErrorDate.
db::Recordset ClaimErrors(db::Connection& connection, qint32 claimId);

// The text of the batch properties box; MvError when the batch no longer exists.
QString BatchPropertiesText(db::Connection& connection, qint32 batchId);

// The stored file report of the batch ("" for Null); nullopt when the batch is gone.
std::optional<QString> BatchFileReport(db::Connection& connection, qint32 batchId);

// A stored date and time in the general date format of the desktop: the date alone at
// midnight. Text that is no date comes back as it is.
QString GeneralDate(const QVariant& stored);

} // namespace mTracking
