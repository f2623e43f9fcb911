/*
 * Exercises saveMember, loadMember and deleteMember directly against the fixture's database,
 * without driving a window. Each test seeds rows through the fixture or builds a record, calls the
 * store on the context's connection, and reads the tables back with scalar(), so the stored result
 * is checked apart from the store's own reading. New member numbers travel as rows of variants in
 * grid::PendingChanges. A refused save or delete is expected to throw MvError and to leave the
 * tables as they were.
 */
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/MemberStore.h"
#include "app/masterdata/members/tests/MembersFixture.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

using namespace members;

namespace {

// The member ID stays 0 because a new member has none yet. The first test finds both of its rows
// under MemberID 1, so saving has to fill in the real ID.
QVariantList numberRow(int payer, const QString& no, int recIndex)
{
    QVariantList r(kNoColumnCount);
    r[kNoPayerID] = payer;
    r[kNoMemberID] = 0;
    r[kNoMemberNo] = no;
    r[kNoGroupNo] = QString("");
    r[kNoRecIndex] = recIndex;
    r[kNoGroupName] = QString("");
    return r;
}

// memberId is left unset, which makes saveMember insert; a test that wants an update sets it
// afterwards. The lower-case texts make upper-casing visible: "lee" is read back as "LEE".
MemberRecord sampleMember()
{
    MemberRecord m;
    m.relCond = "18";
    m.entityType = 1;
    m.firstName = "ann";
    m.lastName = "lee";
    m.birthDate = QDate(1980, 2, 3);
    m.sex = "F";
    m.addressLine1 = "1 main st";
    m.city = "austin";
    m.state = "TX";
    m.zipCode = "78701";
    return m;
}

} // namespace

TEST_F(MembersTest, FirstMemberGetsOneAndItsRowsFollow)
{
    addPayers();
    MemberRecord m = sampleMember();
    grid::PendingChanges numbers;
    numbers.added = {numberRow(10, "a1", 1), numberRow(20, "b2", 2)};
    saveMember(*context.connection, m, numbers);
    EXPECT_EQ(m.memberId, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers WHERE MemberID = 1").toInt(), 2);
    EXPECT_EQ(scalar("SELECT MemberNo FROM MemberNoXPayers WHERE PayerID = 10").toString(), "A1");

    const auto loaded = loadMember(*context.connection, 1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->lastName, "LEE");
    EXPECT_EQ(loaded->birthDate, QDate(1980, 2, 3));
    EXPECT_TRUE(loaded->weight.isNull());
    // typeof tells an empty text from NULL, which toString() would blur. sampleMember sets neither
    // SSN nor Country, yet both must be stored as text.
    EXPECT_EQ(scalar("SELECT typeof(SSN) || ':' || typeof(Country) || ':' || Active || ':' || "
                     "InfoReleaseCode FROM Members")
                  .toString(),
              "text:text:1:Y");
}

TEST_F(MembersTest, DuplicatePayerSaveLosesNothing)
{
    addPayers();
    addMember(1, "LEE", "ANN", 10, "A1");
    MemberRecord m = sampleMember();
    m.memberId = 1;
    m.lastName = "CHANGED";
    grid::PendingChanges numbers;
    // Member 1 already has A1 at payer 10, so a second number there is refused. The new last name
    // is part of the same save and must not survive either.
    numbers.added = {numberRow(10, "A2", 2)};
    EXPECT_THROW(saveMember(*context.connection, m, numbers), MvError);
    EXPECT_EQ(scalar("SELECT LastName FROM Members WHERE MemberID = 1").toString(), "LEE");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers").toInt(), 1);

    MemberRecord fresh = sampleMember();
    // This time the clash is inside the batch, as both rows name payer 20. The new member's own
    // row must not outlast the failure, so the count stays at 1.
    numbers.added = {numberRow(20, "X", 1), numberRow(20, "Y", 2)};
    EXPECT_THROW(saveMember(*context.connection, fresh, numbers), MvError);
    EXPECT_EQ(fresh.memberId, 0); // a retry inserts again rather than updating nothing
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members").toInt(), 1);
}

TEST_F(MembersTest, DeleteRemovesNumbersAndRefusesLinkedMembers)
{
    addPayers();
    addMember(1, "LEE", "ANN", 10, "A1");
    addNumber(1, 20, "B1");
    addMember(2, "LEE", "KID", 10, "A1", 1);
    addMember(3, "ROE", "BOB", 10, "R1");
    exec("INSERT INTO Claims (TerciaryInsuredID) VALUES (3)");

    struct Case
    {
        int id;
        const char* refusal;
    } cases[] = {
        {1, "dependents"}, // the insured of member 2
        {3, "claims"},     // tertiary insured of a claim
    };
    for (const auto& c : cases) {
        try {
            deleteMember(*context.connection, c.id);
            ADD_FAILURE() << c.id;
        } catch (const MvError& e) {
            EXPECT_TRUE(e.description().contains(c.refusal)) << e.description().toStdString();
        }
        // A refused delete must leave the numbers too: A1 and B1 for member 1, R1 for member 3.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers WHERE MemberID = ?", {c.id}).toInt(),
                  c.id == 1 ? 2 : 1);
    }
    deleteMember(*context.connection, 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members WHERE MemberID = 2").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers WHERE MemberID = 2").toInt(), 0);
    deleteMember(*context.connection, 1); // no dependants left
    // R1 of member 3 is what remains.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers").toInt(), 1);
}
