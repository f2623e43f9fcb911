#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/ClaimControls.h"
#include "app/claims/store/mFormValidation.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace mFormValidation {

namespace {

constexpr int kTabClaimInfo = 0;
constexpr int kTabClaimDetail = 1;
constexpr int kTabOtherInfo = 2;
constexpr int kTabOtherPlans = 3;
// The claim guide's limit of missing-tooth segments.
constexpr int kMaxMissingTeeth = 35;

db::Connection& shared()
{
    if (!oConnection || !oConnection->isOpen())
        throw MvError(db::kDatabaseError, QStringLiteral("Database"),
                      QStringLiteral("The database connection is not open."));
    return *oConnection;
}

qint64 toLong(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// A plan combo's value counts as chosen when it is a number other than 0.
qint64 planOf(const QString& value)
{
    bool ok = false;
    const double n = value.trimmed().toDouble(&ok);
    return ok ? static_cast<qint64>(n) : 0;
}

class Check
{
public:
    explicit Check(const claimstore::ClaimControls& ui) : ui_(ui) {}

    // One box through ValidateTextField; a missing box passes.
    bool field(const char* name, const QString& fieldName, int kind, int maxLength, bool required,
               int tab) const
    {
        QWidget* w = ui_.find(QString::fromLatin1(name));
        if (auto* box = qobject_cast<QLineEdit*>(w))
            return ValidateTextField(box, fieldName, kind, maxLength, required, tab);
        if (auto* box = qobject_cast<QPlainTextEdit*>(w))
            return ValidateTextField(box, fieldName, kind, maxLength, required, tab);
        return true;
    }

    // Warns and focuses `name` on `tab`; with select its whole text is selected.
    bool fail(const QString& message, const char* name, int tab, bool select = false) const
    {
        QWidget* w = ui_.find(QString::fromLatin1(name));
        msgbox::MsgBox(message, msgbox::vbExclamation, QString(), w ? w->window() : nullptr);
        FocusClaimControl(w, tab);
        if (select)
            if (auto* box = qobject_cast<QLineEdit*>(w))
                box->selectAll();
        return false;
    }

    QString text(const char* name) const { return ui_.text(QString::fromLatin1(name)); }
    QString value(const char* name) const { return ui_.value(QString::fromLatin1(name)); }
    bool ticked(const char* name) const { return ui_.ticked(QString::fromLatin1(name)); }
    void clear(const char* name) const { ui_.setText(QString::fromLatin1(name), QString()); }
    QString caption(const char* frame) const
    {
        auto* f = ui_.get<QGroupBox>(QString::fromLatin1(frame));
        return f ? f->title() : QString();
    }

    bool isState(const QString& code) const
    {
        return shared()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM Codes_States WHERE Code = ?"),
                           {db::textValue(code)})
                   .toInt() > 0;
    }

    bool claimInfo() const
    {
        if (!field("txtClaimNumber", QStringLiteral("Claim No"), kText, 38, true, kTabClaimInfo))
            return false;
        const int others =
            shared()
                .scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM Claims WHERE ClaimNumber = ? AND ClaimID <> ?"),
                        {db::textValue(text("txtClaimNumber")), app::currentClaim().lngCurClaimID})
                .toInt();
        if (others > 0)
            return fail(QStringLiteral("Claim number already exists in database."),
                        "txtClaimNumber", kTabClaimInfo, true);
        if (value("cmbPayers") == QLatin1String("0") || value("cmbPayers").isEmpty())
            return fail(QStringLiteral("Please select a Primary Plan."), "cmbPayers",
                        kTabClaimInfo);
        if (value("cmbBillingProviders") == QLatin1String("0") ||
            value("cmbBillingProviders").isEmpty())
            return fail(QStringLiteral("Please select a Billing Provider."), "cmbBillingProviders",
                        kTabClaimInfo);
        if (value("cmbRenderingProviders") == QLatin1String("0") ||
            value("cmbRenderingProviders").isEmpty())
            return fail(QStringLiteral("Please select a Rendering Provider."),
                        "cmbRenderingProviders", kTabClaimInfo);
        if (auto* list = ui_.get<QComboBox>(QStringLiteral("cmbPayerInfoRend")))
            if (list->count() > 2 && list->currentIndex() == 0)
                return fail(QStringLiteral("Please select a Rendering Provider Payer Info."),
                            "cmbPayerInfoRend", kTabClaimInfo);
        if (value("cmbFilingInds").isEmpty())
            return fail(QStringLiteral("Please select a Filing Indicator."), "cmbFilingInds",
                        kTabClaimInfo);
        if (value("cmbFacilities").isEmpty())
            return fail(QStringLiteral("Please select a Facility."), "cmbFacilities",
                        kTabClaimInfo);
        if (toLong(text("txtInsuredMemberID")) < 1)
            return fail(QStringLiteral("Please select a valid Insured."), "txtInsuredID",
                        kTabClaimInfo, true);
        if (toLong(text("txtPatientMemberID")) < 1)
            return fail(QStringLiteral("Please select a valid Patient."), "txtPatientID",
                        kTabClaimInfo, true);
        // The list holds only the relationships of the dental claim, so a claim stored with
        // another one shows none here.
        if (!isClaimRelationship(value("cmbPatientInsuredRelation")))
            return fail(QStringLiteral("Please select the Patient Relationship to Insured; the "
                                       "dental claim takes Self, Spouse, Child, Employee, "
                                       "Handicapped Dependent, Significant Other, Injured "
                                       "Plaintiff, Life Partner or Dependent."),
                        "cmbPatientInsuredRelation", kTabClaimInfo);
        return true;
    }

