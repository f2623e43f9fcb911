#include "database/Database.h"
#include "database/TestDatabase.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"
#include "platform/testsupport/FileSystem.h"
#include "platform/testsupport/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using database::TestDatabase;
using db::Connection;
using db::Money;

namespace {

class Schema : public ::testing::Test
{
protected:
    void SetUp() override { conn.open(fresh.connectionString()); }

    qint64 addBatch(const QString& number, const QString& status)
    {
        conn.execute("INSERT INTO ClaimBatches (BatchNumber, Status) VALUES (?, ?)",
                     {number, status});
        return conn.lastInsertId();
    }
    qint64 addClaim(qint64 batch, const QString& number, const QString& status,
                    const QString& icn = QString())
    {
        conn.execute("INSERT INTO Claims (BatchID, ClaimNumber, Status, InterchangeControlNumber)"
                     " VALUES (?, ?, ?, ?)",
                     {batch, number, status, icn.isNull() ? QVariant() : QVariant(icn)});
        return conn.lastInsertId();
    }
    int count(const QString& sql, const QVariantList& params = {})
    {
        return conn.scalar(sql, params).toInt();
    }

    TestDatabase fresh;
    Connection conn;
};

} // namespace

TEST(CreateDatabase, RefusesAnExistingFileUnlessReplacing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Data/" + database::kDatabaseFileName);
    database::createDatabase(path);
    EXPECT_THROW(database::createDatabase(path), MvError);

    Connection conn;
    conn.openFile(path);
    conn.execute("INSERT INTO Claims (ClaimNumber) VALUES (?)", {"OLD"});
    conn.close();
    database::createDatabase(path, true);
    conn.openFile(path);
    EXPECT_EQ(conn.scalar("SELECT COUNT(*) FROM Claims").toInt(), 0);
    EXPECT_EQ(QDir(dir.filePath("Data")).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(),
              0);
}

TEST(CreateDatabase, TheDatabaseIsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Data/" + database::kDatabaseFileName);
    database::createDatabase(path);
    EXPECT_EQ(testsupport::fileMode(path), 0600);
    Connection conn;
    conn.openFile(path);
    conn.execute("INSERT INTO Claims (ClaimNumber) VALUES (?)", {"C1"});
    EXPECT_EQ(testsupport::fileMode(path + "-wal"), 0600);
    conn.close();

    // A database of an older installation, readable by others, is made private at its open.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));
    ASSERT_EQ(testsupport::fileMode(path), 0644);
    conn.openFile(path);
    EXPECT_EQ(testsupport::fileMode(path), 0600);
}

