#include "app/claims/store/ClaimStore.h"

#include "app/claims/CurrentClaim.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

namespace claimstore {

std::optional<Claim> readClaim(db::Connection& c, qint32 claimId)
{
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT * FROM Claims WHERE ClaimID = ?"), {claimId});
    if (rs.isEmpty())
        return std::nullopt;
    Claim claim = claimFromRow(rs);
    claim.lines = readServiceLines(c, claimId);
    return claim;
}

std::optional<QString> claimStatus(db::Connection& c, qint32 claimId)
{
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT Status FROM Claims WHERE ClaimID = ?"), {claimId});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.text(QStringLiteral("Status"));
}

SaveResult saveClaimRecord(db::Connection& c, const Claim& claim, const SaveSteps& steps,
                           const QDateTime& now)
{
    const qint32 claimId = claim.claimId;
    Claim stamped = claim;
    stamped.statusDate = now;
    QString assignments;
    QVariantList params;
    for (const auto& [column, value] : savedFields(stamped)) {
        if (!assignments.isEmpty())
            assignments += QStringLiteral(", ");
        assignments += column + QStringLiteral(" = ?");
        params << value;
    }

    SaveResult result;
    db::Transaction t(c);
    // Checked again here: the claim may have been queued or printed since it was shown.
    const auto status = claimStatus(c, claimId);
    if (!status) {
        result.outcome = SaveOutcome::Missing;
        return result;
    }
    if (app::claimstatus::isReadOnly(*status)) {
        result.outcome = SaveOutcome::ReadOnly;
        return result;
    }
    if (claim.lines)
        writeServiceLines(c, claimId, *claim.lines);
    params << claimId;
    c.execute(QStringLiteral("UPDATE Claims SET ") + assignments +
                  QStringLiteral(" WHERE ClaimID = ?"),
              params);
    if (steps.learnRates)
        result.ratesLearned = steps.learnRates(c);
    c.execute(QStringLiteral("UPDATE ClaimBatches SET StatusDate = ? WHERE BatchID = ?"),
              {db::dateTimeValue(now), claim.batchId});
    t.commit();
    return result;
}

bool removeUnsavedNewClaim(db::Connection& c, qint32 claimId)
{
    db::Transaction t(c);
    const auto status = claimStatus(c, claimId);
    if (!status || status->compare(QLatin1String("E"), Qt::CaseInsensitive) != 0)
        return false;
    c.execute(QStringLiteral("DELETE FROM ClaimsDetails WHERE ClaimID = ?"), {claimId});
    c.execute(QStringLiteral("DELETE FROM Claims WHERE ClaimID = ?"), {claimId});
    t.commit();
    return true;
}

} // namespace claimstore
