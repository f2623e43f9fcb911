#include "claimfile/ClaimVariableMap.h"

#include "claimfile/BuildState.h"
#include "platform/com/MvError.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"

#include <QDate>
#include <QSet>

namespace {

struct Entry
{
    const char* variable;
    const char* column;
};

// Order as the map has always been filled.
const Entry kEntries[] = {
    {"v2000B_SBR01", "PayerResponsability"},
    {"v2000B_SBR02", "InsuredPatientRelation"},
    {"v2000B_SBR03", "InsuredGroupNumber"},
    {"v2000B_SBR04", "InsuredGroupName"},
    {"v2000B_SBR06", "SecondaryInsuredID"},
    {"v2000B_SBR09", "FilingIndicator"},
    {"v2010BA_NM102", "InsuredType"},
    {"v2010BA_NM103", "InsuredLastName"},
    {"v2010BA_NM104", "InsuredFirstName"},
    {"v2010BA_NM105", "InsuredMiddleName"},
    {"v2010BA_NM107", "@@@"},
    {"v2010BA_NM109", "InsuredID"},
    {"v2010CA_NM103", "PatientLastName"},
    {"v2010CA_NM104", "PatientFirstName"},
    {"v2010CA_NM105", "PatientMiddleName"},
    {"v2010CA_NM107", "@@@"},
    {"v2010CA_NM109", "PatientMemberNo"},
    {"v2010CA_DMG02", "PatientBirthDate"},
    {"v2010CA_DMG03", "PatientSex"},
    {"v2010BA_N301", "InsuredAddress1"},
    {"v2010BA_N302", "InsuredAddress2"},
    {"v2010BA_N401", "InsuredCity"},
    {"v2010BA_N402", "InsuredState"},
    {"v2010BA_N403", "InsuredZipCode"},
    {"v2010BA_DMG02", "InsuredBirthDate"},
    {"v2010BA_DMG03", "InsuredSex"},
    {"v2010BA_REF01_1", "InsuredSSNCode"},
    {"v2010BA_REF02_1", "InsuredSSN"},
    {"v2000C_PAT01", "InsuredPatientRelation"},
    {"v2010CA_N301", "PatientAddress1"},
    {"v2010CA_N302", "PatientAddress2"},
    {"v2010CA_N401", "PatientCity"},
    {"v2010CA_N402", "PatientState"},
    {"v2010CA_N403", "PatientZipCode"},
    {"v2010CA_REF01", "PatientSSNCode"},
    {"v2010CA_REF02", "PatientSSN"},
    {"v2300_CLM01", "ClaimNumber"},
    {"v2300_CLM02", "ClaimTotal"},
    {"v2300_CLM05_01", "Facility"},
    {"v2300_CLM06", "Signature"},
    {"v2300_CLM07", "MedicareAssignment"},
    {"v2300_CLM08", "Signature"},
    {"v2300_CLM09", "InfoReleaseCode"},
    {"v2300_CLM19", "ActualServices"},
    {"CondRelAutoAccident", "CondRelAutoAccident"},
    {"CondRelEmployment", "CondRelEmployment"},
    {"CondRelOtherAccident", "CondRelOtherAccident"},
    {"CondRelAnotherParty", "CondRelAnotherParty"},
    {"v2300_CLM11_04", "CondRelAutoAccidentState"},
    {"v2300_DTP03_439_1", "CondRelAutoAccidentDate"},
    {"v2300_DTP03_452_1", "OrthApplianceDatePlaced"},
    {"v2300_DN102", "OrthMonthRemaining"},
    {"v2300_DN103", "OrthTreatment"},
    {"v2300_DN2_1", "PermanentMissingTeeth"},
    {"v2300_DN2_2", "PrimaryMissingTeeth"},
    {"v2300_AMT02_F5", "AmountPaid"},
    {"v2300_REF_G3", "PreAuthorizationNumber"},
    {"v2300_REF_9F", "ReferralNumber"},
    {"v2300_DTP03_330_1", "ReferralDate"},
    {"v2300_NTE02_1", "Remarks"},
    {"v2310B_NM102", "RenProvEntityType"},
    {"v2310B_NM103", "RenProvLastName"},
    {"v2310B_NM104", "RenProvFirstName"},
    {"v2310B_NM105", "RenProvMiddleName"},
    {"v2310B_NM107", "RenProvNameSuffix"},
    {"v2310B_NM108", "RenProvIDCode"},
    {"v2310B_NM109", "RenProvID"},
    {"v2310B_PRV03", "RenProvTaxonomyCode"},
    {"v2310C_NM101", "OtherFacilityType"},
    {"v2310C_NM102", "@@@"},
    {"v2310C_NM103", "OtherFacilityName"},
    {"v2310C_NM108", "OtherFacilityIDQualifier"},
    {"v2310C_NM109", "OtherFacilityID"},
    {"v2310C_N301", "OtherFacilityAddress"},
    {"v2310C_N302", "@@@"},
    {"v2310C_N401", "OtherFacilityCity"},
    {"v2310C_N402", "OtherFacilityState"},
    {"v2310C_N403", "OtherFacilityZipCode"},
    {"v2300_REF02_F8", "MedicaidResubmitCode"},
    {"v2400_SV301_02", "ProcedureCode"},
    {"v2400_SV301_03", "ProcedureModifier1"},
    {"v2400_SV301_04", "ProcedureModifier2"},
    {"v2400_SV301_05", "ProcedureModifier3"},
    {"v2400_SV301_06", "ProcedureModifier4"},
    {"v2400_SV301_07", "@@@"},
    {"v2400_SV302", "Charges"},
    {"v2400_SV303", "@@@"},
    {"v2400_SV304_01", "OralCavityArea1"},
    {"v2400_SV304_02", "OralCavityArea2"},
    {"v2400_SV304_03", "OralCavityArea3"},
    {"v2400_SV304_04", "OralCavityArea4"},
    {"v2400_SV304_05", "OralCavityArea5"},
    {"v2400_SV305", "Replacement"},
    {"v2400_SV306", "Quantity"},
    {"v2400_DTP03_472", "ServiceDate"},
    {"v2400_DTP03_441", "PriorPlacementDate"},
    {"v2400_REF02_6R", "LineID"},
    {"v2400_TOO02", "ToothNumber"},
    {"v2400_TOO03_01", "ToothSurface1"},
    {"v2400_TOO03_02", "ToothSurface2"},
    {"v2400_TOO03_03", "ToothSurface3"},
    {"v2400_TOO03_04", "ToothSurface4"},
    {"v2400_TOO03_05", "ToothSurface5"},
};

// SQLite keeps no column types of its own, so the kind of a value comes from its column.
bool isMoneyColumn(const QString& c)
{
    static const QSet<QString> columns = {"ClaimTotal", "AmountPaid", "OtherFee", "Charges",
                                          "Rate"};
    return columns.contains(c);
}
bool isYesNoColumn(const QString& c)
{
    static const QSet<QString> columns = {"ActualServices",
                                          "EPSDT",
                                          "OrthTreatment",
                                          "CondRelAutoAccident",
                                          "CondRelEmployment",
                                          "CondRelOtherAccident",
                                          "CondRelAnotherParty",
                                          "RenProvUseNPI",
                                          "UseNPI"};
    return columns.contains(c);
}
bool isDateColumn(const QString& c)
{
    static const QSet<QString> columns = {
        "CondRelAutoAccidentDate", "OrthApplianceDatePlaced", "ReferralDate",    "ServiceDate",
        "PriorPlacementDate",      "InsuredBirthDate",        "PatientBirthDate"};
    return columns.contains(c);
}

QString numberText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

} // namespace

