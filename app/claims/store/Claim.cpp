#include "app/claims/store/Claim.h"

#include "app/claims/store/mFieldValidators.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <QLocale>

namespace claimstore {

namespace {

QVariant id(qint32 value)
{
    return QVariant(static_cast<qint64>(value));
}

QVariant upper(const QString& text)
{
    return db::textValue(text.toUpper());
}

qint32 idOf(const db::Recordset& row, const char* column)
{
    return static_cast<qint32>(row.value(QString::fromLatin1(column)).toLongLong());
}

std::optional<qint32> optionalIdOf(const db::Recordset& row, const char* column)
{
    const QString c = QString::fromLatin1(column);
    if (row.isNull(c))
        return std::nullopt;
    return static_cast<qint32>(row.value(c).toLongLong());
}

} // namespace

qint32 idOfText(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? static_cast<qint32>(n) : 0;
}

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QDate dateOfText(const QString& text)
{
    if (!mFormValidation::IsDateText(text))
        return {};
    return mFormValidation::DateFromMDY(text);
}

QString amountText(db::Money amount)
{
    return amount.toRegionalString(2, QLocale());
}

db::Money amountOfText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (const auto exact = db::Money::parseRegional(t, QLocale()))
        return *exact;
    return db::Money::fromDouble(mFormValidation::NumberFromText(t));
}

const QStringList& savedClaimColumns()
{
    static const QStringList columns = [] {
        QStringList names;
        for (const auto& field : savedFields(Claim()))
            names << field.first;
        return names;
    }();
    return columns;
}

Claim claimFromRow(const db::Recordset& row)
{
    const auto text = [&](const char* column) { return row.text(QString::fromLatin1(column)); };
    const auto yes = [&](const char* column) {
        return db::isYes(row.value(QString::fromLatin1(column)));
    };
    const auto date = [&](const char* column) {
        return db::toDate(row.value(QString::fromLatin1(column)));
    };
    const auto money = [&](const char* column) {
        return db::Money::fromVariant(row.value(QString::fromLatin1(column)));
    };

    Claim c;
    c.claimId = idOf(row, "ClaimID");
    c.batchId = idOf(row, "BatchID");
    c.creationDate = db::toDateTime(row.value(QStringLiteral("CreationDate")));
    c.statusDate = db::toDateTime(row.value(QStringLiteral("StatusDate")));
    c.status = text("Status");

    c.batchNumber = text("BatchNumber");
    c.claimNumber = text("ClaimNumber");
    c.payerId = idOf(row, "PayerID");
    c.billingProviderId = idOf(row, "BillingProviderID");
    c.renderingProviderId = idOf(row, "RenderingProviderID");
    c.rendProvPayerInfo = idOf(row, "RendProvPayerInfo");
    c.filingIndicator = text("FilingIndicator");
    c.facility = text("Facility");
    c.insuredId = idOf(row, "InsuredID");
    c.patientId = idOf(row, "PatientID");
    c.insuredPatientRelation = text("InsuredPatientRelation");

    c.referringProviderId = idOf(row, "ReferringProviderID");
    c.referralNumber = text("ReferralNumber");
    c.referralDate = date("ReferralDate");
    c.remarks = text("Remarks");
    // A claim stored without the choice is one of actual services.
    c.actualServices = row.isNull(QStringLiteral("ActualServices")) || yes("ActualServices");
    c.epsdt = yes("EPSDT");
    c.preAuthorizationNumber = text("PreAuthorizationNumber");
    c.medicaidResubmitCode = text("MedicaidResubmitCode");
    c.orthTreatment = yes("OrthTreatment");
    c.orthApplianceDatePlaced = date("OrthApplianceDatePlaced");
    if (!row.isNull(QStringLiteral("OrthMonthRemaining")))
        c.orthMonthRemaining = row.value(QStringLiteral("OrthMonthRemaining")).toDouble();
    c.otherFacilityType = text("OtherFacilityType");
    c.otherFacilityName = text("OtherFacilityName");
    c.otherFacilityAddress = text("OtherFacilityAddress");
    c.otherFacilityCity = text("OtherFacilityCity");
    c.otherFacilityState = text("OtherFacilityState");
    c.otherFacilityZipCode = text("OtherFacilityZipCode");
    c.otherFacilityIDQualifier = text("OtherFacilityIDQualifier");
    c.otherFacilityID = text("OtherFacilityID");
    c.condRelAutoAccident = yes("CondRelAutoAccident");
    c.condRelEmployment = yes("CondRelEmployment");
    c.condRelOtherAccident = yes("CondRelOtherAccident");
    c.condRelAnotherParty = yes("CondRelAnotherParty");
    c.condRelAutoAccidentState = text("CondRelAutoAccidentState");
    c.condRelAutoAccidentDate = date("CondRelAutoAccidentDate");

    c.secondaryPayerId = optionalIdOf(row, "SecondaryPayerID");
    c.secondaryInsuredId = idOf(row, "SecondaryInsuredID");
    c.terciaryPayerId = optionalIdOf(row, "TerciaryPayerID");
    c.terciaryInsuredId = idOf(row, "TerciaryInsuredID");

    c.claimTotal = money("ClaimTotal");
    c.amountPaid = money("AmountPaid");
    c.otherFee = money("OtherFee");
    c.permanentMissingTeeth = text("PermanentMissingTeeth");
    c.primaryMissingTeeth = text("PrimaryMissingTeeth");
    return c;
}

