#include "app/claims/store/ClaimCheck.h"

#include "app/claims/store/mFieldValidators.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <QStringList>

#include <algorithm>

namespace claimstore {

namespace {

using namespace mFormValidation;

// The claim guide's limit of missing-tooth segments.
constexpr int kMaxMissingTeeth = 35;

// The captions of the other plans' frames.
const QString kSecondaryCaption = QStringLiteral("Secondary Plan:");
const QString kTertiaryCaption = QStringLiteral("Tertiary Plan:");

using Result = std::optional<ClaimProblem>;

Result problem(const QString& message, const char* field, int tab, bool select = false)
{
    return ClaimProblem{message, QString::fromLatin1(field), tab, select};
}

// One text through the field check; the trimmed text stays in the claim.
Result field(QString& text, const char* name, const QString& fieldName, int kind, int maxLength,
             bool required, int tab)
{
    const QString reason = FieldReason(text, kind, maxLength, required);
    if (reason.isEmpty())
        return std::nullopt;
    return problem(QStringLiteral("Field: ") + fieldName + QStringLiteral(", ") + reason, name, tab,
                   true);
}

class Check
{
public:
    Check(db::Connection& c, Claim& claim) : c_(c), claim_(claim) {}

    Result run()
    {
        for (const auto step :
             {&Check::claimInfo, &Check::facility, &Check::referral, &Check::texts,
              &Check::orthodontics, &Check::accident, &Check::otherPlans, &Check::amounts,
              &Check::lines, &Check::missingTeeth})
            if (Result r = (this->*step)())
                return r;
        return std::nullopt;
    }

private:
    bool isState(const QString& code) const
    {
        return c_.scalar(QStringLiteral("SELECT COUNT(*) FROM Codes_States WHERE Code = ?"),
                         {db::textValue(code)})
                   .toInt() > 0;
    }

    static bool isClaimRelationship(const QString& code)
    {
        static const QStringList codes = {"18", "01", "19", "20", "22", "29", "41", "53", "76"};
        return codes.contains(code);
    }

    Result claimInfo()
    {
        if (Result r = field(claim_.claimNumber, "txtClaimNumber", QStringLiteral("Claim No"),
                             kText, 38, true, kTabClaimInfo))
            return r;
        const int others =
            c_.scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM Claims WHERE ClaimNumber = ? AND ClaimID <> ?"),
                      {db::textValue(claim_.claimNumber), claim_.claimId})
                .toInt();
        if (others > 0)
            return problem(QStringLiteral("Claim number already exists in database."),
                           "txtClaimNumber", kTabClaimInfo, true);
        if (claim_.payerId == 0)
            return problem(QStringLiteral("Please select a Primary Plan."), "cmbPayers",
                           kTabClaimInfo);
        if (claim_.billingProviderId == 0)
            return problem(QStringLiteral("Please select a Billing Provider."),
                           "cmbBillingProviders", kTabClaimInfo);
        if (claim_.renderingProviderId == 0)
            return problem(QStringLiteral("Please select a Rendering Provider."),
                           "cmbRenderingProviders", kTabClaimInfo);
        if (claim_.entered.renderingPlanUnpicked)
            return problem(QStringLiteral("Please select a Rendering Provider Payer Info."),
                           "cmbPayerInfoRend", kTabClaimInfo);
        if (claim_.filingIndicator.isEmpty())
            return problem(QStringLiteral("Please select a Filing Indicator."), "cmbFilingInds",
                           kTabClaimInfo);
        if (claim_.facility.isEmpty())
            return problem(QStringLiteral("Please select a Facility."), "cmbFacilities",
                           kTabClaimInfo);
        if (claim_.insuredId < 1)
            return problem(QStringLiteral("Please select a valid Insured."), "txtInsuredID",
                           kTabClaimInfo, true);
        if (claim_.patientId < 1)
            return problem(QStringLiteral("Please select a valid Patient."), "txtPatientID",
                           kTabClaimInfo, true);
        // The list holds only the relationships of the dental claim, so a claim stored with
        // another one shows none here.
        if (!isClaimRelationship(claim_.insuredPatientRelation))
            return problem(QStringLiteral("Please select the Patient Relationship to Insured; the "
                                          "dental claim takes Self, Spouse, Child, Employee, "
                                          "Handicapped Dependent, Significant Other, Injured "
                                          "Plaintiff, Life Partner or Dependent."),
                           "cmbPatientInsuredRelation", kTabClaimInfo);
        return std::nullopt;
    }