void ClaimVariableMap::LoadVariableMap()
{
    map_.clear();
    for (const auto& e : kEntries)
        map_.insert(QString::fromLatin1(e.variable), QString::fromLatin1(e.column));
}

QString ClaimVariableMap::column(const QString& variable) const
{
    return map_.value(variable);
}

QString ClaimVariableMap::dateText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyyMMdd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    QDate d = db::toDate(value);
    const QString day = value.toString().trimmed().section(QLatin1Char(' '), 0, 0);
    for (const char* form : {"yyyy-MM-dd", "M/d/yyyy", "yyyyMMdd"}) {
        if (d.isValid())
            break;
        d = QDate::fromString(day, QString::fromLatin1(form));
    }
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString ClaimVariableMap::valueText(const QString& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isDateColumn(column))
        return dateText(value);
    if (isYesNoColumn(column))
        return db::isYes(value) ? QStringLiteral("True") : QStringLiteral("False");
    if (isMoneyColumn(column)) {
        QString s = db::Money::fromVariant(value).toString(4);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    return numberText(value);
}

QString ClaimVariableMap::GetClaimVariable(const BuildState& state, const QString& variable) const
{
    QString name = variable;
    if (state.lngCurrentLine > 0)
        name.chop(QString::number(state.lngCurrentLine).size() + 1);
    try {
        const auto it = map_.constFind(name);
        if (it == map_.constEnd())
            throw MvError(kObjectErrorBase + 1300, QStringLiteral("GetClaimVariable"),
                          QStringLiteral("Item cannot be found in the collection corresponding "
                                         "to the requested name or ordinal."));
        if (*it == QLatin1String(kNoColumn))
            return QString();
        const db::Recordset& rows = state.lngCurrentLine != 0 ? state.oLineRows : state.oClaimRows;
        if (rows.eof())
            throw MvError(kObjectErrorBase + 1301, QStringLiteral("GetClaimVariable"),
                          QStringLiteral("Either BOF or EOF is True, or the current record has "
                                         "been deleted."));
        return valueText(*it, rows.value(*it));
    } catch (const MvError& e) {
        throw MvError(e.number(), e.source(),
                      e.description() + QStringLiteral(". Variable Name: ") + name);
    }
}
