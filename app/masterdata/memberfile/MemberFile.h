#pragma once

#include "app/masterdata/members/MemberStore.h"

#include <QString>

// The member file: one 659-character fixed-width record a line (CR LF), Latin-1, each
// record one member number of a member at a payer with the member's personal fields.
namespace memberfile {

constexpr int kRecordLength = 659;
constexpr int kShortRecordLength = 658; // without the action
constexpr int kRecordBytes = 661;       // with its CR LF: the unit of the size estimate

// The fields in record order, 1-based positions.
enum Field {
    kFirstName,
    kLastName,
    kMiddleName,
    kBirthDate,
    kSex,
    kWeight,
    kPregnancyInd,
    kAddressLine1,
    kAddressLine2,
    kCity,
    kState,
    kZipCode,
    kCountry,
    kNotes,
    kSSN,
    kPayerID,
    kMemberID,
    kGroupNumber,
    kRelationCondition,
    kInsuredMemberNumber,
    kInsuredGroupNumber,
    kActive,
    kAction,
    kFieldCount
};

struct FieldSpec
{
    const char* name;
    int position;
    int length;
};
extern const FieldSpec kFields[kFieldCount];

// The SSN of a member who has none.
inline const QString kNoSSN = QStringLiteral("999999999");

// strText left-aligned in lngSize characters: cut or padded with blanks.
QString PaddField(const QString& strText, int lngSize);

// The trimmed text of a field of the record.
QString fieldText(const QString& record, Field f);

// A record from its field values in record order (kFieldCount of them); a field's line
// breaks and tabs become blanks, so the record stays one line.
QString buildRecord(const QStringList& values);

// The reason the record (converted: upper case, apostrophes blank) is refused, or "".
QString ValidateMemberRecord(const QString& record);

// A record that passed the checks, as the import reads it.
struct MemberLine
{
    members::MemberRecord member; // SSN "" for "999999999"; no MemberID, SubsID or payer
    bool noSSN = false;           // the file said "999999999"
    QString payerId;              // the payer's identifier (ETIN)
    QString memberNo;
    QString groupNo;
    QString insuredMemberNo;
    QString insuredGroupNo;
    QChar action; // 'A' insert, 'U' update or insert
    bool isInsured() const { return member.relCond == QLatin1String("18"); }
};
MemberLine parseMemberRecord(const QString& record);

} // namespace memberfile
