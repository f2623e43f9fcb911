#include "app/masterdata/memberfile/MemberFile.h"
#include "app/masterdata/memberfile/tests/MemberFileFixture.h"

using namespace memberfile;

TEST(MemberRecordLayout, EveryFieldAtItsPositionWidthAndCut)
{
    // Each field filled to one character past its width with its own letter pattern: the
    // record keeps exactly the width, the field reads back cut, a null field is blanks.
    struct Case
    {
        Field field;
        const char* name;
        int position, length;
    } cases[] = {
        {kFirstName, "FirstName", 1, 25},
        {kLastName, "LastName", 26, 35},
        {kMiddleName, "MiddleName", 61, 25},
        {kBirthDate, "BirthDate", 86, 8},
        {kSex, "Sex", 94, 1},
        {kWeight, "Weight", 95, 3},
        {kPregnancyInd, "PregnancyInd", 98, 1},
        {kAddressLine1, "AddressLine1", 99, 55},
        {kAddressLine2, "AddressLine2", 154, 55},
        {kCity, "City", 209, 30},
        {kState, "State", 239, 2},
        {kZipCode, "ZipCode", 241, 15},
        {kCountry, "Country", 256, 50},
        {kNotes, "Notes", 306, 80},
        {kSSN, "SSN", 386, 20},
        {kPayerID, "PayerID", 406, 50},
        {kMemberID, "MemberID", 456, 80},
        {kGroupNumber, "GroupNumber", 536, 20},
        {kRelationCondition, "RelationCondition", 556, 2},
        {kInsuredMemberNumber, "InsuredMemberNumber", 558, 80},
        {kInsuredGroupNumber, "InsuredGroupNumber", 638, 20},
        {kActive, "Active", 658, 1},
        {kAction, "Action", 659, 1},
    };
    ASSERT_EQ(std::size(cases), size_t(kFieldCount));
    int next = 1;
    for (const Case& c : cases) {
        EXPECT_STREQ(kFields[c.field].name, c.name);
        EXPECT_EQ(kFields[c.field].position, c.position) << c.name;
        EXPECT_EQ(kFields[c.field].length, c.length) << c.name;
        EXPECT_EQ(c.position, next) << c.name; // no gap, no overlap
        next += c.length;

        QStringList values;
        for (int f = 0; f < kFieldCount; ++f)
            values << QString();
        const QString full = QString(c.length, QLatin1Char('A')) + QLatin1Char('Z');
        values[c.field] = full;
        const QString record = buildRecord(values);
        ASSERT_EQ(record.size(), kRecordLength);
        EXPECT_EQ(fieldText(record, c.field), full.left(c.length)) << c.name;
        EXPECT_EQ(record.count(QLatin1Char('A')), c.length) << c.name;
        EXPECT_EQ(record.count(QLatin1Char(' ')), kRecordLength - c.length) << c.name;
    }
    EXPECT_EQ(next, kRecordLength + 1);

    EXPECT_EQ(PaddField("ABC", 5), "ABC  ");
    EXPECT_EQ(PaddField("ABCDEF", 4), "ABCD");
    EXPECT_EQ(PaddField(QString(), 3), "   ");
    // A line break inside a value (notes typed on several lines) never splits the record.
    QStringList values(kFieldCount);
    values[kNotes] = "FIRST\r\nSECOND\tTAB";
    EXPECT_EQ(fieldText(buildRecord(values), kNotes), "FIRST  SECOND TAB");
}

TEST(MemberRecordLayout, ValuesAsTheImportReadsThem)
{
    const MemberLine l = parseMemberRecord(memberRecord({{kZipCode, "78701-12 34"},
                                                         {kWeight, "0"},
                                                         {kPregnancyInd, ""},
                                                         {kActive, ""},
                                                         {kFirstName, ""},
                                                         {kSSN, "999999999"},
                                                         {kAction, "X"}}));
    EXPECT_EQ(l.member.zipCode, "787011234");
    EXPECT_FALSE(l.member.weight.isValid());
    EXPECT_EQ(l.member.pregnancyInd, "N");
    EXPECT_TRUE(l.member.active);
    EXPECT_EQ(l.member.entityType, 2);
    EXPECT_TRUE(l.noSSN);
    EXPECT_EQ(l.member.ssn, "");
    EXPECT_EQ(l.action, QLatin1Char('U'));
    EXPECT_EQ(l.member.birthDate, QDate(1980, 2, 15));

    struct Case
    {
        const char* weight;
        QVariant stored;
    } weights[] = {{"150", 150.0}, {"", QVariant()}, {"-3", QVariant()}, {"1.5", 1.5}};
    for (const Case& c : weights)
        EXPECT_EQ(parseMemberRecord(memberRecord({{kWeight, c.weight}})).member.weight, c.stored)
            << c.weight;

    const MemberLine a = parseMemberRecord(memberRecord({{kAction, "A"}, {kActive, "N"}}));
    EXPECT_EQ(a.action, QLatin1Char('A'));
    EXPECT_FALSE(a.member.active);
    EXPECT_EQ(a.member.entityType, 1);
    // 658 characters: the action "U".
    EXPECT_EQ(parseMemberRecord(memberRecord({{kAction, "A"}}).left(658)).action, QLatin1Char('U'));
}