// The demonstration practice of scripts/run: its rows go in with the schema, and they name
// providers and a payer that the demonstration data set synchronises.
TEST(CreateDatabase, DemonstrationPracticeRowsGoInWhole)
{
    QTemporaryDir dir;
    const QString demo = testsupport::sourceDir() + "/tools/chsim/data/demo/";
    QFile rows(demo + "practice.sql");
    ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
    const QString path = dir.filePath("Data/demo.mdb");
    database::createDatabase(path, false, QString::fromUtf8(rows.readAll()));
    Connection conn;
    conn.openFile(path);
    EXPECT_GT(conn.scalar("SELECT COUNT(*) FROM Codes_Sex").toInt(), 0);
    EXPECT_EQ(conn.scalar("SELECT M.LastName FROM Members M JOIN MemberNoXPayers X ON "
                          "X.MemberID = M.MemberID WHERE X.MemberNo = 'NW100200' AND "
                          "X.PayerID = 201")
                  .toString(),
              "OKONKWO");
    const auto synchronised = [&](const char* file, const QString& id) {
        QFile f(demo + "sync/" + file);
        return f.open(QIODevice::ReadOnly) &&
               f.readAll().contains(("EntityID=\"" + id + "\"").toLatin1());
    };
    const db::Recordset plans = conn.query("SELECT ProviderID, PayerID FROM PayerInfo");
    ASSERT_EQ(plans.recordCount(), 2);
    for (const QVariantList& plan : plans.rows()) {
        EXPECT_TRUE(synchronised("providers.xml", plan.at(0).toString())) << plan.at(0).toInt();
        EXPECT_TRUE(synchronised("entities.xml", plan.at(1).toString())) << plan.at(1).toInt();
    }
    conn.close();

    // Rows that do not fit leave no database behind.
    const QString bad = dir.filePath("Data/bad.mdb");
    EXPECT_THROW(database::createDatabase(bad, false, "INSERT INTO NoSuchTable VALUES (1);"),
                 MvError);
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(CreateDatabase, BuildMadeTheDeliveredFile)
{
    const QString path = testsupport::binaryDir() + "/Data/" + database::kDatabaseFileName;
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    // Open a copy: tests never write into the build's delivered database.
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.mdb");
    ASSERT_TRUE(QFile::copy(path, copy));
    Connection conn;
    conn.openFile(copy);
    EXPECT_EQ(conn.scalar("SELECT Description FROM Codes_Sex WHERE Code = 'F'").toString(),
              "Female");
}

TEST_F(Schema, CodeListsAreFilled)
{
    struct Case
    {
        const char* table;
        const char* code;
        const char* description;
    } cases[] = {
        {"Codes_PatientRelationShipToInsured", "18", "Self"},
        {"Codes_EntityTypes", "1", "Person"},
        {"Codes_EntityTypes", "2", "Non-Person Entity"},
        {"Codes_FilingIndicators", "CI", "Commercial Insurance Co."},
        {"Codes_FilingIndicators", "WC", "Workers' Compensation Health Claim"},
        {"Codes_Facilities", "11", "Office"},
        {"Codes_OtherFacilityTypes", "FA", "Facility"},
        {"Codes_OralCavityArea", "00", "Entire Oral Cavity"},
        {"Codes_ToothSurface", "O", "Occlusal"},
        {"Codes_States", "PR", "Puerto Rico"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            conn.scalar(QString("SELECT Description FROM %1 WHERE Code = ?").arg(c.table), {c.code})
                .toString(),
            QString(c.description))
            << c.table << " " << c.code;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Codes_States"), 62);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Codes_ToothSurface"), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Codes_ProcedureCodesCDT"), 0);
}

TEST_F(Schema, TextMatchesWithoutCase)
{
    EXPECT_EQ(count("SELECT COUNT(*) FROM Codes_States WHERE Code = ?", {"ny"}), 1);
    EXPECT_EQ(conn.scalar("SELECT Code FROM Codes_States WHERE Description LIKE ?", {"new y%"})
                  .toString(),
              "NY");

    addBatch("ABC", "N");
    EXPECT_THROW(addBatch("abc", "N"), MvError);

    const QString rate = "INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, PriceLocal) "
                         "VALUES (?, ?, ?, ?)";
    conn.execute(rate, {7, 0, "D0120", Money::fromCents(5500).toVariant()});
    try {
        conn.execute(rate, {7, 0, "d0120", Money::fromCents(6000).toVariant()});
        FAIL() << "duplicate rate accepted";
    } catch (const MvError& e) {
        EXPECT_TRUE(e.description().toLower().contains(
            "they would create duplicate values in the index, primary key, or relationship"));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ProcedureRates"), 1);
}

TEST_F(Schema, KeysAreNeverReused)
{
    const qint64 batch = addBatch("1", "N");
    addClaim(batch, "1", "E");
    const qint64 last = addClaim(batch, "2", "E");
    conn.execute("DELETE FROM Claims WHERE ClaimID = ?", {last});
    EXPECT_GT(addClaim(batch, "3", "E"), last);
    EXPECT_EQ(conn.scalar("SELECT MAX(ClaimID) FROM Claims").toLongLong(), last + 1);
}

TEST_F(Schema, LinesAreKeyedPerClaim)
{
    const qint64 batch = addBatch("1", "N");
    const qint64 first = addClaim(batch, "1", "E");
    const qint64 second = addClaim(batch, "2", "E");
    const QString line = "INSERT INTO ClaimsDetails (ClaimID, LineID, Charges) VALUES (?, ?, ?)";
    conn.execute(line, {first, 1, Money::fromCents(10).toVariant()});
    conn.execute(line, {second, 1, Money::fromCents(10).toVariant()}); // every claim starts at 1
    conn.execute(line, {second, 2, Money::fromCents(10).toVariant()});
    EXPECT_THROW(conn.execute(line, {second, 2, 0}), MvError);
    EXPECT_EQ(Money::fromVariant(conn.scalar("SELECT SUM(Charges) FROM ClaimsDetails")).toString(),
              "0.30");
}

TEST_F(Schema, FailedClaimSaveLeavesNothing)
{
    const qint64 batch = addBatch("1", "N");
    try {
        db::Transaction t(conn);
        const qint64 claim = addClaim(batch, "1", "S");
        const QString line = "INSERT INTO ClaimsDetails (ClaimID, LineID) VALUES (?, ?)";
        conn.execute(line, {claim, 1});
        conn.execute(line, {claim, 1}); // repeated line key
        t.commit();
    } catch (const MvError&) {
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Claims"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ClaimsDetails"), 0);
}

TEST_F(Schema, HostileTextIsStoredAsText)
{
    const QString texts[] = {"O'REILLY DENTAL", "'; DROP TABLE Claims; --"};
    for (const QString& text : texts) {
        const qint64 id = addClaim(0, text, "E");
        conn.execute("UPDATE Claims SET Remarks = ? WHERE ClaimID = ?", {text, id});
        EXPECT_EQ(
            conn.scalar("SELECT Remarks FROM Claims WHERE ClaimNumber = ?", {text}).toString(),
            text);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Claims"), 2);
}

TEST_F(Schema, YesNoTextBecomesATruthValue)
{
    struct Case
    {
        QVariant written;
        int stored;
    } cases[] = {{"true", 1}, {"false", 0}, {"True", 1}, {"-1", -1}, {"0", 0}, {1, 1}, {0, 0}};
    int id = 1;
    for (const auto& c : cases) {
        conn.execute("INSERT INTO MasterProviders (ProviderID, IsBilling, Active) VALUES (?, ?, ?)",
                     {id, c.written, c.written});
        db::Recordset rs = conn.query("SELECT IsBilling, Active, typeof(Active) AS T FROM "
                                      "MasterProviders WHERE ProviderID = ?",
                                      {id});
        EXPECT_EQ(rs.value("Active").toInt(), c.stored) << c.written.toString().toStdString();
        EXPECT_EQ(rs.text("T"), "integer");
        conn.execute("UPDATE MasterProviders SET Active = ? WHERE ProviderID = ?", {"false", id});
        EXPECT_FALSE(db::isYes(
            conn.scalar("SELECT Active FROM MasterProviders WHERE ProviderID = ?", {id})));
        ++id;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM MasterProviders WHERE IsBilling <> 0"), 4);
    // Defaults: a provider row without flags is listed nowhere.
    conn.execute("INSERT INTO MasterProviders (ProviderID) VALUES (?)", {100});
    EXPECT_EQ(count("SELECT COUNT(*) FROM MasterProviders WHERE ProviderID = 100 AND "
                    "IsBilling = 0 AND Active = 0 AND UseNPI = 0"),
              1);
}

TEST_F(Schema, ErrorDateDefaultsToTheInsertTime)
{
    conn.execute("INSERT INTO ErrorLog (Message) VALUES (?)", {"x"});
    EXPECT_TRUE(db::toDateTime(conn.scalar("SELECT ErrorDate FROM ErrorLog")).isValid());
}

TEST_F(Schema, TrackingViewsListClaimsWithoutPayerOrPatient)
{
    const qint64 pending = addBatch("100", "N");
    const qint64 bare = addClaim(pending, "C1", "E"); // no plan, no patient
    const qint64 orphan = addClaim(999, "C2", "E");   // its batch row is gone

    conn.execute("INSERT INTO Entities (EntityID, AccountName) VALUES (?, ?)", {5, "ACME DENTAL"});
    conn.execute("INSERT INTO PayerInfo (ProviderID, PayerID, PlanID) VALUES (?, ?, ?)",
                 {1, 5, "PPO"});
    const qint64 plan = conn.lastInsertId();
    conn.execute("INSERT INTO Members (MemberID, LastName, FirstName) VALUES (?, ?, ?)",
                 {3, "SMITH", "ANN"});
    const qint64 full = addClaim(pending, "C3", "E");
    conn.execute("UPDATE Claims SET PayerID = ?, PatientID = ? WHERE ClaimID = ?", {plan, 3, full});

    const db::Recordset rs =
        conn.query("SELECT ClaimID, BatchNumber, PayerName, PatientName FROM ViewClaims2 "
                   "ORDER BY ClaimID");
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.at(0, "ClaimID").toLongLong(), bare);
    EXPECT_TRUE(rs.at(0, "PayerName").isNull());
    EXPECT_EQ(rs.textAt(0, "BatchNumber"), "100");
    EXPECT_EQ(rs.at(1, "ClaimID").toLongLong(), orphan);
    EXPECT_EQ(rs.textAt(2, "PayerName"), "ACME DENTAL");
    EXPECT_EQ(rs.textAt(2, "PatientName"), "SMITH, ANN");

    // The same bare claim in a processed batch shows in the processed view.
    const qint64 done = addBatch("200", "P");
    addClaim(done, "C4", "P");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ViewClaims1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT * FROM ViewClaims1 UNION SELECT * FROM "
                    "ViewClaims2)"),
              4);
}

