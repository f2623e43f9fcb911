#include "claimfile/ClaimRequirements.h"

#include "claimfile/BatchInterchangeBuilder.h"
#include "claimfile/ClaimVariableMap.h"
#include "claimfile/OtherCoverage.h"
#include "claimfile/X12Codes.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"

namespace {

// The guide allows at most this many missing-tooth segments per claim.
constexpr int kMaxMissingTeeth = 35;

bool isBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

int listedTeeth(const QString& list)
{
    int n = 0;
    for (const QString& part : list.split(QLatin1Char(','))) {
        if (!isBlank(part))
            ++n;
    }
    return n;
}

QString personName(const QString& last, const QString& first)
{
    return (first.isEmpty() ? last : last + QStringLiteral(", ") + first).trimmed();
}

const char* kClaimsSql =
    "SELECT c.ClaimID, c.ClaimNumber, c.InsuredPatientRelation, c.FilingIndicator, "
    "c.PermanentMissingTeeth, c.PrimaryMissingTeeth, c.ClaimTotal, c.OtherFacilityType, "
    "c.OtherFacilityName, c.OtherFacilityIDQualifier, c.OtherFacilityID, c.Username, "
    "c.SecondaryPayerID, c.TerciaryPayerID, "
    "(SELECT COALESCE(SUM(d.Charges), 0) FROM ClaimsDetails d WHERE d.ClaimID = c.ClaimID "
    "AND TRIM(COALESCE(d.ProcedureCode, '')) <> '') AS LineTotal, "
    "pat.MemberID AS PatientRow, pat.LastName AS PatientLastName, "
    "pat.FirstName AS PatientFirstName, pat.BirthDate AS PatientBirthDate, "
    "pat.Sex AS PatientSex, pat.AddressLine1 AS PatientAddress1, pat.City AS PatientCity, "
    "pat.State AS PatientState, pat.ZipCode AS PatientZipCode, "
    "bp.ProviderID AS BillingRow, bp.LastName AS BillingLastName, "
    "bp.FirstName AS BillingFirstName, bp.UseNPI AS BillingUseNPI, "
    "bp.NPINumber AS BillingNPINumber, "
    "rp.ProviderID AS RenderingRow, rp.LastName AS RenderingLastName, "
    "rp.FirstName AS RenderingFirstName, rp.UseNPI AS RenderingUseNPI, "
    "rp.NPINumber AS RenderingNPINumber, "
    "u.Name AS UserName_, u.Phone AS UserPhone, u.Email AS UserEmail, "
    "(SELECT COUNT(*) FROM Users n WHERE n.UserName = c.Username) AS UserRows "
    "FROM Claims c "
    // The first of the user's rows.
    "LEFT JOIN Users u ON u.rowid = "
    "(SELECT MIN(f.rowid) FROM Users f WHERE f.UserName = c.Username) "
    "LEFT JOIN Members pat ON pat.MemberID = c.PatientID "
    "LEFT JOIN PayerInfo pl ON pl.PayerInfoID = c.PayerID "
    "LEFT JOIN MasterProviders bp ON bp.ProviderID = pl.ProviderID "
    "LEFT JOIN MasterProviders rp ON rp.ProviderID = c.RenderingProviderID "
    "WHERE c.BatchID = ? AND c.Status = ? ORDER BY c.ClaimID";

class ClaimCheck
{
public:
    ClaimCheck(db::Connection& connection, const db::Recordset& row)
        : connection_(connection), row_(row)
    {
    }

    QStringList problems() const
    {
        QStringList out;
        relationship(out);
        filingIndicator(out);
        patient(out);
        submitter(out);
        provider(out, "Billing", QStringLiteral("billing"));
        provider(out, "Rendering", QStringLiteral("rendering"));
        facility(out);
        missingTeeth(out);
        total(out);
        otherPlans(out);
        return out;
    }

private:
    QString t(const char* field) const
    {
        return ClaimVariableMap::valueText(QString::fromLatin1(field), row_.value(field));
    }

    void relationship(QStringList& out) const
    {
        const QString code = row_.text("InsuredPatientRelation");
        if (code == QLatin1String("18") || x12codes::isPatientRelationship(code))
            return;
        out << (code.isEmpty()
                    ? QStringLiteral("the patient's relationship to the insured is missing; "
                                     "choose it on the Claim Information tab.")
                    : QStringLiteral("the patient's relationship to the insured '%1' is not one "
                                     "the dental claim allows; choose Self, Spouse, Child, "
                                     "Employee, Handicapped Dependent, Significant Other, "
                                     "Injured Plaintiff, Life Partner or Dependent on the Claim "
                                     "Information tab.")
                          .arg(code));
    }

    void filingIndicator(QStringList& out) const
    {
        const QString code = row_.text("FilingIndicator");
        if (!x12codes::isFilingIndicator(code))
            out << QStringLiteral("the filing indicator '%1' is not one the dental claim allows; "
                                  "choose another on the Claim Information tab.")
                       .arg(code);
    }

