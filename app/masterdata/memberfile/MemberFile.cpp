#include "app/masterdata/memberfile/MemberFile.h"

#include "app/claims/store/mFieldValidators.h"
#include "app/masterdata/fixedwidth/FixedWidthImport.h"

#include <QStringList>

namespace memberfile {

const FieldSpec kFields[kFieldCount] = {
    {"FirstName", 1, 25},
    {"LastName", 26, 35},
    {"MiddleName", 61, 25},
    {"BirthDate", 86, 8},
    {"Sex", 94, 1},
    {"Weight", 95, 3},
    {"PregnancyInd", 98, 1},
    {"AddressLine1", 99, 55},
    {"AddressLine2", 154, 55},
    {"City", 209, 30},
    {"State", 239, 2},
    {"ZipCode", 241, 15},
    {"Country", 256, 50},
    {"Notes", 306, 80},
    {"SSN", 386, 20},
    {"PayerID", 406, 50},
    {"MemberID", 456, 80},
    {"GroupNumber", 536, 20},
    {"RelationCondition", 556, 2},
    {"InsuredMemberNumber", 558, 80},
    {"InsuredGroupNumber", 638, 20},
    {"Active", 658, 1},
    {"Action", 659, 1},
};

namespace {

QString withoutZipSeparators(const QString& zip)
{
    QString s = zip;
    s.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    return s;
}

// Digits with an optional sign and decimal point ("150", "-3", "1.5", ".5").
bool isNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

// The field's text without copying it: the checks only look.
QStringView view(const QString& record, Field f)
{
    return QStringView(record).mid(kFields[f].position - 1, kFields[f].length).trimmed();
}

qsizetype zipLength(QStringView zip)
{
    qsizetype n = 0;
    for (const QChar c : zip)
        if (c != u'-' && c != u' ')
            ++n;
    return n;
}

const QStringList& relationCodes()
{
    static const QStringList codes{"01", "18", "04", "05", "07", "09", "10", "15", "19",
                                   "20", "21", "22", "23", "24", "29", "32", "33", "34",
                                   "36", "39", "40", "41", "43", "53", "G8"};
    return codes;
}

} // namespace

QString PaddField(const QString& strText, int lngSize)
{
    return strText.left(lngSize).leftJustified(lngSize, QLatin1Char(' '));
}

QString fieldText(const QString& record, Field f)
{
    return fixedwidth::field(record, kFields[f].position, kFields[f].length);
}

QString buildRecord(const QStringList& values)
{
    QString record;
    record.reserve(kRecordLength);
    for (int f = 0; f < kFieldCount; ++f) {
        QString value = f < values.size() ? values[f] : QString();
        for (QChar& c : value)
            if (c.unicode() < 0x20)
                c = QLatin1Char(' ');
        record += PaddField(value, kFields[f].length);
    }
    return record;
}

QString ValidateMemberRecord(const QString& input)
{
    const QString record = input.size() == kShortRecordLength ? input + QLatin1Char(' ') : input;
    if (record.size() != kRecordLength)
        return QStringLiteral("INCORRECT RECORD LENGTH");
    if (view(record, kLastName).isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: LASTNAME");
    const QStringView birth = view(record, kBirthDate);
    if (birth.isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: BIRTHDATE");
    if (!fixedwidth::dateFromYmd(birth.toString()).isValid())
        return QStringLiteral("INVALID BIRTHDATE");
    const QStringView sex = view(record, kSex);
    if (sex.isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: SEX");
    if (sex != QLatin1String("F") && sex != QLatin1String("M"))
        return QStringLiteral("INVALID SEX");
    const QStringView weight = view(record, kWeight);
    if (!weight.isEmpty() && !isNumber(weight))
        return QStringLiteral("INVALID WEIGHT");
    const QStringView pregnancy = view(record, kPregnancyInd);
    if (!pregnancy.isEmpty() && pregnancy != QLatin1String("N") && pregnancy != QLatin1String("Y"))
        return QStringLiteral("INVALID PREGNANCY INDICATOR");
    if (view(record, kAddressLine1).isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: ADDRESS LINE 1");
    if (view(record, kCity).isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: CITY");
    if (view(record, kState).isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: STATE");
    const qsizetype zip = zipLength(view(record, kZipCode));
    if (zip != 5 && zip != 9)
        return QStringLiteral("INVALID FIELD LENGTH: ZIP CODE");
    if (view(record, kPayerID).isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: PAYER IDENTIFICATION");
    if (view(record, kMemberID).isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: MEMBER ID");
    const QStringView ssn = view(record, kSSN);
    if (ssn.isEmpty())
        return QStringLiteral("MISSING REQUIRED FIELD: SSN");
    if (ssn.size() != 9)
        return QStringLiteral("INVALID FIELD LENGTH: SSN");
    if (!relationCodes().contains(view(record, kRelationCondition).toString()))
        return QStringLiteral("INVALID RELATION CODE");
    const QStringView active = view(record, kActive);
    if (!active.isEmpty() && active != QLatin1String("Y") && active != QLatin1String("N"))
        return QStringLiteral("INVALID ACTIVE CODE");
    if (!mFormValidation::HasOnlyAllowedChars(record))
        return QStringLiteral("INVALID CHARACTERS WERE FOUND");
    return {};
}

MemberLine parseMemberRecord(const QString& input)
{
    const QString record = input.size() == kShortRecordLength ? input + QLatin1Char('U') : input;
    MemberLine line;
    members::MemberRecord& m = line.member;
    m.firstName = fieldText(record, kFirstName);
    m.lastName = fieldText(record, kLastName);
    m.middleName = fieldText(record, kMiddleName);
    m.birthDate = fixedwidth::dateFromYmd(fieldText(record, kBirthDate));
    m.sex = fieldText(record, kSex);
    const QString weight = fieldText(record, kWeight);
    bool numeric = false;
    const double w = weight.toDouble(&numeric);
    m.weight = numeric && w > 0 ? QVariant(w) : QVariant();
    const QString pregnancy = fieldText(record, kPregnancyInd);
    m.pregnancyInd = pregnancy.isEmpty() ? QStringLiteral("N") : pregnancy;
    m.addressLine1 = fieldText(record, kAddressLine1);
    m.addressLine2 = fieldText(record, kAddressLine2);
    m.city = fieldText(record, kCity);
    m.state = fieldText(record, kState);
    m.zipCode = withoutZipSeparators(fieldText(record, kZipCode));
    m.country = fieldText(record, kCountry);
    m.notes = fieldText(record, kNotes);
    const QString ssn = fieldText(record, kSSN);
    line.noSSN = ssn == kNoSSN;
    m.ssn = line.noSSN ? QStringLiteral("") : ssn;
    m.relCond = fieldText(record, kRelationCondition);
    m.active = fieldText(record, kActive) != QLatin1String("N");
    m.entityType = m.firstName.isEmpty() ? 2 : 1;
    m.infoReleaseCode = QStringLiteral("Y");
    line.payerId = fieldText(record, kPayerID);
    line.memberNo = fieldText(record, kMemberID);
    line.groupNo = fieldText(record, kGroupNumber);
    line.insuredMemberNo = fieldText(record, kInsuredMemberNumber);
    line.insuredGroupNo = fieldText(record, kInsuredGroupNumber);
    line.action =
        fieldText(record, kAction) == QLatin1String("A") ? QLatin1Char('A') : QLatin1Char('U');
    return line;
}

} // namespace memberfile
