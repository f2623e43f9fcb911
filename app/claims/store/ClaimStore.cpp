#include "app/claims/store/ClaimStore.h"

#include "app/claims/CurrentClaim.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

namespace claimstore {

const QStringList& savedClaimColumns()
{
    static const QStringList columns{
        QStringLiteral("BatchNumber"),
        QStringLiteral("ClaimNumber"),
        QStringLiteral("PayerID"),
        QStringLiteral("BillingProviderID"),
        QStringLiteral("RenderingProviderID"),
        QStringLiteral("RendProvPayerInfo"),
        QStringLiteral("Facility"),
        QStringLiteral("InsuredID"),
        QStringLiteral("PatientID"),
        QStringLiteral("InsuredPatientRelation"),
        QStringLiteral("FilingIndicator"),
        QStringLiteral("Status"),
        QStringLiteral("ReferringProviderID"),
        QStringLiteral("Remarks"),
        QStringLiteral("ActualServices"),
        QStringLiteral("EPSDT"),
        QStringLiteral("PreAuthorizationNumber"),
        QStringLiteral("MedicaidResubmitCode"),
        QStringLiteral("ReferralNumber"),
        QStringLiteral("ReferralDate"),
        QStringLiteral("OrthTreatment"),
        QStringLiteral("OrthApplianceDatePlaced"),
        QStringLiteral("OrthMonthRemaining"),
        QStringLiteral("OtherFacilityType"),
        QStringLiteral("OtherFacilityName"),
        QStringLiteral("OtherFacilityAddress"),
        QStringLiteral("OtherFacilityCity"),
        QStringLiteral("OtherFacilityState"),
        QStringLiteral("OtherFacilityZipCode"),
        QStringLiteral("OtherFacilityIDQualifier"),
        QStringLiteral("OtherFacilityID"),
        QStringLiteral("CondRelAutoAccident"),
        QStringLiteral("CondRelEmployment"),
        QStringLiteral("CondRelOtherAccident"),
        QStringLiteral("CondRelAnotherParty"),
        QStringLiteral("CondRelAutoAccidentState"),
        QStringLiteral("CondRelAutoAccidentDate"),
        QStringLiteral("SecondaryPayerID"),
        QStringLiteral("SecondaryInsuredID"),
        QStringLiteral("TerciaryPayerID"),
        QStringLiteral("TerciaryInsuredID"),
        QStringLiteral("ClaimTotal"),
        QStringLiteral("AmountPaid"),
        QStringLiteral("OtherFee"),
        QStringLiteral("PermanentMissingTeeth"),
        QStringLiteral("PrimaryMissingTeeth"),
        QStringLiteral("StatusDate"),
    };
    return columns;
}

std::optional<db::Recordset> readClaim(db::Connection& c, qint32 claimId)
{
    db::Recordset rs = c.query(QStringLiteral("SELECT * FROM Claims WHERE ClaimID = ?"), {claimId});
    if (rs.isEmpty())
        return std::nullopt;
    return rs;
}

std::optional<QString> claimStatus(db::Connection& c, qint32 claimId)
{
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT Status FROM Claims WHERE ClaimID = ?"), {claimId});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.text(QStringLiteral("Status"));
}

SaveResult saveClaimRecord(db::Connection& c, qint32 claimId, qint32 batchId,
                           const ClaimFields& fields, const SaveSteps& steps, const QDateTime& now)
{
    QString assignments;
    QVariantList params;
    for (const auto& [column, value] : fields) {
        // Column names come from this program only; anything else is a programming slip.
        if (!savedClaimColumns().contains(column))
            throw MvError(kObjectErrorBase, QStringLiteral("SaveClaimRecord"),
                          QStringLiteral("Unknown claim column: ") + column);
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
    if (steps.writeLines)
        steps.writeLines(c);
    if (!assignments.isEmpty()) {
        params << claimId;
        c.execute(QStringLiteral("UPDATE Claims SET ") + assignments +
                      QStringLiteral(" WHERE ClaimID = ?"),
                  params);
    }
    if (steps.learnRates)
        result.ratesLearned = steps.learnRates(c);
    c.execute(QStringLiteral("UPDATE ClaimBatches SET StatusDate = ? WHERE BatchID = ?"),
              {db::dateTimeValue(now), batchId});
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