    static bool isClaimRelationship(const QString& code)
    {
        static const QStringList codes = {"18", "01", "19", "20", "22", "29", "41", "53", "76"};
        return codes.contains(code);
    }

    bool facility() const
    {
        static const char* const boxes[] = {"txtOtherFacilityName",    "txtOtherFacilityAddress",
                                            "txtOtherFacilityCity",    "txtOtherFacilityState",
                                            "txtOtherFacilityZipCode", "txtOtherFacilityID"};
        if (value("cmbOtherFacilityType").isEmpty()) {
            for (const char* b : boxes)
                clear(b);
            ui_.setValue(QStringLiteral("cmbOtherFacilityIDQualifier"), QString(""));
            return true;
        }
        if (!field("txtOtherFacilityName", QStringLiteral("Other Facility Name"), kText, 60, true,
                   kTabOtherInfo) ||
            !field("txtOtherFacilityAddress", QStringLiteral("Other Facility Address"), kText, 55,
                   true, kTabOtherInfo) ||
            !field("txtOtherFacilityCity", QStringLiteral("Other Facility City"), kText, 30, true,
                   kTabOtherInfo) ||
            !field("txtOtherFacilityState", QStringLiteral("Other Facility State"), kText, 2, true,
                   kTabOtherInfo))
            return false;
        if (!isState(text("txtOtherFacilityState")))
            return fail(QStringLiteral("Please enter a valid Other Facility State."),
                        "txtOtherFacilityState", kTabOtherInfo, true);
        if (!field("txtOtherFacilityZipCode", QStringLiteral("Other Facility Zip Code"), kText, 9,
                   true, kTabOtherInfo))
            return false;
        const auto zip = text("txtOtherFacilityZipCode").size();
        if (zip != 5 && zip != 9)
            return fail(QStringLiteral("The Other Facility Zip Code field length must be 5 or 9 "
                                       "digits."),
                        "txtOtherFacilityZipCode", kTabOtherInfo, true);
        return facilityIdentifier();
    }

