#include "claimfile/ClaimVariableMap.h"

#include "claimfile/BuildState.h"
#include "platform/com/MvError.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"

#include <QDate>
#include <QSet>
#include <QTime>

#include <optional>

namespace {

struct TableEntry
{
    const char* variable;
    const char* column;
};

// Order as the map has always been filled.
const TableEntry kEntries[] = {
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
ClaimVariableMap::Kind kindOf(const QString& c)
{
    static const QSet<QString> money = {"ClaimTotal", "AmountPaid", "OtherFee", "Charges", "Rate"};
    static const QSet<QString> yesNo = {"ActualServices",
                                        "EPSDT",
                                        "OrthTreatment",
                                        "CondRelAutoAccident",
                                        "CondRelEmployment",
                                        "CondRelOtherAccident",
                                        "CondRelAnotherParty",
                                        "RenProvUseNPI",
                                        "UseNPI"};
    static const QSet<QString> dates = {
        "CondRelAutoAccidentDate", "OrthApplianceDatePlaced", "ReferralDate",    "ServiceDate",
        "PriorPlacementDate",      "InsuredBirthDate",        "PatientBirthDate"};
    using Kind = ClaimVariableMap::Kind;
    if (dates.contains(c))
        return Kind::Date;
    if (yesNo.contains(c))
        return Kind::YesNo;
    if (money.contains(c))
        return Kind::Money;
    return Kind::Plain;
}

QString numberText(const QVariant& value)
{
    const int type = value.typeId();
    // Most values are text: shared as they are, not converted.
    if (type == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    if (type == QMetaType::Double || type == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

// "YYYYMMDD" of a valid date, as QDate::toString writes it for the years of four digits.
QString compactDate(const QDate& d)
{
    const int y = d.year();
    if (y < 1000 || y > 9999)
        return d.toString(QStringLiteral("yyyyMMdd"));
    const int digits[] = {y / 1000,       y / 100 % 10,   y / 10 % 10,  y % 10,
                          d.month() / 10, d.month() % 10, d.day() / 10, d.day() % 10};
    QString out(8, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        out[i] = QLatin1Char(char('0' + digits[i]));
    return out;
}

// "YYYYMMDD" of a date in the stored form ("yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss") read
// digit by digit, as the database layer reads it; nothing for any other text, which takes
// the general way.
std::optional<QString> storedDate(const QString& s)
{
    const qsizetype n = s.size();
    if ((n != 10 && n != 19) || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return std::nullopt;
    if (n == 19 &&
        (s[10] != QLatin1Char(' ') || s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':')))
        return std::nullopt;
    const auto digits = [&](qsizetype at, qsizetype count) {
        int v = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = s[i].unicode();
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 1000 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return std::nullopt;
    if (n == 19) {
        const int h = digits(11, 2), mi = digits(14, 2), sec = digits(17, 2);
        if (h < 0 || mi < 0 || sec < 0 || !QTime::isValid(h, mi, sec))
            return std::nullopt;
    }
    QString out(8, Qt::Uninitialized);
    for (qsizetype i = 0, j = 0; i < 10; ++i) {
        if (i != 4 && i != 7)
            out[j++] = s[i];
    }
    return out;
}

// The plain decimal of an amount in ten-thousandths, without trailing zeros: "123.45".
QString moneyText(const db::Money& amount)
{
    const qint64 raw = amount.raw();
    const quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    QString s = QString::number(magnitude / quint64(db::Money::kScale));
    quint64 fraction = magnitude % quint64(db::Money::kScale);
    if (fraction) {
        int places = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        s += QLatin1Char('.') + QString::number(fraction).rightJustified(places, QLatin1Char('0'));
    }
    return raw < 0 ? QLatin1Char('-') + s : s;
}

QString kindText(ClaimVariableMap::Kind kind, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case ClaimVariableMap::Kind::Date:
        return ClaimVariableMap::dateText(value);
    case ClaimVariableMap::Kind::YesNo:
        return db::isYes(value) ? QStringLiteral("True") : QStringLiteral("False");
    case ClaimVariableMap::Kind::Money:
        return moneyText(db::Money::fromVariant(value));
    case ClaimVariableMap::Kind::Plain:
        break;
    }
    return numberText(value);
}

[[noreturn]] void fail(int number, const QString& description, std::string_view name)
{
    throw MvError(kObjectErrorBase + number, QStringLiteral("GetClaimVariable"),
                  description + QStringLiteral(". Variable Name: ") +
                      QLatin1String(name.data(), qsizetype(name.size())));
}

} // namespace

void ClaimVariableMap::LoadVariableMap()
{
    entries_.clear();
    index_.clear();
    for (const auto& e : kEntries) {
        Entry entry;
        entry.column = QString::fromLatin1(e.column);
        entry.noColumn = entry.column == QLatin1String(kNoColumn);
        entry.kind = kindOf(entry.column);
        // A name given twice keeps its last column, as an insert into the map would.
        const auto [it, added] = index_.emplace(e.variable, int(entries_.size()));
        if (added)
            entries_.push_back(entry);
        else
            entries_[size_t(it->second)] = entry;
    }
}

QString ClaimVariableMap::column(const QString& variable) const
{
    const QByteArray name = variable.toLatin1();
    const auto it = index_.find(std::string_view(name.constData(), size_t(name.size())));
    return it == index_.end() ? QString() : entries_[size_t(it->second)].column;
}

QString ClaimVariableMap::dateText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyyMMdd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    if (value.typeId() == QMetaType::QString) {
        if (const auto stored = storedDate(*static_cast<const QString*>(value.constData())))
            return *stored;
    }
    QDate d = db::toDate(value);
    if (d.isValid())
        return compactDate(d);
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
    return kindText(kindOf(column), value);
}

int ClaimVariableMap::entryOf(std::string_view name) const
{
    const auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

QString ClaimVariableMap::entryText(int entry, const QVariant& value) const
{
    return kindText(entries_[size_t(entry)].kind, value);
}

QString ClaimVariableMap::variableText(const BuildState& state, std::string_view name) const
{
    const auto it = index_.find(name);
    if (it == index_.end())
        fail(1300,
             QStringLiteral("Item cannot be found in the collection corresponding to the "
                            "requested name or ordinal."),
             name);
    const Entry& entry = entries_[size_t(it->second)];
    if (entry.noColumn)
        return QString();
    const db::Recordset& rows = state.lngCurrentLine != 0 ? state.oLineRows : state.oClaimRows;
    if (rows.eof())
        fail(1301,
             QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
             name);
    try {
        return kindText(entry.kind, rows.value(entry.column));
    } catch (const MvError& e) {
        throw MvError(e.number(), e.source(),
                      e.description() + QStringLiteral(". Variable Name: ") +
                          QLatin1String(name.data(), qsizetype(name.size())));
    }
}

QString ClaimVariableMap::GetClaimVariable(const BuildState& state, const QString& variable) const
{
    QString name = variable;
    if (state.lngCurrentLine > 0)
        name.chop(QString::number(state.lngCurrentLine).size() + 1);
    // Variable names are ASCII; one that is not names no variable.
    const QByteArray latin1 = name.toLatin1();
    if (QString::fromLatin1(latin1) != name)
        throw MvError(kObjectErrorBase + 1300, QStringLiteral("GetClaimVariable"),
                      QStringLiteral("Item cannot be found in the collection corresponding to "
                                     "the requested name or ordinal.. Variable Name: ") +
                          name);
    return variableText(state, std::string_view(latin1.constData(), size_t(latin1.size())));
}
