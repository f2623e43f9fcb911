#include "platform/print/ClaimFormData.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"

#include <QStringList>

namespace print {

namespace {

using Values = QHash<QString, QString>;

// "MM/DD/CCYY" from a stored date, or from a date already typed in that form.
QString formDate(const QVariant& stored)
{
    const QString s = stored.toString().trimmed();
    if (s.isEmpty())
        return {};
    QDate d = db::toDate(stored);
    if (!d.isValid())
        d = QDate::fromString(s.left(10), QStringLiteral("MM/dd/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : s;
}

QString flag(const QVariant& v)
{
    return db::isYes(v) ? QStringLiteral("1") : QStringLiteral("0");
}

QString amount(const QVariant& v)
{
    return db::Money::fromVariant(v).toString(2);
}

QString joined(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(separator);
}

QString personName(const QString& last, const QString& first, const QString& middle)
{
    const QString given = joined({first, middle}, QStringLiteral(" "));
    if (last.trimmed().isEmpty())
        return given;
    return given.isEmpty() ? last.trimmed() : last.trimmed() + QStringLiteral(", ") + given;
}

QString cityStateZip(const db::Recordset& r, const QString& zipField)
{
    const QString stateZip =
        joined({r.text(QStringLiteral("State")), r.text(zipField)}, QStringLiteral(" "));
    return joined({r.text(QStringLiteral("City")), stateZip}, QStringLiteral(", "));
}

void putAddress(Values& v, const QString& prefix, const db::Recordset& r, const QString& zipField)
{
    v[prefix + QStringLiteral("Address1")] = r.text(QStringLiteral("AddressLine1")).trimmed();
    v[prefix + QStringLiteral("Address2")] = r.text(QStringLiteral("AddressLine2")).trimmed();
    v[prefix + QStringLiteral("CityStateZip")] = cityStateZip(r, zipField);
}

// The payer of a plan (PayerInfo row) and its name and address.
void putPayer(db::Connection& c, Values& v, const QString& prefix, const QVariant& planId)
{
    const db::Recordset r = c.query(
        QStringLiteral("SELECT e.AccountName, e.AddressLine1, e.AddressLine2, e.City, e.State, "
                       "e.Zip, p.PayerID FROM PayerInfo p LEFT JOIN Entities e "
                       "ON e.EntityID = p.PayerID WHERE p.PayerInfoID = ?"),
        {planId});
    if (r.isEmpty())
        return;
    v[prefix + QStringLiteral("Name")] = r.text(QStringLiteral("AccountName")).trimmed();
    v[prefix + QStringLiteral("EntityID")] = r.text(QStringLiteral("PayerID"));
    putAddress(v, prefix, r, QStringLiteral("Zip"));
}

// A member's name, address, birth date and sex, with the member number at a payer.
void putMember(db::Connection& c, Values& v, const QString& prefix, const QVariant& memberId,
               const QString& payerEntityId)
{
    const db::Recordset r = c.query(
        QStringLiteral("SELECT FirstName, LastName, MiddleName, BirthDate, Sex, AddressLine1, "
                       "AddressLine2, City, State, ZipCode FROM Members WHERE MemberID = ?"),
        {memberId});
    if (r.isEmpty())
        return;
    v[prefix + QStringLiteral("Name")] =
        personName(r.text(QStringLiteral("LastName")), r.text(QStringLiteral("FirstName")),
                   r.text(QStringLiteral("MiddleName")));
    putAddress(v, prefix, r, QStringLiteral("ZipCode"));
    v[prefix + QStringLiteral("BirthDate")] = formDate(r.value(QStringLiteral("BirthDate")));
    v[prefix + QStringLiteral("Sex")] = r.text(QStringLiteral("Sex")).trimmed().toUpper();
    if (payerEntityId.isEmpty())
        return;
    const db::Recordset n =
        c.query(QStringLiteral("SELECT MemberNo, GroupNo, GroupName FROM MemberNoXPayers "
                               "WHERE MemberID = ? AND PayerID = ? ORDER BY RecIndex"),
                {memberId, payerEntityId.toLongLong()});
    if (n.isEmpty())
        return;
    v[prefix + QStringLiteral("MemberNo")] = n.text(QStringLiteral("MemberNo")).trimmed();
    v[prefix + QStringLiteral("GroupNo")] = n.text(QStringLiteral("GroupNo")).trimmed();
    v[prefix + QStringLiteral("GroupName")] = n.text(QStringLiteral("GroupName")).trimmed();
}

void putProvider(db::Connection& c, Values& v, const QString& prefix, const QVariant& providerId)
{
    const db::Recordset r = c.query(
        QStringLiteral("SELECT Name, FirstName, LastName, MiddleName, EntityTypeID, "
                       "AddressLine1, AddressLine2, City, State, ZipCode, NPINumber, ETIN, "
                       "TaxonomyCode, Identifier FROM MasterProviders WHERE ProviderID = ?"),
        {providerId});
    if (r.isEmpty())
        return;
    const QString person =
        personName(r.text(QStringLiteral("LastName")), r.text(QStringLiteral("FirstName")),
                   r.text(QStringLiteral("MiddleName")));
    const QString name = r.text(QStringLiteral("Name")).trimmed();
    const bool isPerson = r.value(QStringLiteral("EntityTypeID")).toInt() == 1;
    v[prefix + QStringLiteral("Name")] =
        (isPerson && !person.isEmpty()) || name.isEmpty() ? person : name;
    putAddress(v, prefix, r, QStringLiteral("ZipCode"));
    v[prefix + QStringLiteral("NPI")] = r.text(QStringLiteral("NPINumber")).trimmed();
    v[prefix + QStringLiteral("TIN")] = r.text(QStringLiteral("ETIN")).trimmed();
    v[prefix + QStringLiteral("Taxonomy")] = r.text(QStringLiteral("TaxonomyCode")).trimmed();
    v[prefix + QStringLiteral("ProviderId")] = r.text(QStringLiteral("Identifier")).trimmed();
}

// The form's four relationship boxes.
QString relationship(const QString& code)
{
    static const QStringList dependants = {QStringLiteral("19"), QStringLiteral("09"),
                                           QStringLiteral("10"), QStringLiteral("17")};
    const QString c = code.trimmed();
    if (c.isEmpty())
        return {};
    if (c == QLatin1String("18"))
        return QStringLiteral("Self");
    if (c == QLatin1String("01"))
        return QStringLiteral("Spouse");
    if (dependants.contains(c))
        return QStringLiteral("Dependent");
    return QStringLiteral("Other");
}

// The patient's relationship to the insured of another plan (box 10), known when that
// insured is the patient, the primary insured or the subscriber on the patient's record.
QString otherPlanRelationship(db::Connection& c, const QVariant& otherInsuredId,
                              const QVariant& patientId, const QVariant& insuredId,
                              const QString& insuredRelation)
{
    const qint64 other = otherInsuredId.toLongLong();
    if (other <= 0)
        return {};
    if (other == patientId.toLongLong())
        return QStringLiteral("18");
    if (other == insuredId.toLongLong())
        return insuredRelation;
    const db::Recordset patient = c.query(
        QStringLiteral("SELECT SubsID, RelCond FROM Members WHERE MemberID = ?"), {patientId});
    if (!patient.isEmpty() && patient.value(QStringLiteral("SubsID")).toLongLong() == other)
        return patient.text(QStringLiteral("RelCond")).trimmed();
    return {};
}

} // namespace

ClaimFormData readClaimFormData(db::Connection& c, qint32 claimId)
{
    db::Recordset claim =
        c.query(QStringLiteral("SELECT * FROM Claims WHERE ClaimID = ?"), {claimId});
    if (claim.isEmpty())
        throw MvError(kObjectErrorBase + 2, QStringLiteral("ClaimFormData"),
                      QStringLiteral("The claim to print (%1) does not exist.").arg(claimId));

    ClaimFormData data;
    Values& v = data.values;
    const auto t = [&](const char* field) {
        return claim.text(QString::fromLatin1(field)).trimmed();
    };
    const auto q = [&](const char* field) { return claim.value(QString::fromLatin1(field)); };

    v[QStringLiteral("ClaimID")] = QString::number(claimId);
    v[QStringLiteral("ClaimNumber")] = t("ClaimNumber");
    v[QStringLiteral("BatchNumber")] = t("BatchNumber");
    v[QStringLiteral("ActualServices")] = flag(q("ActualServices"));
    v[QStringLiteral("Predetermination")] = db::isYes(q("ActualServices")) ? "0" : "1";
    v[QStringLiteral("EPSDT")] = flag(q("EPSDT"));
    v[QStringLiteral("PreAuthorizationNumber")] = t("PreAuthorizationNumber");
    v[QStringLiteral("Remarks")] = t("Remarks").simplified();
    v[QStringLiteral("Facility")] = t("Facility");
    v[QStringLiteral("ReferralNumber")] = t("ReferralNumber");
    v[QStringLiteral("OrthTreatment")] = flag(q("OrthTreatment"));
    if (db::isYes(q("OrthTreatment"))) {
        v[QStringLiteral("OrthApplianceDatePlaced")] = formDate(q("OrthApplianceDatePlaced"));
        v[QStringLiteral("OrthMonthRemaining")] = t("OrthMonthRemaining");
    }
    v[QStringLiteral("AccidentOccupational")] = flag(q("CondRelEmployment"));
    v[QStringLiteral("AccidentAuto")] = flag(q("CondRelAutoAccident"));
    v[QStringLiteral("AccidentOther")] = flag(q("CondRelOtherAccident"));
    v[QStringLiteral("AccidentDate")] = formDate(q("CondRelAutoAccidentDate"));
    v[QStringLiteral("AccidentState")] = t("CondRelAutoAccidentState").toUpper();
    v[QStringLiteral("OtherFee")] = amount(q("OtherFee"));
    v[QStringLiteral("ClaimTotal")] = amount(q("ClaimTotal"));
    v[QStringLiteral("PermanentMissingTeeth")] = t("PermanentMissingTeeth");
    v[QStringLiteral("PrimaryMissingTeeth")] = t("PrimaryMissingTeeth");
    v[QStringLiteral("PatientRelationship")] = relationship(t("InsuredPatientRelation"));
    // The account number the practice gives the claim.
    v[QStringLiteral("PatientAccount")] = t("ClaimNumber");

    putPayer(c, v, QStringLiteral("Payer"), q("PayerID"));
    putPayer(c, v, QStringLiteral("SecondaryPayer"), q("SecondaryPayerID"));
    const bool otherCoverage = q("SecondaryPayerID").toLongLong() != 0;
    v[QStringLiteral("OtherCoverage")] = otherCoverage ? "1" : "0";
    putMember(c, v, QStringLiteral("Insured"), q("InsuredID"),
              v.value(QStringLiteral("PayerEntityID")));
    putMember(c, v, QStringLiteral("Patient"), q("PatientID"),
              v.value(QStringLiteral("PayerEntityID")));
    if (otherCoverage) {
        putMember(c, v, QStringLiteral("SecondaryInsured"), q("SecondaryInsuredID"),
                  v.value(QStringLiteral("SecondaryPayerEntityID")));
        v[QStringLiteral("SecondaryRelationship")] =
            relationship(otherPlanRelationship(c, q("SecondaryInsuredID"), q("PatientID"),
                                               q("InsuredID"), t("InsuredPatientRelation")));
    }
    putProvider(c, v, QStringLiteral("Billing"), q("BillingProviderID"));
    putProvider(c, v, QStringLiteral("Rendering"), q("RenderingProviderID"));

    const db::Recordset lines =
        c.query(QStringLiteral("SELECT d.*, (SELECT Description FROM Codes_ProcedureCodesCDT k "
                               "WHERE k.Code = d.ProcedureCode LIMIT 1) AS CodeDescription "
                               "FROM ClaimsDetails d WHERE d.ClaimID = ? ORDER BY d.LineID"),
                {claimId});
    QString prosthesis;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const auto lt = [&](const QString& field) { return lines.textAt(row, field).trimmed(); };
        QStringList areas, surfaces, modifiers;
        for (int i = 1; i <= 5; ++i) {
            areas << lt(QStringLiteral("OralCavityArea%1").arg(i));
            surfaces << lt(QStringLiteral("ToothSurface%1").arg(i));
        }
        for (int i = 1; i <= 4; ++i)
            modifiers << lt(QStringLiteral("ProcedureModifier%1").arg(i));
        Values line;
        line[QStringLiteral("LineID")] = lt(QStringLiteral("LineID"));
        line[QStringLiteral("ServiceDate")] =
            formDate(lines.at(row, QStringLiteral("ServiceDate")));
        line[QStringLiteral("OralCavityArea")] = joined(areas, QStringLiteral(" "));
        line[QStringLiteral("ToothNumber")] = lt(QStringLiteral("ToothNumber"));
        // Teeth are numbered in the universal system, which the form calls "JP".
        line[QStringLiteral("ToothSystem")] =
            line.value(QStringLiteral("ToothNumber")).isEmpty() ? QString() : QStringLiteral("JP");
        line[QStringLiteral("ToothSurface")] = joined(surfaces, QString());
        line[QStringLiteral("ProcedureCode")] = lt(QStringLiteral("ProcedureCode"));
        line[QStringLiteral("Modifiers")] = joined(modifiers, QStringLiteral(" "));
        const QVariant qty = lines.at(row, QStringLiteral("Quantity"));
        line[QStringLiteral("Quantity")] =
            qty.isNull() || qty.toString().isEmpty() ? QString() : QString::number(qty.toDouble());
        line[QStringLiteral("Description")] = lt(QStringLiteral("CodeDescription"));
        line[QStringLiteral("Fee")] = amount(lines.at(row, QStringLiteral("Charges")));
        data.lines.push_back(line);

        const QString placement = lt(QStringLiteral("Replacement")).toUpper();
        if (placement == QLatin1String("R") && prosthesis != QLatin1String("Yes")) {
            prosthesis = QStringLiteral("Yes");
            v[QStringLiteral("PriorPlacementDate")] =
                formDate(lines.at(row, QStringLiteral("PriorPlacementDate")));
        } else if (placement == QLatin1String("I") && prosthesis.isEmpty()) {
            prosthesis = QStringLiteral("No");
        }
    }
    v[QStringLiteral("Prosthesis")] = prosthesis;
    return data;
}

} // namespace print
