#include "app/claims/tracking/mTracking.h"
#include "app/claims/tracking/tests/TrackingFixture.h"
#include "platform/com/MvError.h"

using namespace mTracking;

namespace {

struct Row
{
    qint32 batchId;
    qint32 claimId;
    int errors;
    int hasReport;
};

std::vector<Row> trackingRows(db::Connection& conn)
{
    std::vector<Row> rows;
    const db::Recordset rs = LoadTrackingRows(conn);
    for (int i = 0; i < rs.recordCount(); ++i)
        rows.push_back({rs.at(i, "BatchID").toInt(), rs.at(i, "ClaimID").toInt(),
                        rs.at(i, "Errors").toInt(), rs.at(i, "HasFileReport").toInt()});
    return rows;
}

} // namespace

class TrackingQueryTest : public TrackingTest
{
protected:
    void SetUp() override
    {
        TrackingTest::SetUp();
        // Four processed batches (oldest first), then one pending batch of every status.
        for (int i = 0; i < 4; ++i) {
            const QString icn = QStringLiteral("00000000%1").arg(i);
            processed.push_back(addBatch(QStringLiteral("P%1").arg(i), i % 2 ? "M" : "P", {}, icn));
            processedClaims.push_back(
                addClaim(processed.back(), QStringLiteral("PC%1").arg(i), i % 2 ? "M" : "P", icn));
        }
        for (const char* s : {"N", "S", "W", "V", "X"}) {
            pending.push_back(addBatch(QStringLiteral("B") + s, s));
            addClaim(pending.back(), QStringLiteral("C%1a").arg(s), s);
            addClaim(pending.back(), QStringLiteral("C%1b").arg(s), s);
        }
    }

    std::vector<qint32> processed, processedClaims, pending;
};

TEST_F(TrackingQueryTest, ProcessedBatchesLimitedToTheNewestN)
{
    RebuildProcessedView(conn, 2);
    const auto rows = trackingRows(conn);
    ASSERT_EQ(rows.size(), 2u * pending.size() + 2u);
    std::set<qint32> batches;
    for (const Row& r : rows)
        batches.insert(r.batchId);
    for (qint32 b : pending)
        EXPECT_TRUE(batches.count(b)) << "pending batch " << b << " must always be listed";
    EXPECT_TRUE(batches.count(processed[3]));
    EXPECT_TRUE(batches.count(processed[2]));
    EXPECT_FALSE(batches.count(processed[1]));
    EXPECT_FALSE(batches.count(processed[0]));
}

TEST_F(TrackingQueryTest, OrderedByBatchThenClaimNewestFirst)
{
    RebuildProcessedView(conn, 0);
    const auto rows = trackingRows(conn);
    ASSERT_EQ(rows.size(), 2u * pending.size() + 4u);
    for (size_t i = 1; i < rows.size(); ++i) {
        const bool ordered =
            rows[i - 1].batchId > rows[i].batchId ||
            (rows[i - 1].batchId == rows[i].batchId && rows[i - 1].claimId > rows[i].claimId);
        EXPECT_TRUE(ordered) << "row " << i;
    }
}

TEST_F(TrackingQueryTest, DeliveredViewShowsTenAndZeroOrLessShowsAll)
{
    for (int i = 0; i < 8; ++i) {
        processed.push_back(addBatch(QStringLiteral("Q%1").arg(i), "P"));
        addClaim(processed.back(), QStringLiteral("QC%1").arg(i), "P");
    }
    const auto countProcessed = [&] {
        int n = 0;
        for (const Row& r : trackingRows(conn))
            n += std::find(processed.begin(), processed.end(), r.batchId) != processed.end();
        return n;
    };
    EXPECT_EQ(countProcessed(), 10);
    RebuildProcessedView(conn, -3);
    EXPECT_EQ(countProcessed(), 12);
    RebuildProcessedView(conn, 0);
    EXPECT_EQ(countProcessed(), 12);
}

TEST_F(TrackingQueryTest, FailedRebuildKeepsThePreviousView)
{
    RebuildProcessedView(conn, 1);
    EXPECT_THROW(ReplaceProcessedView(conn, "CREATE VIEW ViewClaims1 AS SELEC nothing"), MvError);
    const auto rows = trackingRows(conn);
    EXPECT_EQ(rows.size(), 2u * pending.size() + 1u);
}