TEST_F(Schema, ErrorCounts)
{
    const qint64 sent = addBatch("1", "X");
    addClaim(sent, "A1", "X", "000000001");
    const qint64 done = addBatch("2", "P");
    addClaim(done, "B1", "D", "000000002");
    const QString error = "INSERT INTO ErrorLog (IntCtrlNumber, ReferenceNumber, ErrorCode) "
                          "VALUES (?, ?, ?)";
    conn.execute(error, {"000000001", "A1", 1});
    conn.execute(error, {"000000001", QVariant(), 1});
    conn.execute(error, {"000000001", "UNKNOWN", 1}); // not listed for the claim
    conn.execute(error, {"000000001", "A1", 0});      // no error
    conn.execute(error, {"000000002", "UNKNOWN", 2}); // a duplicate counts in the processed view
    conn.execute(error, {"000000002", "OTHER", 2});
    EXPECT_EQ(count("SELECT Errors FROM ViewClaims2 WHERE ClaimNumber = 'A1'"), 2);
    EXPECT_EQ(count("SELECT Errors FROM ViewClaims1 WHERE ClaimNumber = 'B1'"), 1);
}

TEST_F(Schema, ProcessedViewKeepsTheNewestBatches)
{
    for (int i = 1; i <= 12; ++i)
        addClaim(addBatch(QString::number(i), i % 2 ? "P" : "M"), QString("C%1").arg(i), "P");
    addClaim(addBatch("99", "N"), "OPEN", "E");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ViewClaims1"), 10);
    EXPECT_EQ(count("SELECT MIN(BatchNumber + 0) FROM ViewClaims1"), 3);

    EXPECT_EQ(conn.scalar("SELECT sql FROM sqlite_master WHERE name = 'ViewClaims1'").toString(),
              database::processedViewDefinition(10));

    struct Case
    {
        int limit;
        int rows;
    } cases[] = {{0, 12}, {-5, 12}, {3, 3}, {10, 10}};
    for (const auto& c : cases) {
        conn.execute("DROP VIEW ViewClaims1");
        conn.execute(database::processedViewDefinition(c.limit));
        EXPECT_EQ(count("SELECT COUNT(*) FROM ViewClaims1"), c.rows) << c.limit;
    }
}