TEST(MemberRecordChecks, NineteenChecksInTheirOrder)
{
    // Each row breaks its check and every later one, so only the order can give the
    // expected first reason.
    struct Case
    {
        std::map<Field, QString> fields;
        const char* message;
    } cases[] = {
        {{{kLastName, ""}, {kBirthDate, ""}}, "MISSING REQUIRED FIELD: LASTNAME"},
        {{{kBirthDate, ""}, {kSex, ""}}, "MISSING REQUIRED FIELD: BIRTHDATE"},
        {{{kBirthDate, "19800230"}, {kSex, ""}}, "INVALID BIRTHDATE"},
        {{{kBirthDate, "1980021"}, {kSex, ""}}, "INVALID BIRTHDATE"},  // seven digits
        {{{kBirthDate, "02151980"}, {kSex, ""}}, "INVALID BIRTHDATE"}, // month, day, year
        {{{kBirthDate, "1980-2-1"}, {kSex, ""}}, "INVALID BIRTHDATE"},
        {{{kSex, ""}, {kWeight, "X"}}, "MISSING REQUIRED FIELD: SEX"},
        {{{kSex, "U"}, {kWeight, "X"}}, "INVALID SEX"},
        {{{kWeight, "1X"}, {kPregnancyInd, "Q"}}, "INVALID WEIGHT"},
        {{{kPregnancyInd, "Q"}, {kAddressLine1, ""}}, "INVALID PREGNANCY INDICATOR"},
        {{{kAddressLine1, ""}, {kCity, ""}}, "MISSING REQUIRED FIELD: ADDRESS LINE 1"},
        {{{kCity, ""}, {kState, ""}}, "MISSING REQUIRED FIELD: CITY"},
        {{{kState, ""}, {kZipCode, ""}}, "MISSING REQUIRED FIELD: STATE"},
        {{{kZipCode, "7870"}, {kPayerID, ""}}, "INVALID FIELD LENGTH: ZIP CODE"},
        {{{kZipCode, "78701-12"}, {kPayerID, ""}}, "INVALID FIELD LENGTH: ZIP CODE"},
        {{{kPayerID, ""}, {kMemberID, ""}}, "MISSING REQUIRED FIELD: PAYER IDENTIFICATION"},
        {{{kMemberID, ""}, {kSSN, ""}}, "MISSING REQUIRED FIELD: MEMBER ID"},
        {{{kSSN, ""}, {kRelationCondition, "99"}}, "MISSING REQUIRED FIELD: SSN"},
        {{{kSSN, "12345678"}, {kRelationCondition, "99"}}, "INVALID FIELD LENGTH: SSN"},
        {{{kRelationCondition, "99"}, {kActive, "X"}}, "INVALID RELATION CODE"},
        {{{kActive, "X"}, {kNotes, "A#B"}}, "INVALID ACTIVE CODE"},
        {{{kNotes, "A#B"}}, "INVALID CHARACTERS WERE FOUND"},
        {{{kNotes, "A--B"}}, "INVALID CHARACTERS WERE FOUND"},
        {{{kCity, "AUS\"TIN"}}, "INVALID CHARACTERS WERE FOUND"},
        {{{kAddressLine2, "A\tB"}}, "INVALID CHARACTERS WERE FOUND"},
        {{{kSSN, "12345&789"}}, "INVALID CHARACTERS WERE FOUND"}, // SSN: only check 19
        {{{kAction, "#"}}, "INVALID CHARACTERS WERE FOUND"},
        // Passing records.
        {{}, ""},
        {{{kZipCode, "78701 1234"}, {kWeight, ""}, {kPregnancyInd, ""}, {kActive, ""}}, ""},
        {{{kRelationCondition, "G8"}, {kSSN, "ABCDEFGHI"}, {kAction, "Q"}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateMemberRecord(memberRecord(c.fields)), QString(c.message)) << c.message;

    EXPECT_EQ(ValidateMemberRecord(memberRecord().left(658)), "");
    for (int length : {0, 657, 660})
        EXPECT_EQ(ValidateMemberRecord(memberRecord().leftJustified(length, ' ', true)),
                  "INCORRECT RECORD LENGTH")
            << length;
    // Every code of the list passes check 17, others fail it.
    for (const char* code :
         {"01", "18", "04", "05", "07", "09", "10", "15", "19", "20", "21", "22", "23",
          "24", "29", "32", "33", "34", "36", "39", "40", "41", "43", "53", "G8"})
        EXPECT_EQ(ValidateMemberRecord(memberRecord({{kRelationCondition, code}})), "") << code;
    for (const char* code : {"02", "8", "17", "g8"})
        EXPECT_EQ(ValidateMemberRecord(memberRecord({{kRelationCondition, code}})),
                  "INVALID RELATION CODE")
            << code;
}
