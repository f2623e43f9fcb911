#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace app {
class AppContext;
}
namespace db {
class Connection;
}

// Batches and claim creation: the open batch, batch numbers, new batches and claims, the
// resend mark and the roll-up of batch statuses from claim statuses.
namespace mBatches {

// A batch with this many claims has no room for another.
inline constexpr int kMaxClaimsPerBatch = 100;
// Counter values tried for a batch number no batch carries yet.
inline constexpr int kBatchNumberTries = 100;
// Error of the batch number generator.
inline constexpr int kErrNoBatchNumber = 9;

// ---- The database side, on any connection ---------------------------------------------

struct OpenBatch
{
    qint32 batchId = 0;
    QString batchNumber;
};
// The newest "N" batch without an interchange control number.
std::optional<OpenBatch> FindOpenBatch(db::Connection& c);
qint32 ClaimCount(db::Connection& c, qint32 batchId);
bool BatchNumberExists(db::Connection& c, const QString& batchNumber);

// Closes every "N" batch ("S", stamped `now`) and inserts the new open batch, in one
// transaction. Returns its BatchID.
qint32 InsertBatch(db::Connection& c, const QString& batchNumber, const QString& userName,
                   const QDateTime& now);

// The header values a new claim starts with.
struct NewClaim
{
    qint32 batchId = 0;
    QString batchNumber;
    QString claimNumber;
    QString payerId, billingProviderId, renderingProviderId; // combo values, "" none
    QString filingIndicator, facility;
    QString userName;
};
// Turns every "E" claim "O" and inserts the claim in "E", in one transaction. Returns its
// ClaimID. A claim always belongs to a batch: batch 0 is refused.
qint32 InsertClaim(db::Connection& c, const NewClaim& claim, const QDateTime& now);

// A free batch number from `next` (each call advances the counter), at most
// kBatchNumberTries of them; error 9 "Unable to Generate Batch Number" otherwise.
QString GenerateBatchNumber(db::Connection& c, const std::function<QString()>& next);

// A sent, printed, processed or rejected claim goes back to be sent again: "P", "D", "W",
// "V" and "X" become "S", a printed paper claim ("M") becomes "K" as it is never sent; any other
// status stays. Its batch becomes "S" in every case.
void MarkClaimForResend(db::Connection& c, qint32 claimId, const QDateTime& now);

// The six updates of the roll-up in one transaction, for batches changed after `since`
// (or never stamped). False, with everything rolled back, when any of them failed.
bool RollUpBatchStatuses(db::Connection& c, const QString& since, const QDateTime& now);

// A typed batch number as it is stored: trimmed, read as a number, its absolute value
// rounded to a whole number (halves to even) in plain decimal form; nullopt when it is
// empty or no number.
std::optional<QString> NormalizeBatchNumber(const QString& typed);

// ---- The program's routines, on the shared connection, the current claim and the tabs
// the context offers

// BatchID of the open batch, made with a generated number when there is none; also sets
// strOpenBatchNumber. Failures are shown in the error box and give 0.
qint32 GetOpenBatch(const app::AppContext& context, bool blnNewClaim);
// The open batch (made if needed) has fewer than kMaxClaimsPerBatch claims.
bool OpenBatchHasRoom(const app::AppContext& context);
// A new claim in the open batch with the header choices the claim tabs show; it becomes
// the current claim and is shown, counted as unsaved.
void CreateClaim(const app::AppContext& context);
// Closes the "N" batches, makes the new open batch current and, when asked, its first
// claim.
void CreateBatch(const app::AppContext& context, const QString& batchNumber, bool blnNewClaim);
QString GenerateBatchNumber(const app::AppContext& context);
void MarkClaimForResend(const app::AppContext& context, qint32 claimId);
// Once per start; failures are silent and retried at the next start.
void RollUpBatchStatuses(const app::AppContext& context);

// Asked before a command drops the claim on the tabs: true to go on. Unsaved changes
// get the usual question; Yes saves through the main window first.
bool ConfirmLeaveUnsavedClaim(const app::AppContext& context);

// Before the user leaves a claim that New Claim made and that was never saved: left as it
// came (nothing typed, no line) it is removed without a question; otherwise the user is
// asked to save it (Yes saves, No removes it, Cancel stays). True to go on. Any other
// claim goes on untouched.
bool LeaveNewClaim(const app::AppContext& context);
// The claim on the tabs is the one New Claim made, unsaved, with nothing typed into it.
bool NewClaimUntouched(const app::AppContext& context);
// Removes the new, never saved claim on the tabs, when there is one (No to a question).
void DiscardNewClaim(const app::AppContext& context);

// The clock of these routines; tests set it. An invalid value restores the real one.
void setNow(const QDateTime& now);
QDateTime now();

} // namespace mBatches