TEST_F(TrackingQueryTest, ReportFlagAndDuplicateErrors)
{
    const qint32 withReport = addBatch("R1", "P", "<FileReport/>", "777000001");
    const qint32 dup = addClaim(withReport, "DUP1", "D", "777000001");
    const qint32 other = addClaim(withReport, "OK1", "P", "777000001");
    addError("777000001", 2, "UNKNOWN");
    addError("777000001", 2, "DUP1");
    addError("777000001", 2, "SOMEONE-ELSE");
    addError("777000001", 1, QVariant());
    const qint32 empty = addBatch("R2", "N", "");
    addClaim(empty, "E1", "N");
    std::map<qint32, Row> byClaim;
    for (const Row& r : trackingRows(conn))
        byClaim[r.claimId] = r;
    EXPECT_EQ(byClaim[dup].errors, 2);   // UNKNOWN and its own number
    EXPECT_EQ(byClaim[other].errors, 0); // only D claims count in processed batches
    EXPECT_EQ(byClaim[dup].hasReport, 1);
    for (const auto& [id, r] : byClaim) {
        if (r.batchId == empty) {
            EXPECT_EQ(r.hasReport, 0);
        }
    }
}

TEST_F(TrackingTest, OpeningAClaimTurnsItToEditingUnlessLocked)
{
    const struct Case
    {
        const char* status;
        const char* after;
    } cases[] = {{"S", "E"}, {"K", "E"}, {"O", "E"}, {"X", "E"}, {"N", "E"}, {"E", "E"},
                 {"P", "P"}, {"M", "M"}, {"D", "D"}, {"W", "W"}, {"V", "V"}};
    const qint32 batch = addBatch("B1", "N");
    for (const Case& c : cases) {
        const qint32 editing = addClaim(batch, "OTHER", "E");
        const qint32 chosen = addClaim(batch, "CHOSEN", c.status);
        EXPECT_EQ(OpenClaimStatuses(conn, chosen), batch);
        EXPECT_EQ(claimStatus(chosen), c.after) << c.status;
        EXPECT_EQ(claimStatus(editing), "O") << c.status;
        conn.execute("DELETE FROM Claims");
    }
    EXPECT_FALSE(OpenClaimStatuses(conn, 999).has_value());
}

TEST_F(TrackingTest, DeleteRulesPerStatus)
{
    const struct Case
    {
        const char* status;
        bool deletable;
    } cases[] = {{"N", true}, {"E", true}, {"O", true}, {"S", true},  {"K", true}, {"M", true},
                 {"X", true}, {"P", true}, {"D", true}, {"W", false}, {"V", false}};
    for (const Case& c : cases) {
        const qint32 batch = addBatch(QStringLiteral("D") + c.status, c.status);
        const qint32 claim = addClaim(batch, "C1", c.status);
        addLine(claim, 1);
        const DeleteResult r = DeleteClaim(conn, claim);
        EXPECT_EQ(r.deleted, c.deletable) << c.status;
        EXPECT_EQ(r.refused, !c.deletable) << c.status;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Claims WHERE ClaimID = ?", {claim}),
                  c.deletable ? 0 : 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ClaimsDetails WHERE ClaimID = ?", {claim}),
                  c.deletable ? 0 : 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ClaimBatches WHERE BatchID = ?", {batch}),
                  c.deletable ? 0 : 1);
    }
}

