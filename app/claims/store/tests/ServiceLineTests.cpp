// The claim's service lines as part of the claim value: read with it, written with it in
// the save's one transaction.
#include "app/claims/store/ClaimStore.h"
#include "app/claims/store/ServiceLine.h"
#include "app/claims/store/tests/StoreFixture.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

namespace {

// Builds an unsaved line with a fixed service date and leaves the claim and line numbers for the
// save to fill. Charges are rate times quantity in cents, with any fraction cut off: 5500 at
// quantity 2 gives 11000.
claimstore::ServiceLine line(const QString& code, qint64 rateCents, double quantity = 1)
{
    claimstore::ServiceLine l;
    l.serviceDate = QDate(2026, 11, 2);
    l.procedureCode = code;
    l.quantity = quantity;
    l.rate = db::Money::fromCents(rateCents);
    l.charges = db::Money::fromCents(static_cast<qint64>(rateCents * quantity));
    return l;
}

} // namespace

class ServiceLineTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because addBatch and addClaim write to the database it
        // prepares.
        StoreTest::SetUp();
        claimId = addClaim(addBatch("20261219001", "S"), "C1", "S");
    }
    // Inserts by plain SQL, past the claim store, so the code is stored exactly as given, small
    // letters included. Amounts are kept in ten-thousandths, so 100000 stands for 10.00.
    void storeLine(qint32 claim, int lineId, const QString& code)
    {
        exec("INSERT INTO ClaimsDetails (ClaimID, LineID, ServiceDate, ProcedureCode, Quantity, "
             "Rate, Charges) VALUES (?, ?, '2026-11-02 00:00:00', ?, 1, 100000, 100000)",
             {claim, lineId, code});
    }
    // Joins number and code, as in 1:D0120, so one comparison covers the content, the order and
    // the numbering of a claim's lines.
    QStringList storedCodes(qint32 claim)
    {
        QStringList codes;
        const db::Recordset rs = context.connection->query(
            "SELECT LineID, ProcedureCode FROM ClaimsDetails WHERE ClaimID = ? "
            "ORDER BY LineID",
            {claim});
        for (int r = 0; r < rs.recordCount(); ++r)
            codes << rs.at(r, "LineID").toString() + ":" + rs.textAt(r, "ProcedureCode");
        return codes;
    }
    // ASSERT cannot be used in a function that returns a value, so a missing claim is reported by
    // EXPECT and an empty one is returned in place of dereferencing nothing.
    claimstore::Claim stored()
    {
        const auto claim = claimstore::readClaim(*context.connection, claimId);
        EXPECT_TRUE(claim);
        return claim ? *claim : claimstore::Claim();
    }
    qint32 claimId = 0;
};

TEST_F(ServiceLineTest, LinesAreReadAndWrittenWithTheClaim)
{
    claimstore::Claim c = stored();
    // The lines are optional. A claim read without stored lines still has the list set, only
    // empty, which differs from a claim whose list is absent.
    ASSERT_TRUE(c.lines);
    EXPECT_TRUE(c.lines->empty());
    // Spaces and small letters go in on purpose, so that the values read back show what the save
    // normalises.
    auto first = line(" d0120 ", 5500, 2);
    first.oralCavityAreas[0] = "01";
    first.toothNumber = "3";
    first.toothSurfaces = {"m", "O", "", "", ""};
    first.procedureModifiers[0] = "ab";
    first.replacement = "y";
    first.priorPlacementDate = QDate(2020, 1, 31);
    first.rateId = 7;
    auto second = line("D1110", 9500);
    second.serviceDate = QDate(); // a predetermination has none
    c.lines = claimstore::ServiceLines{first, second};
    ASSERT_EQ(claimstore::saveClaimRecord(*context.connection, c, {}, QDateTime::currentDateTime())
                  .outcome,
              claimstore::SaveOutcome::Saved);

    // Reads the claim afresh, so the checks below see what the database holds and not the object
    // that was saved.
    const claimstore::Claim back = stored();
    ASSERT_TRUE(back.lines);
    ASSERT_EQ(back.lines->size(), 2u);
    const auto& l = (*back.lines)[0];
    EXPECT_EQ(l.claimId, claimId);
    // The test never set a line number; the save numbers lines from 1 by their position in the
    // list.
    EXPECT_EQ(l.lineId, 1);
    // Codes are kept in capitals, without the spaces around them.
    EXPECT_EQ(l.procedureCode, "D0120");
    EXPECT_EQ(l.oralCavityAreas[0], "01");
    EXPECT_EQ(l.oralCavityAreas[1], "");
    EXPECT_EQ(l.toothNumber, "3");
    EXPECT_EQ(l.toothSurfaces[0], "M");
    EXPECT_EQ(l.procedureModifiers[0], "AB");
    EXPECT_EQ(l.replacement, "Y");
    EXPECT_EQ(l.serviceDate, QDate(2026, 11, 2));
    EXPECT_EQ(l.priorPlacementDate, QDate(2020, 1, 31));
    EXPECT_EQ(l.quantity, 2.0);
    EXPECT_EQ(l.rate, db::Money::fromCents(5500));
    EXPECT_EQ(l.charges, db::Money::fromCents(11000));
    EXPECT_EQ(l.rateId, 7);
    const auto& m = (*back.lines)[1];
    EXPECT_EQ(m.lineId, 2);
    EXPECT_FALSE(m.serviceDate.isValid());
    EXPECT_FALSE(m.rateId);
    // A missing date must be stored as NULL. Reading back an invalid date alone would not tell
    // that from unreadable text.
    EXPECT_TRUE(scalar("SELECT ServiceDate IS NULL FROM ClaimsDetails WHERE LineID = 2").toBool());
}