ClaimFields savedFields(const Claim& c)
{
    return {
        {QStringLiteral("BatchNumber"), upper(c.batchNumber)},
        {QStringLiteral("ClaimNumber"), upper(c.claimNumber)},
        {QStringLiteral("PayerID"), id(c.payerId)},
        {QStringLiteral("BillingProviderID"), id(c.billingProviderId)},
        {QStringLiteral("RenderingProviderID"), id(c.renderingProviderId)},
        {QStringLiteral("RendProvPayerInfo"), id(c.rendProvPayerInfo)},
        {QStringLiteral("Facility"), db::textValue(c.facility)},
        {QStringLiteral("InsuredID"), id(c.insuredId)},
        {QStringLiteral("PatientID"), id(c.patientId)},
        {QStringLiteral("InsuredPatientRelation"), db::textValue(c.insuredPatientRelation)},
        {QStringLiteral("FilingIndicator"), db::textValue(c.filingIndicator)},
        {QStringLiteral("Status"), db::textValue(c.status)},
        {QStringLiteral("ReferringProviderID"), id(c.referringProviderId)},
        {QStringLiteral("Remarks"), upper(c.remarks)},
        {QStringLiteral("ActualServices"), db::yesNo(c.actualServices)},
        {QStringLiteral("EPSDT"), db::yesNo(c.epsdt)},
        {QStringLiteral("PreAuthorizationNumber"), upper(c.preAuthorizationNumber)},
        {QStringLiteral("MedicaidResubmitCode"), upper(c.medicaidResubmitCode)},
        {QStringLiteral("ReferralNumber"), upper(c.referralNumber)},
        {QStringLiteral("ReferralDate"), db::dateValue(c.referralDate)},
        {QStringLiteral("OrthTreatment"), db::yesNo(c.orthTreatment)},
        {QStringLiteral("OrthApplianceDatePlaced"), db::dateValue(c.orthApplianceDatePlaced)},
        {QStringLiteral("OrthMonthRemaining"),
         c.orthMonthRemaining ? QVariant(*c.orthMonthRemaining) : db::nullValue()},
        {QStringLiteral("OtherFacilityType"), db::textValue(c.otherFacilityType)},
        {QStringLiteral("OtherFacilityName"), upper(c.otherFacilityName)},
        {QStringLiteral("OtherFacilityAddress"), upper(c.otherFacilityAddress)},
        {QStringLiteral("OtherFacilityCity"), upper(c.otherFacilityCity)},
        {QStringLiteral("OtherFacilityState"), upper(c.otherFacilityState)},
        {QStringLiteral("OtherFacilityZipCode"), upper(c.otherFacilityZipCode)},
        {QStringLiteral("OtherFacilityIDQualifier"), db::textValue(c.otherFacilityIDQualifier)},
        {QStringLiteral("OtherFacilityID"), upper(c.otherFacilityID)},
        {QStringLiteral("CondRelAutoAccident"), db::yesNo(c.condRelAutoAccident)},
        {QStringLiteral("CondRelEmployment"), db::yesNo(c.condRelEmployment)},
        {QStringLiteral("CondRelOtherAccident"), db::yesNo(c.condRelOtherAccident)},
        {QStringLiteral("CondRelAnotherParty"), db::yesNo(c.condRelAnotherParty)},
        {QStringLiteral("CondRelAutoAccidentState"), upper(c.condRelAutoAccidentState)},
        {QStringLiteral("CondRelAutoAccidentDate"), db::dateValue(c.condRelAutoAccidentDate)},
        {QStringLiteral("SecondaryPayerID"), id(c.secondaryPayerId.value_or(0))},
        {QStringLiteral("SecondaryInsuredID"), id(c.secondaryInsuredId)},
        {QStringLiteral("TerciaryPayerID"), id(c.terciaryPayerId.value_or(0))},
        {QStringLiteral("TerciaryInsuredID"), id(c.terciaryInsuredId)},
        {QStringLiteral("ClaimTotal"), c.claimTotal.toVariant()},
        {QStringLiteral("AmountPaid"), c.amountPaid.toVariant()},
        {QStringLiteral("OtherFee"), c.otherFee.toVariant()},
        {QStringLiteral("PermanentMissingTeeth"), db::textValue(c.permanentMissingTeeth)},
        {QStringLiteral("PrimaryMissingTeeth"), db::textValue(c.primaryMissingTeeth)},
        {QStringLiteral("StatusDate"), db::dateTimeValue(c.statusDate)},
    };
}

} // namespace claimstore