TEST_F(Schema, UpgradeAddsTheFacilityIdentifierAndKeepsTheClaims)
{
    // A database of the first version: Claims without the facility identifier, and code
    // lists that still carry codes the claim guide refuses.
    conn.execute("DROP TABLE Claims");
    conn.execute("CREATE TABLE Claims (ClaimID INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "ClaimNumber TEXT COLLATE NOCASE, OtherFacilityType TEXT COLLATE NOCASE, "
                 "OtherFacilityName TEXT COLLATE NOCASE)");
    conn.execute("INSERT INTO Claims (ClaimNumber, OtherFacilityType, OtherFacilityName) "
                 "VALUES ('C1', 'FA', 'Lakeside Surgery Center')");
    conn.execute("INSERT INTO Codes_FilingIndicators (Code, Description, Priority) "
                 "VALUES ('TV', 'Title V', 99)");

    database::upgradeDatabase(conn);
    database::upgradeDatabase(conn); // a second start changes nothing

    EXPECT_EQ(count("SELECT COUNT(*) FROM Claims WHERE ClaimNumber = 'C1' AND "
                    "OtherFacilityName = 'Lakeside Surgery Center' AND "
                    "OtherFacilityIDQualifier IS NULL AND OtherFacilityID IS NULL"),
              1);
    conn.execute("UPDATE Claims SET OtherFacilityIDQualifier = 'XX', OtherFacilityID = "
                 "'1234567893'");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Codes_FilingIndicators WHERE Code IN ('TV', 'MA', "
                    "'AM', 'LI', '10')"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Codes_FilingIndicators"), 23);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Codes_PatientRelationShipToInsured"), 9);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Codes_OtherFacilityTypes WHERE Code <> 'FA'"), 0);
}