    // The claim sends the facility only with its identifier, checked like a provider's.
    bool facilityIdentifier() const
    {
        const QString qualifier = value("cmbOtherFacilityIDQualifier");
        if (qualifier.isEmpty())
            return fail(QStringLiteral("Please select the Other Facility identifier type (EIN, "
                                       "SSN or NPI)."),
                        "cmbOtherFacilityIDQualifier", kTabOtherInfo);
        if (!field("txtOtherFacilityID", QStringLiteral("Other Facility EIN/SSN/NPI"), kText, 10,
                   true, kTabOtherInfo))
            return false;
        const QString id = text("txtOtherFacilityID");
        const bool digits = !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (qualifier == QLatin1String("XX")) {
            if (!digits || id.size() != 10 || !IsValidNPI(id))
                return fail(QStringLiteral("Invalid Other Facility NPI Number."),
                            "txtOtherFacilityID", kTabOtherInfo, true);
        } else if (!digits || id.size() != 9) {
            return fail(QStringLiteral("The Other Facility EIN/SSN field length must be 9 "
                                       "digits."),
                        "txtOtherFacilityID", kTabOtherInfo, true);
        }
        return true;
    }

    bool referral() const
    {
        if (toLong(text("txtReferrerID")) <= 0) {
            if (!text("txtReferralNumber").isEmpty() || !text("txtReferralDate").isEmpty())
                return fail(QStringLiteral("Please select a Referring Provider."),
                            "txtReferringProviderID", kTabOtherInfo, true);
            return true;
        }
        return field("txtReferralNumber", QStringLiteral("Referral Number"), kText, 30, true,
                     kTabOtherInfo) &&
               field("txtReferralDate", QStringLiteral("Referral Date"), kDate, 10, true,
                     kTabOtherInfo);
    }

    bool orthodontics() const
    {
        if (!ticked("chkOrthodontics")) {
            clear("txtDateAppliancePlaced");
            clear("txtMonthsRemaining");
            return true;
        }
        const bool required = ticked("optTransType(0)");
        return field("txtDateAppliancePlaced", QStringLiteral("Date appliance placed"), kDate, 10,
                     required, kTabOtherInfo) &&
               field("txtMonthsRemaining", QStringLiteral("Treatment months remaining"), kNumber, 2,
                     required, kTabOtherInfo);
    }

    bool accident() const
    {
        if (!ticked("chkPatientConditionRelation1") && !ticked("chkPatientConditionRelation3") &&
            !ticked("chkPatientConditionRelation4"))
            return true;
        if (!field("txtAutoAccidentState", QStringLiteral("Accident State"), kText, 2, true,
                   kTabOtherInfo))
            return false;
        if (!isState(text("txtAutoAccidentState")))
            return fail(QStringLiteral("Please enter a valid Accident State."),
                        "txtAutoAccidentState", kTabOtherInfo, true);
        return field("txtAutoAccidentDate", QStringLiteral("Accident Date"), kDate, 10, true,
                     kTabOtherInfo);
    }

