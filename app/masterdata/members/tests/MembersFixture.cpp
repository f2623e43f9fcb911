/*
 * Seeds payers, members and member numbers with plain SQL, so that a test starts from known rows
 * without relying on the store it checks. addMember calls addNumber, which gives every member a
 * first number; a test calls addNumber again for a further payer.
 */
#include "app/masterdata/members/tests/MembersFixture.h"

void MembersTest::addPayers()
{
    const char* sql = "INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active) "
                      "VALUES (?, ?, ?, ?)";
    exec(sql, {10, "I", "ACME DENTAL", 1});
    exec(sql, {20, "I", "BETA CARE", 1});
    exec(sql, {30, "I", "ACORN PLAN", 1});
    exec(sql, {40, "I", "ZETA OLD", 0});
    exec(sql, {-5, "M", "PAPER PAYER", 1});
}

void MembersTest::addMember(int id, const QString& last, const QString& first, int payer,
                            const QString& memberNo, int subsId, bool active)
{
    // A subsId of 0 makes an insured with relation 18, and another value makes a dependant with
    // 19.
    exec("INSERT INTO Members (MemberID, SubsID, SubsIDPayerID, RelCond, EntityType, FirstName, "
         "LastName, MiddleName, BirthDate, Sex, AddressLine1, AddressLine2, City, State, ZipCode, "
         "Active) "
         "VALUES (?, ?, ?, ?, 1, ?, ?, '', '1980-01-01 00:00:00', 'M', '1 MAIN ST', '', 'AUSTIN', "
         "'TX', '78701', ?)",
         {id, subsId, payer, subsId == 0 ? "18" : "19", first, last, active ? 1 : 0});
    addNumber(id, payer, memberNo);
}

void MembersTest::addNumber(int memberId, int payer, const QString& memberNo)
{
    // RecIndex is the member's present count plus one, so a first number gets 1 and the next gets
    // 2. This is why memberId is bound twice.
    exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo, GroupNo, RecIndex, GroupName) "
         "VALUES (?, ?, ?, '', (SELECT COUNT(*) + 1 FROM MemberNoXPayers WHERE MemberID = ?), '')",
         {payer, memberId, memberNo, memberId});
}
