#include "claimfile/OtherCoverage.h"

#include "claimfile/ClaimVariableMap.h"
#include "claimfile/X12Codes.h"
#include "platform/db/Connection.h"

namespace {

bool isBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

} // namespace

OtherCoverage readOtherCoverage(db::Connection& connection, int claimID, const QString& planColumn,
                                const QString& insuredColumn)
{
    // Only these two pairs of the program's own columns reach the statement.
    const bool secondary = planColumn == QLatin1String("SecondaryPayerID") &&
                           insuredColumn == QLatin1String("SecondaryInsuredID");
    const bool tertiary = planColumn == QLatin1String("TerciaryPayerID") &&
                          insuredColumn == QLatin1String("TerciaryInsuredID");
    OtherCoverage out;
    if (!secondary && !tertiary)
        return out;
    const QString planName = secondary ? QStringLiteral("secondary") : QStringLiteral("tertiary");
    auto rows = connection.query(
        QStringLiteral("SELECT c.%1 AS PlanID, c.%2 AS OtherInsuredID, c.PatientID, c.InsuredID, "
                       "c.InsuredPatientRelation, pi.PayerID AS OtherPayerID, pi.PlanID AS "
                       "PlanName, e.LastName AS PayerName, e.ETIN AS PayerETIN, m.MemberID, "
                       "m.EntityType, m.LastName, m.FirstName, m.MiddleName, m.AddressLine1, "
                       "m.AddressLine2, m.City, m.State, m.ZipCode, "
                       "(SELECT MemberNo FROM MemberNoXPayers mn WHERE mn.MemberID = c.%2 "
                       "AND mn.PayerID = pi.PayerID ORDER BY mn.rowid LIMIT 1) AS MemberNo, "
                       "(SELECT GroupNo FROM MemberNoXPayers mn WHERE mn.MemberID = c.%2 "
                       "AND mn.PayerID = pi.PayerID ORDER BY mn.rowid LIMIT 1) AS GroupNo, "
                       "(SELECT GroupName FROM MemberNoXPayers mn WHERE mn.MemberID = c.%2 "
                       "AND mn.PayerID = pi.PayerID ORDER BY mn.rowid LIMIT 1) AS GroupName, "
                       "pat.SubsID AS PatientSubsID, pat.RelCond AS PatientRelCond "
                       "FROM Claims c "
                       "LEFT JOIN PayerInfo pi ON pi.PayerInfoID = c.%1 "
                       "LEFT JOIN Entities e ON e.EntityID = pi.PayerID "
                       "LEFT JOIN Members m ON m.MemberID = c.%2 "
                       "LEFT JOIN Members pat ON pat.MemberID = c.PatientID "
                       "WHERE c.ClaimID = ?")
            .arg(planColumn, insuredColumn),
        {claimID});
    if (rows.isEmpty())
        return out;
    rows.moveFirst();
    auto t = [&](const char* f) { return ClaimVariableMap::valueText(f, rows.value(f)); };
    const qint64 plan = rows.value("PlanID").toLongLong();
    if (plan <= 0)
        return out;
    out.present = true;

    const qint64 insured = rows.value("OtherInsuredID").toLongLong();
    const qint64 patient = rows.value("PatientID").toLongLong();
    out.payerName = t("PayerName");
    out.payerETIN = t("PayerETIN");
    out.insuredType = t("EntityType");
    out.lastName = t("LastName");
    out.firstName = t("FirstName");
    out.middleName = t("MiddleName");
    out.memberNo = t("MemberNo");
    out.groupNo = t("GroupNo");
    out.groupName = t("GroupName");
    out.address1 = t("AddressLine1");
    out.address2 = t("AddressLine2");
    out.city = t("City");
    out.state = t("State");
    out.zipCode = t("ZipCode");

    if (insured == patient)
        out.relationship = QStringLiteral("18");
    else if (insured == rows.value("InsuredID").toLongLong())
        out.relationship = t("InsuredPatientRelation");
    else if (rows.value("PatientSubsID").toLongLong() == insured)
        out.relationship = t("PatientRelCond");

    const QString insuredName =
        (out.firstName.isEmpty() ? out.lastName
                                 : out.lastName + QStringLiteral(", ") + out.firstName)
            .trimmed();
    if (rows.isNull("OtherPayerID") || isBlank(out.payerName) || isBlank(out.payerETIN))
        out.problem = QStringLiteral("the %1 plan has no payer with a name and payer id; choose "
                                     "the plan again on the Other Plans tab.")
                          .arg(planName);
    else if (rows.isNull("MemberID") || isBlank(out.lastName))
        out.problem = QStringLiteral("the %1 plan has no insured; choose the insured on the Other "
                                     "Plans tab.")
                          .arg(planName);
    else if (isBlank(out.memberNo))
        out.problem = QStringLiteral("the %1 insured %2 has no member number at the payer %3; "
                                     "enter it on the member.")
                          .arg(planName, insuredName, out.payerName);
    else if (out.insuredType != QLatin1String("1") && out.insuredType != QLatin1String("2"))
        out.problem = QStringLiteral("the %1 insured %2 has no entity type; enter it on the "
                                     "member.")
                          .arg(planName, insuredName);
    else if (!x12codes::isOtherInsuredRelationship(out.relationship))
        out.problem = QStringLiteral("the patient's relationship to the %1 insured %2 is not "
                                     "known; record the insured as the patient's subscriber, "
                                     "with the relationship, on the patient's member record.")
                          .arg(planName, insuredName);
    return out;
}