    Result facility()
    {
        Claim& c = claim_;
        if (c.otherFacilityType.isEmpty()) {
            for (QString* text :
                 {&c.otherFacilityName, &c.otherFacilityAddress, &c.otherFacilityCity,
                  &c.otherFacilityState, &c.otherFacilityZipCode, &c.otherFacilityID})
                *text = QString();
            c.otherFacilityIDQualifier = QString("");
            return std::nullopt;
        }
        if (Result r = field(c.otherFacilityName, "txtOtherFacilityName",
                             QStringLiteral("Other Facility Name"), kText, 60, true, kTabOtherInfo))
            return r;
        if (Result r =
                field(c.otherFacilityAddress, "txtOtherFacilityAddress",
                      QStringLiteral("Other Facility Address"), kText, 55, true, kTabOtherInfo))
            return r;
        if (Result r = field(c.otherFacilityCity, "txtOtherFacilityCity",
                             QStringLiteral("Other Facility City"), kText, 30, true, kTabOtherInfo))
            return r;
        if (Result r = field(c.otherFacilityState, "txtOtherFacilityState",
                             QStringLiteral("Other Facility State"), kText, 2, true, kTabOtherInfo))
            return r;
        if (!isState(c.otherFacilityState))
            return problem(QStringLiteral("Please enter a valid Other Facility State."),
                           "txtOtherFacilityState", kTabOtherInfo, true);
        if (Result r =
                field(c.otherFacilityZipCode, "txtOtherFacilityZipCode",
                      QStringLiteral("Other Facility Zip Code"), kText, 9, true, kTabOtherInfo))
            return r;
        const auto zip = c.otherFacilityZipCode.size();
        if (zip != 5 && zip != 9)
            return problem(QStringLiteral("The Other Facility Zip Code field length must be 5 "
                                          "or 9 digits."),
                           "txtOtherFacilityZipCode", kTabOtherInfo, true);
        return facilityIdentifier();
    }