    bool otherPlans() const
    {
        const qint64 primary = planOf(value("cmbPayers"));
        const qint64 secondary = planOf(value("cmbSecondaryPayer"));
        const qint64 tertiary = planOf(value("cmbTerciaryPayer"));
        const QString sec = caption("fraOtherPayersSecondary");
        const QString ter = caption("fraOtherPayersTerciary");
        const auto without = [](QString c) { return c.remove(QLatin1Char(':')); };
        const auto dotted = [](QString c) { return c.replace(QLatin1Char(':'), QLatin1Char('.')); };
        const QString differentPlan =
            QStringLiteral("Please select a Plan different than the Destination Plan.");
        if (secondary != 0) {
            if (secondary == primary)
                return fail(differentPlan, "cmbSecondaryPayer", kTabOtherPlans);
            if (toLong(text("txtSecondaryInsuredMemberID")) == 0)
                return fail(QStringLiteral("Please select a valid Insured Identification."),
                            "txtSecondaryInsuredID", kTabOtherPlans);
        } else if (tertiary != 0) {
            return fail(QStringLiteral("Please select a ") + without(sec) +
                            QStringLiteral(" before selecting a ") + dotted(ter),
                        "cmbSecondaryPayer", kTabOtherPlans);
        } else if (toLong(text("txtSecondaryInsuredMemberID")) > 0) {
            return fail(QStringLiteral("Please select a valid Plan."), "cmbSecondaryPayer",
                        kTabOtherPlans);
        }
        if (tertiary != 0) {
            if (tertiary == primary)
                return fail(differentPlan, "cmbTerciaryPayer", kTabOtherPlans);
            if (tertiary == secondary)
                return fail(QStringLiteral("Please select a ") + without(ter) +
                                QStringLiteral(" different than the ") + dotted(sec),
                            "cmbTerciaryPayer", kTabOtherPlans);
            if (toLong(text("txtTerciaryInsuredMemberID")) == 0)
                return fail(QStringLiteral("Please select a valid Plan Insured Identification."),
                            "txtTerciaryInsuredID", kTabOtherPlans);
        } else if (toLong(text("txtTerciaryInsuredMemberID")) > 0) {
            return fail(QStringLiteral("Please select a valid ") + dotted(ter), "cmbTerciaryPayer",
                        kTabOtherPlans);
        }
        return true;
    }

    bool amount(const char* name, const QString& fieldName) const
    {
        if (!field(name, fieldName, kNumber, 10, true, kTabClaimDetail))
            return false;
        if (NumberFromText(text(name)) < 0)
            return fail(QStringLiteral("Please type a positive number in ") + fieldName +
                            QStringLiteral("."),
                        name, kTabClaimDetail);
        return true;
    }

    bool lines() const
    {
        qint64 count = 0;
        if (grid::DataGrid* grid = ui_.lines())
            count = grid->rowCount();
        else
            count =
                shared()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = ?"),
                            {app::currentClaim().lngCurClaimID})
                    .toLongLong();
        if (count == 0)
            return fail(QStringLiteral("Please enter at least one service line for this claim."),
                        "jsDetail", kTabClaimDetail);
        return true;
    }

    bool missingTeeth() const
    {
        int marked = 0;
        QAbstractButton* first = nullptr;
        for (const auto& [name, count] :
             {std::pair{"chkPermanentMissingTeeth", 32}, std::pair{"chkPrimaryMissingTeeth", 20}}) {
            for (QAbstractButton* box : ui_.array(QString::fromLatin1(name), count)) {
                if (box && box->isChecked()) {
                    ++marked;
                    if (!first)
                        first = box;
                }
            }
        }
        if (marked <= kMaxMissingTeeth)
            return true;
        msgbox::MsgBox(QStringLiteral("%1 missing teeth are marked; the dental claim carries at "
                                      "most %2. Please unmark some.")
                           .arg(marked)
                           .arg(kMaxMissingTeeth),
                       msgbox::vbExclamation, QString(), first ? first->window() : nullptr);
        FocusClaimControl(first, kTabClaimDetail);
        return false;
    }

private:
    const claimstore::ClaimControls& ui_;
};

} // namespace

bool ValidateClaim()
{
    const claimstore::ClaimControls ui;
    const Check check(ui);
    return check.claimInfo() && check.facility() && check.referral() &&
           check.field("txtRemarks", QStringLiteral("Remarks"), kText, 80, false, kTabOtherInfo) &&
           check.field("txtMedicaidResubmissionCode", QStringLiteral("Resubmission Code"), kText,
                       25, false, kTabOtherInfo) &&
           check.field("txtPreAuthorizationNumber",
                       QStringLiteral("Predetermination/Preauthorization Number"), kText, 30, false,
                       kTabOtherInfo) &&
           check.orthodontics() && check.accident() && check.otherPlans() &&
           check.amount("txtAmountPaid", QStringLiteral("Amount Paid")) &&
           check.amount("txtOtherFee", QStringLiteral("Other Fee(s)")) && check.lines() &&
           check.missingTeeth();
}

} // namespace mFormValidation