TEST_F(TrackingTest, DeleteKeepsABatchThatStillHasClaims)
{
    const qint32 batch = addBatch("20261201001", "N");
    const qint32 first = addClaim(batch, "C1", "O");
    const qint32 second = addClaim(batch, "C2", "S");
    addLine(first, 1);
    addLine(first, 2);
    addLine(second, 1);
    DeleteResult r = DeleteClaim(conn, first);
    EXPECT_TRUE(r.deleted);
    EXPECT_FALSE(r.batchRemoved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ClaimsDetails"), 1);
    r = DeleteClaim(conn, second);
    EXPECT_TRUE(r.batchRemoved);
    EXPECT_EQ(r.batchNumber, "20261201001");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ClaimBatches"), 0);
    EXPECT_FALSE(DeleteClaim(conn, second).deleted); // already gone
}

// Through the batch commands, as the view runs it: the claim store's rule.
TEST_F(TrackingTest, MarkForResend)
{
    ASSERT_TRUE(context.batches.markClaimForResend);
    conn.execute("INSERT INTO PayerInfo (PayerInfoID, PayerID) VALUES (1, -4), (2, 17)");
    const struct Case
    {
        const char* status;
        qint32 plan;
        const char* after;
    } cases[] = {{"P", 2, "S"}, {"D", 2, "S"}, {"W", 2, "S"}, {"V", 2, "S"}, {"M", 2, "K"},
                 {"M", 1, "K"}, {"X", 2, "S"}, {"E", 2, "E"}, {"K", 1, "K"}};
    for (const Case& c : cases) {
        const qint32 batch =
            addBatch(QStringLiteral("M") + c.status + QString::number(c.plan), "P");
        const qint32 claim = addClaim(batch, "C1", c.status, {}, 0, c.plan);
        const qint32 sibling = addClaim(batch, "C2", "P", {}, 0, c.plan);
        context.batches.markClaimForResend(claim);
        EXPECT_EQ(claimStatus(claim), c.after) << c.status << c.plan;
        EXPECT_EQ(claimStatus(sibling), "P");
        EXPECT_EQ(batchStatus(batch), "S");
        EXPECT_FALSE(conn.scalar("SELECT StatusDate FROM ClaimBatches WHERE BatchID = ?", {batch})
                         .toString()
                         .isEmpty());
    }
}

TEST(StatusTexts, GridAndBatchTexts)
{
    EXPECT_EQ(StatusText("O"), "Open");
    EXPECT_EQ(BatchStatusText("O"), "Opened");
    EXPECT_EQ(StatusText("V"), "Processing at CH");
    EXPECT_EQ(BatchStatusText("K"), "Not Printed");
    EXPECT_EQ(StatusText("Q"), "Queued"); // shown only, never stored
    EXPECT_EQ(StatusText("Z"), "");
    EXPECT_EQ(BatchStatusText(""), "");
}

TEST(StatusTexts, DescriptionsNameTheSiteWhereDue)
{
    for (const char* s : {"N", "E", "S", "O", "P", "X", "V", "W", "M", "K", "D"}) {
        const auto d = DescribeStatus(s, "SiteX");
        ASSERT_TRUE(d.has_value()) << s;
        EXPECT_EQ(d->name, StatusText(s));
        const bool named = QString("PVW").contains(s);
        EXPECT_EQ(d->description.endsWith(" please visit the SiteX."), named) << s;
    }
    EXPECT_EQ(DescribeStatus("S", "x")->description, "Saved and Ready for transmission.");
    EXPECT_FALSE(DescribeStatus("Z", "x").has_value());
    EXPECT_FALSE(DescribeStatus("", "x").has_value());
}

TEST_F(TrackingTest, BatchProperties)
{
    const qint32 batch = addBatch("20261201002", "O", {}, "000000123");
    addClaim(batch, "C1", "O");
    addClaim(batch, "C2", "O");
    const QStringList lines = BatchPropertiesText(conn, batch).split("\r\n");
    ASSERT_EQ(lines.size(), 8); // seven lines, each ended
    EXPECT_EQ(lines[0], "Batch: \t\t20261201002");
    EXPECT_EQ(lines[1], "Interchange No: \t000000123");
    EXPECT_TRUE(lines[2].startsWith("Date: \t\t"));
    EXPECT_NE(lines[2], "Date: \t\t");
    EXPECT_EQ(lines[3], "Status: \t\tOpened");
    EXPECT_EQ(lines[4], "Status Date: \t"); // never set
    EXPECT_EQ(lines[5], "Creator: \t\tanna");
    EXPECT_EQ(lines[6], "Claim Count: \t2");
    EXPECT_EQ(lines[7], "");
    EXPECT_THROW(BatchPropertiesText(conn, batch + 100), MvError);
}

TEST_F(TrackingTest, ClaimErrorsListOnlyTheClaimsOwn)
{
    const qint32 batch = addBatch("B", "X", {}, "000000555");
    const qint32 claim = addClaim(batch, "CL-1", "X", "000000555");
    addError("000000555", 1, QVariant(), "null reference");
    addError("000000555", 1, "", "empty reference");
    addError("000000555", 2, "CL-1", "own number");
    addError("000000555", 0, "CL-1", "code 0");
    addError("000000555", 1, "UNKNOWN", "unknown");
    addError("000000555", 1, "CL-2", "other claim");
    addError("000000999", 1, "CL-1", "other interchange");
    const db::Recordset rs = ClaimErrors(conn, claim);
    QStringList messages;
    for (int i = 0; i < rs.recordCount(); ++i)
        messages << rs.textAt(i, "Message");
    EXPECT_EQ(messages, QStringList({"null reference", "empty reference", "own number"}));
    EXPECT_EQ(rs.fieldNames(), QStringList({"Message", "Name", "DataElement", "ErrorData",
                                            "ErrorLevel", "ErrorDate"}));
}