    // The claim sends the facility only with its identifier, checked like a provider's.
    Result facilityIdentifier()
    {
        const QString qualifier = claim_.otherFacilityIDQualifier;
        if (qualifier.isEmpty())
            return problem(QStringLiteral("Please select the Other Facility identifier type "
                                          "(EIN, SSN or NPI)."),
                           "cmbOtherFacilityIDQualifier", kTabOtherInfo);
        if (Result r =
                field(claim_.otherFacilityID, "txtOtherFacilityID",
                      QStringLiteral("Other Facility EIN/SSN/NPI"), kText, 10, true, kTabOtherInfo))
            return r;
        const QString& id = claim_.otherFacilityID;
        const bool digits = !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar ch) {
            return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        });
        if (qualifier == QLatin1String("XX")) {
            if (!digits || id.size() != 10 || !IsValidNPI(id))
                return problem(QStringLiteral("Invalid Other Facility NPI Number."),
                               "txtOtherFacilityID", kTabOtherInfo, true);
        } else if (!digits || id.size() != 9) {
            return problem(QStringLiteral("The Other Facility EIN/SSN field length must be 9 "
                                          "digits."),
                           "txtOtherFacilityID", kTabOtherInfo, true);
        }
        return std::nullopt;
    }

    Result referral()
    {
        Claim& c = claim_;
        if (c.referringProviderId <= 0) {
            if (!c.referralNumber.isEmpty() || !c.entered.referralDate.isEmpty())
                return problem(QStringLiteral("Please select a Referring Provider."),
                               "txtReferringProviderID", kTabOtherInfo, true);
            return std::nullopt;
        }
        if (Result r = field(c.referralNumber, "txtReferralNumber",
                             QStringLiteral("Referral Number"), kText, 30, true, kTabOtherInfo))
            return r;
        return field(c.entered.referralDate, "txtReferralDate", QStringLiteral("Referral Date"),
                     kDate, 10, true, kTabOtherInfo);
    }

    Result texts()
    {
        Claim& c = claim_;
        if (Result r = field(c.remarks, "txtRemarks", QStringLiteral("Remarks"), kText, 80, false,
                             kTabOtherInfo))
            return r;
        if (Result r = field(c.medicaidResubmitCode, "txtMedicaidResubmissionCode",
                             QStringLiteral("Resubmission Code"), kText, 25, false, kTabOtherInfo))
            return r;
        return field(c.preAuthorizationNumber, "txtPreAuthorizationNumber",
                     QStringLiteral("Predetermination/Preauthorization Number"), kText, 30, false,
                     kTabOtherInfo);
    }

    Result orthodontics()
    {
        Claim& c = claim_;
        if (!c.orthTreatment) {
            c.entered.orthApplianceDatePlaced = QString();
            c.entered.orthMonthRemaining = QString();
            c.orthApplianceDatePlaced = QDate();
            c.orthMonthRemaining.reset();
            return std::nullopt;
        }
        const bool required = c.actualServices;
        if (Result r =
                field(c.entered.orthApplianceDatePlaced, "txtDateAppliancePlaced",
                      QStringLiteral("Date appliance placed"), kDate, 10, required, kTabOtherInfo))
            return r;
        return field(c.entered.orthMonthRemaining, "txtMonthsRemaining",
                     QStringLiteral("Treatment months remaining"), kNumber, 2, required,
                     kTabOtherInfo);
    }

    Result accident()
    {
        Claim& c = claim_;
        if (!c.condRelAutoAccident && !c.condRelOtherAccident && !c.condRelAnotherParty)
            return std::nullopt;
        if (Result r = field(c.condRelAutoAccidentState, "txtAutoAccidentState",
                             QStringLiteral("Accident State"), kText, 2, true, kTabOtherInfo))
            return r;
        if (!isState(c.condRelAutoAccidentState))
            return problem(QStringLiteral("Please enter a valid Accident State."),
                           "txtAutoAccidentState", kTabOtherInfo, true);
        return field(c.entered.condRelAutoAccidentDate, "txtAutoAccidentDate",
                     QStringLiteral("Accident Date"), kDate, 10, true, kTabOtherInfo);
    }

    Result otherPlans()
    {
        const Claim& c = claim_;
        const qint64 primary = c.payerId;
        const qint64 secondary = c.secondaryPayerId.value_or(0);
        const qint64 tertiary = c.terciaryPayerId.value_or(0);
        const auto without = [](QString caption) { return caption.remove(QLatin1Char(':')); };
        const auto dotted = [](QString caption) {
            return caption.replace(QLatin1Char(':'), QLatin1Char('.'));
        };
        const QString differentPlan =
            QStringLiteral("Please select a Plan different than the Destination Plan.");
        if (secondary != 0) {
            if (secondary == primary)
                return problem(differentPlan, "cmbSecondaryPayer", kTabOtherPlans);
            if (c.secondaryInsuredId == 0)
                return problem(QStringLiteral("Please select a valid Insured Identification."),
                               "txtSecondaryInsuredID", kTabOtherPlans);
            if (Result r = otherInsuredRelation(c.secondaryInsuredId, QStringLiteral("secondary"),
                                                "txtSecondaryInsuredID"))
                return r;
        } else if (tertiary != 0) {
            return problem(QStringLiteral("Please select a ") + without(kSecondaryCaption) +
                               QStringLiteral(" before selecting a ") + dotted(kTertiaryCaption),
                           "cmbSecondaryPayer", kTabOtherPlans);
        } else if (c.secondaryInsuredId > 0) {
            return problem(QStringLiteral("Please select a valid Plan."), "cmbSecondaryPayer",
                           kTabOtherPlans);
        }
        if (tertiary != 0) {
            if (tertiary == primary)
                return problem(differentPlan, "cmbTerciaryPayer", kTabOtherPlans);
            if (tertiary == secondary)
                return problem(QStringLiteral("Please select a ") + without(kTertiaryCaption) +
                                   QStringLiteral(" different than the ") +
                                   dotted(kSecondaryCaption),
                               "cmbTerciaryPayer", kTabOtherPlans);
            if (c.terciaryInsuredId == 0)
                return problem(QStringLiteral("Please select a valid Plan Insured Identification."),
                               "txtTerciaryInsuredID", kTabOtherPlans);
            if (Result r = otherInsuredRelation(c.terciaryInsuredId, QStringLiteral("tertiary"),
                                                "txtTerciaryInsuredID"))
                return r;
        } else if (c.terciaryInsuredId > 0) {
            return problem(QStringLiteral("Please select a valid ") + dotted(kTertiaryCaption),
                           "cmbTerciaryPayer", kTabOtherPlans);
        }
        return std::nullopt;
    }

    // The claim file names the patient's relationship to another plan's insured, and a
    // batch with a claim where it is unknown cannot be sent: the insured is the patient,
    // the primary insured (whose relationship is checked above) or the subscriber on the
    // patient's member record, with a relationship the claim takes.
    Result otherInsuredRelation(qint64 insured, const QString& plan, const char* name) const
    {
        if (insured == claim_.patientId || insured == claim_.insuredId)
            return std::nullopt;
        const db::Recordset rows = c_.query(
            QStringLiteral("SELECT m.LastName, m.FirstName, pat.SubsID, pat.RelCond FROM Members m "
                           "LEFT JOIN Members pat ON pat.MemberID = ? WHERE m.MemberID = ?"),
            {claim_.patientId, insured});
        if (rows.recordCount() == 0)
            return std::nullopt; // the insured's own check answers for a missing member
        if (rows.at(0, QStringLiteral("SubsID")).toLongLong() == insured &&
            isClaimRelationship(rows.textAt(0, QStringLiteral("RelCond")).trimmed()))
            return std::nullopt;
        const QString last = rows.textAt(0, QStringLiteral("LastName")).trimmed();
        const QString first = rows.textAt(0, QStringLiteral("FirstName")).trimmed();
        const QString who = first.isEmpty() ? last : last + QStringLiteral(", ") + first;
        return problem(QStringLiteral("The patient's relationship to the %1 insured %2 is not "
                                      "known; record the insured as the patient's subscriber, "
                                      "with the relationship, on the patient's member record.")
                           .arg(plan, who),
                       name, kTabOtherPlans);
    }

    static Result amount(QString& text, const char* name, const QString& fieldName)
    {
        if (Result r = field(text, name, fieldName, kNumber, 10, true, kTabClaimDetail))
            return r;
        if (NumberFromText(text) < 0)
            return problem(QStringLiteral("Please type a positive number in ") + fieldName +
                               QStringLiteral("."),
                           name, kTabClaimDetail);
        return std::nullopt;
    }

    Result amounts()
    {
        if (Result r =
                amount(claim_.entered.amountPaid, "txtAmountPaid", QStringLiteral("Amount Paid")))
            return r;
        return amount(claim_.entered.otherFee, "txtOtherFee", QStringLiteral("Other Fee(s)"));
    }

    Result lines()
    {
        qint64 count = claim_.entered.lines;
        if (count < 0)
            count =
                c_.scalar(QStringLiteral("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = ?"),
                          {claim_.claimId})
                    .toLongLong();
        if (count == 0)
            return problem(QStringLiteral("Please enter at least one service line for this claim."),
                           "jsDetail", kTabClaimDetail);
        return std::nullopt;
    }

    Result missingTeeth()
    {
        int marked = 0;
        QString first;
        for (const auto& [list, name] :
             {std::pair{&claim_.permanentMissingTeeth, "chkPermanentMissingTeeth"},
              std::pair{&claim_.primaryMissingTeeth, "chkPrimaryMissingTeeth"}}) {
            for (const QString& entry : list->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                ++marked;
                if (first.isEmpty())
                    first = QString::fromLatin1(name) + QStringLiteral("(%1)").arg(entry.trimmed());
            }
        }
        if (marked <= kMaxMissingTeeth)
            return std::nullopt;
        return ClaimProblem{QStringLiteral("%1 missing teeth are marked; the dental claim carries "
                                           "at most %2. Please unmark some.")
                                .arg(marked)
                                .arg(kMaxMissingTeeth),
                            first, kTabClaimDetail, false};
    }

    db::Connection& c_;
    Claim& claim_;
};

} // namespace

std::optional<ClaimProblem> checkClaim(db::Connection& c, Claim& claim)
{
    return Check(c, claim).run();
}

} // namespace claimstore