    void patient(QStringList& out) const
    {
        if (row_.isNull("PatientRow"))
            return; // the build reports the claim as inconsistent
        QStringList missing;
        if (t("PatientBirthDate").isEmpty())
            missing << QStringLiteral("birth date");
        const QString sex = row_.text("PatientSex").trimmed().toUpper();
        if (sex != QLatin1String("F") && sex != QLatin1String("M") && sex != QLatin1String("U"))
            missing << QStringLiteral("sex");
        if (isBlank(row_.text("PatientAddress1")) || isBlank(row_.text("PatientCity")) ||
            isBlank(row_.text("PatientState")) || isBlank(row_.text("PatientZipCode")))
            missing << QStringLiteral("address");
        if (!missing.isEmpty())
            out << QStringLiteral("the patient %1 has no %2; enter it on the member.")
                       .arg(personName(row_.text("PatientLastName"), row_.text("PatientFirstName")),
                            missing.join(QStringLiteral(", ")));
    }

    void submitter(QStringList& out) const
    {
        if (row_.value("UserRows").toInt() == 0)
            return; // the build's own look-up names the missing user
        const QString user = row_.text("Username");
        QString phone = row_.text("UserPhone");
        phone.removeIf([](QChar c) {
            return c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
                   c == QLatin1Char(' ');
        });
        if (isBlank(row_.text("UserName_")))
            out << QStringLiteral("the user '%1' who saved it has no name for the submitter "
                                  "contact; enter it in the user's record.")
                       .arg(user);
        else if (isBlank(phone) && isBlank(row_.text("UserEmail")))
            out << QStringLiteral("the user '%1' who saved it has neither a phone number nor "
                                  "an e-mail address for the submitter contact; enter one in "
                                  "the user's record.")
                       .arg(user);
    }

    void provider(QStringList& out, const char* prefix, const QString& role) const
    {
        const QByteArray p(prefix);
        if (row_.isNull(QString::fromLatin1(p + "Row")) ||
            !db::isYes(row_.value(QString::fromLatin1(p + "UseNPI"))))
            return;
        const QString npi = row_.text(QString::fromLatin1(p + "NPINumber")).trimmed();
        if (!x12codes::isValidNpi(npi))
            out << QStringLiteral("the %1 provider %2 is set to use its NPI but has no valid "
                                  "NPI; enter it on the provider.")
                       .arg(role, personName(row_.text(QString::fromLatin1(p + "LastName")),
                                             row_.text(QString::fromLatin1(p + "FirstName"))));
    }

    void facility(QStringList& out) const
    {
        if (isBlank(row_.text("OtherFacilityType")))
            return;
        if (isBlank(row_.text("OtherFacilityName"))) {
            out << QStringLiteral("the facility has no name; enter it on the Other Claim Info "
                                  "tab.");
            return;
        }
        const QString qualifier = row_.text("OtherFacilityIDQualifier");
        if (!x12codes::isFacilityIdQualifier(qualifier) ||
            !x12codes::isValidIdentifier(qualifier, row_.text("OtherFacilityID").trimmed()))
            out << QStringLiteral("the facility %1 has no valid EIN, SSN or NPI; enter it on "
                                  "the Other Claim Info tab.")
                       .arg(row_.text("OtherFacilityName").trimmed());
    }

    void missingTeeth(QStringList& out) const
    {
        const int n = listedTeeth(row_.text("PermanentMissingTeeth")) +
                      listedTeeth(row_.text("PrimaryMissingTeeth"));
        if (n > kMaxMissingTeeth)
            out << QStringLiteral("%1 missing teeth are marked; the dental claim carries at most "
                                  "%2. Mark fewer on the Claim Detail Info tab.")
                       .arg(n)
                       .arg(kMaxMissingTeeth);
    }

    void total(QStringList& out) const
    {
        const db::Money claimed = db::Money::fromVariant(row_.value("ClaimTotal"));
        const db::Money lines = db::Money::fromVariant(row_.value("LineTotal"));
        if (claimed != lines)
            out << QStringLiteral("its total %1 differs from the sum of its service lines %2; "
                                  "open the claim and save it again.")
                       .arg(claimed.toString(2), lines.toString(2));
    }

    void otherPlans(QStringList& out) const
    {
        const int claimID = row_.value("ClaimID").toInt();
        for (const auto& [plan, insured] : {std::pair{"SecondaryPayerID", "SecondaryInsuredID"},
                                            std::pair{"TerciaryPayerID", "TerciaryInsuredID"}}) {
            if (row_.value(plan).toLongLong() <= 0)
                continue;
            const OtherCoverage other = readOtherCoverage(
                connection_, claimID, QString::fromLatin1(plan), QString::fromLatin1(insured));
            if (other.present && !other.complete())
                out << other.problem;
        }
    }

    db::Connection& connection_;
    const db::Recordset& row_;
};

} // namespace

void checkBatchRequirements(db::Connection& connection, int batchID)
{
    auto rows = connection.query(QString::fromLatin1(kClaimsSql), {batchID, QStringLiteral("S")});
    QStringList problems;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const ClaimCheck check(connection, rows);
        const QString claim = rows.text("ClaimNumber");
        for (const QString& p : check.problems())
            problems << QStringLiteral("Claim %1: %2").arg(claim, p);
    }
    if (!problems.isEmpty())
        throw MvError(kErrClaimContent, QStringLiteral("BuildBatchInterchange"),
                      QStringLiteral("The batch cannot be sent until its claims are mended:\n") +
                          problems.join(QLatin1Char('\n')));
}