TEST_F(ServiceLineTest, StoredLinesBecomeTheClaimsNumberedWithoutGaps)
{
    storeLine(claimId, 1, "D0120");
    storeLine(claimId, 2, "D1110");
    storeLine(claimId, 3, "D2740");
    const qint32 other = addClaim(addBatch("20261219002", "S"), "C2", "S");
    storeLine(other, 1, "D0120");
    // The user removed the second line and added one at the end.
    claimstore::Claim c = stored();
    // Drops D1110, which was number 2. D2740 then moves from 3 to 2 and the line added next takes
    // 3.
    c.lines->erase(c.lines->begin() + 1);
    c.lines->push_back(line("D1110", 2000));
    claimstore::saveClaimRecord(*context.connection, c, {}, QDateTime::currentDateTime());
    EXPECT_EQ(storedCodes(claimId), (QStringList{"1:D0120", "2:D2740", "3:D1110"}));
    EXPECT_EQ(storedCodes(other), QStringList{"1:D0120"});

    // Every line removed: none stays.
    c = stored();
    // The list is emptied but still set, which tells the save to delete the stored lines.
    c.lines->clear();
    claimstore::saveClaimRecord(*context.connection, c, {}, QDateTime::currentDateTime());
    EXPECT_TRUE(storedCodes(claimId).isEmpty());
}

TEST_F(ServiceLineTest, ALineStoredAsItIsStaysUntouched)
{
    // A code stored in small letters by an older version is left so until the line is
    // changed, and the unchanged line is not written at all.
    storeLine(claimId, 1, "d0120");
    storeLine(claimId, 2, "d1110");
    exec("CREATE TABLE Written (LineID INTEGER)");
    // Logs each insert into ClaimsDetails. It is created after the two storeLine calls, so their
    // inserts are not in the log.
    exec("CREATE TRIGGER LineWritten AFTER INSERT ON ClaimsDetails BEGIN INSERT INTO Written "
         "VALUES (NEW.LineID); END");
    claimstore::Claim c = stored();
    (*c.lines)[1].quantity = 3;
    claimstore::saveClaimRecord(*context.connection, c, {}, QDateTime::currentDateTime());
    // Only the changed line was written again, and that write put its code in capitals.
    EXPECT_EQ(storedCodes(claimId), (QStringList{"1:d0120", "2:D1110"}));
    EXPECT_EQ(scalar("SELECT group_concat(LineID) FROM Written").toString(), "2");
}

TEST_F(ServiceLineTest, AClaimWithoutLinesKeepsTheStoredOnes)
{
    storeLine(claimId, 1, "D0120");
    claimstore::Claim c = stored();
    // Takes the list away altogether, unlike clear(): the save then leaves the stored lines alone
    // and writes just the claim's own fields.
    c.lines.reset();
    c.remarks = "no lines shown";
    claimstore::saveClaimRecord(*context.connection, c, {}, QDateTime::currentDateTime());
    EXPECT_EQ(storedCodes(claimId), QStringList{"1:D0120"});
    EXPECT_EQ(scalar("SELECT Remarks FROM Claims WHERE ClaimID = ?", {claimId}).toString(),
              "NO LINES SHOWN");
}

TEST_F(ServiceLineTest, AFailedLineWriteLeavesTheClaimAsItWas)
{
    storeLine(claimId, 1, "D0120");
    // Created after storeLine, whose insert it would also refuse. The unchanged first line is not
    // inserted again, so the new line is what makes the save fail.
    exec("CREATE TRIGGER NoLines BEFORE INSERT ON ClaimsDetails BEGIN SELECT RAISE(ABORT, "
         "'refused'); END");
    claimstore::Claim c = stored();
    c.remarks = "changed";
    c.lines->push_back(line("D1110", 2000));
    EXPECT_THROW(
        claimstore::saveClaimRecord(*context.connection, c, {}, QDateTime::currentDateTime()),
        MvError);
    EXPECT_EQ(storedCodes(claimId), QStringList{"1:D0120"});
    // The remark was changed in the same save, so finding it still empty shows that the whole
    // transaction was rolled back and not just the lines.
    EXPECT_EQ(scalar("SELECT Remarks FROM Claims WHERE ClaimID = ?", {claimId}).toString(), "");
}
