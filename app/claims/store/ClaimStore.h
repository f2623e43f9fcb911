#pragma once

#include "app/claims/store/Claim.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace db {
class Connection;
class Recordset;
} // namespace db

// The database side of a claim: reading its row, and the save that writes the claim, its
// lines, the learned rates and the batch stamp in one transaction.
namespace claimstore {

// The stored claim with its lines; nullopt when there is none.
std::optional<Claim> readClaim(db::Connection& c, qint32 claimId);
// The stored status; nullopt when the claim does not exist.
std::optional<QString> claimStatus(db::Connection& c, qint32 claimId);

// What the save runs inside its transaction besides the claim and its lines.
struct SaveSteps
{
    // The fee schedule learns from the written lines; false when it did not (it reports
    // and undoes that itself), which does not stop the save.
    std::function<bool(db::Connection&)> learnRates;
};

enum class SaveOutcome {
    Saved,
    ReadOnly, // the stored claim became read-only meanwhile: nothing written
    Missing,  // the claim row is gone: nothing written
};

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::Saved;
    bool ratesLearned = false;
};

// Writes the claim's lines (when it carries them), then its row (the columns of
// savedClaimColumns(), its status date `now`), then lets the schedule learn, then stamps
// the claim's batch, all or nothing. Any failure rolls everything back and reaches the
// caller as MvError.
SaveResult saveClaimRecord(db::Connection& c, const Claim& claim, const SaveSteps& steps,
                           const QDateTime& now);

// Removes a claim that was never saved: its row and any lines, only while it is still in
// "E". False when it was not removed (saved, sent or gone meanwhile).
bool removeUnsavedNewClaim(db::Connection& c, qint32 claimId);

} // namespace claimstore
