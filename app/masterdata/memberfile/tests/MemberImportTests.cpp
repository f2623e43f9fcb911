#include "app/masterdata/memberfile/MemberExport.h"
#include "app/masterdata/memberfile/MemberImport.h"
#include "app/masterdata/memberfile/tests/MemberFileFixture.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QFileInfo>

using namespace memberfile;

namespace {

// Reads the deferred dependants as the retry pass begins, and cancels at a record.
struct Listener : LoadProgress
{
    QString depPath;
    QByteArray deferred;
    qint32 cancelAt = 0;
    int retries = 0;
    bool step(qint32 record, qint32) override { return record != cancelAt; }
    void retryStarted() override
    {
        ++retries;
        deferred = readBytes(depPath);
    }
};

class MemberImportTest : public MemberFileTest
{
protected:
    LoadResult load(const QStringList& lines, Listener* listener = nullptr)
    {
        writeLines(file, lines);
        if (listener)
            listener->depPath = file + ".dep.txt";
        return MemberImport(*context.connection).ReadBulkMembersFile(file, listener);
    }
    MvError loadError(const QStringList& lines)
    {
        try {
            load(lines);
        } catch (const MvError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return MvError(0, {}, {});
    }
    // "MemberID|SubsID|SubsIDPayerID|RelCond|SSN|FirstName|LastName|Active|InfoReleaseCode"
    QStringList memberRows()
    {
        QStringList out;
        const auto rs = context.connection->query(
            "SELECT MemberID, SubsID, SubsIDPayerID, RelCond, SSN, FirstName, LastName, Active, "
            "InfoReleaseCode FROM Members ORDER BY MemberID");
        for (const auto& row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            out << cells.join('|');
        }
        return out;
    }
    // "MemberID|PayerID|MemberNo|GroupNo|RecIndex"
    QStringList numberRows()
    {
        QStringList out;
        const auto rs =
            context.connection->query("SELECT MemberID, PayerID, MemberNo, GroupNo, RecIndex "
                                      "FROM MemberNoXPayers ORDER BY MemberID, RecIndex");
        for (const auto& row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            out << cells.join('|');
        }
        return out;
    }
    QString file = path("members.txt");
};

QString dependant(const QString& first, const QString& ssn, const QString& memberNo,
                  const QString& insuredNo, const QString& payer = "ACME01")
{
    return memberRecord({{kFirstName, first},
                         {kSSN, ssn},
                         {kMemberID, memberNo},
                         {kRelationCondition, "19"},
                         {kPayerID, payer},
                         {kInsuredMemberNumber, insuredNo},
                         {kInsuredGroupNumber, "G1"}});
}

} // namespace

TEST_F(MemberImportTest, ErrorFileDependantsFileAndSummaryByteForByte)
{
    const QString insured = memberRecord({{kFirstName, "o'brien"}}); // lower case, apostrophe
    const QString early = dependant("KID", "222222222", "W200", "W300");
    const QString later =
        memberRecord({{kFirstName, "MOM"}, {kSSN, "333333333"}, {kMemberID, "W300"}});
    const QString orphan = dependant("LOST", "444444444", "W400", "W999");
    const QString badSex = memberRecord({{kSex, "X"}});
    const QString noPayer = memberRecord({{kPayerID, "GONE30"}, {kSSN, "555555555"}});
    const QString shortOne = memberRecord({{kSSN, "666666666"}}).left(658);
    Listener listener;
    const LoadResult r =
        load({insured, early, later, orphan, badSex, noPayer, "", shortOne}, &listener);

    EXPECT_EQ(r.summary, "Load Result: \r\n"
                         "Total Records: \t\t8\r\n"
                         "Inserted Records: \t\t4\r\n"
                         "Updated Records: \t\t0\r\n"
                         "Deleted Records: \t\t0\r\n"
                         "Discarded Records: \t4\r\n");
    EXPECT_EQ(readBytes(file + ".err.txt"),
              (badSex + "\r\n*** ERROR -> INVALID SEX ***\r\n" + noPayer +
               "\r\n*** ERROR -> PAYER NOT FOUND ***\r\n"
               "\r\n*** ERROR -> INCORRECT RECORD LENGTH ***\r\n" +
               orphan + "\r\n*** ERROR -> INSURED NOT FOUND IN DATABASE ***\r\n")
                  .toLatin1());
    EXPECT_EQ(listener.retries, 1);
    EXPECT_EQ(listener.deferred, (early + "\r\n" + orphan + "\r\n").toLatin1());
    EXPECT_FALSE(QFileInfo::exists(file + ".dep.txt")); // gone once the load ends

    // The dependant listed before its insured is linked to it; the name's apostrophe is
    // a blank, the short record was stored as an update-or-insert.
    const qint32 mom = scalar("SELECT MemberID FROM Members WHERE SSN = '333333333'").toInt();
    EXPECT_EQ(scalar("SELECT SubsID FROM Members WHERE SSN = '222222222'").toInt(), mom);
    EXPECT_EQ(scalar("SELECT SubsIDPayerID FROM Members WHERE SSN = '222222222'").toInt(), 10);
    EXPECT_EQ(scalar("SELECT FirstName FROM Members WHERE MemberID = 1").toString(), "O BRIEN");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members WHERE SSN = '666666666'").toInt(), 1);

    // Loading again without refusals: no error file is left.
    load({insured});
    EXPECT_FALSE(QFileInfo::exists(file + ".err.txt"));
}

TEST_F(MemberImportTest, FindsUpdatesOrAddsAsTheRecordSays)
{
    load({memberRecord()});
    exec("UPDATE Members SET InfoReleaseCode = 'N'");

    // "U" with a known SSN: updated; the stored release answer and SSN stay; a new payer
    // gets the next RecIndex, a known one its number replaced.
    LoadResult r = load(
        {memberRecord(
             {{kLastName, "SMYTHE"}, {kPayerID, "BETA02"}, {kMemberID, "B7"}, {kGroupNumber, ""}}),
         memberRecord({{kMemberID, "W101"}, {kGroupNumber, "G2"}})});
    EXPECT_EQ(r.counts.updated, 2);
    EXPECT_EQ(memberRows(), QStringList({"1|0|10|18|123456789|JOHN|SMITH|1|N"}));
    EXPECT_EQ(numberRows(), QStringList({"1|10|W101|G2|1", "1|20|B7||2"}));

    // "A" always adds, also for a known SSN; "N" active counts as deleted.
    r = load({memberRecord({{kAction, "A"}}), memberRecord({{kActive, "N"}, {kAction, "Q"}})});
    EXPECT_EQ(r.counts.inserted, 1);
    EXPECT_EQ(r.counts.deleted, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members WHERE SSN = '123456789'").toInt(), 2);
    EXPECT_EQ(scalar("SELECT Active FROM Members WHERE MemberID = 1").toInt(), 0);
    EXPECT_EQ(scalar("SELECT InfoReleaseCode FROM Members WHERE MemberID = 2").toString(), "Y");

    // No SSN: matched by number, group and payer together; a new one stores an empty SSN.
    r = load(
        {memberRecord({{kSSN, "999999999"}, {kMemberID, "N1"}, {kWeight, ""}}),
         memberRecord({{kSSN, "999999999"}, {kMemberID, "N1"}, {kLastName, "NEW"}, {kWeight, "0"}}),
         memberRecord({{kSSN, "999999999"}, {kMemberID, "N1"}, {kGroupNumber, "OTHER"}})});
    EXPECT_EQ(r.counts.inserted, 2);
    EXPECT_EQ(r.counts.updated, 1);
    EXPECT_EQ(scalar("SELECT SSN FROM Members WHERE MemberID = 3").toString(), "");
    EXPECT_EQ(scalar("SELECT LastName FROM Members WHERE MemberID = 3").toString(), "NEW");
    EXPECT_TRUE(scalar("SELECT Weight FROM Members WHERE MemberID = 3").isNull());

    // Payers: inactive, or no payer at all, are not found; the paper payer is.
    r = load({memberRecord({{kPayerID, "GONE30"}}), memberRecord({{kPayerID, "CLR40"}}),
              memberRecord({{kPayerID, "PAPER5"}, {kSSN, "777777777"}, {kFirstName, ""}})});
    EXPECT_EQ(r.counts.discarded, 2);
    EXPECT_EQ(scalar("SELECT EntityType FROM Members WHERE SSN = '777777777'").toInt(), 2);
    EXPECT_EQ(scalar("SELECT m.PayerID FROM MemberNoXPayers m JOIN Members s ON s.MemberID = "
                     "m.MemberID WHERE s.SSN = '777777777'")
                  .toInt(),
              -5);
}

TEST_F(MemberImportTest, DependantsLinkToTheNewestInsuredAndNeverOverwriteIt)
{
    // Two insureds hold number W100 in group G1 at ACME01, a third has it with a null group.
    load({memberRecord({{kSSN, "100000001"}, {kAction, "A"}}),
          memberRecord({{kSSN, "100000002"}, {kAction, "A"}}),
          memberRecord({{kSSN, "100000003"}, {kMemberID, "W500"}, {kGroupNumber, ""}})});
    exec("UPDATE MemberNoXPayers SET GroupNo = NULL WHERE MemberNo = 'W500'");

    // The dependant carries its insured's SSN and number (as dental plans often do).
    LoadResult r = load({memberRecord({{kFirstName, "KID"},
                                       {kSSN, "100000002"},
                                       {kRelationCondition, "19"},
                                       {kInsuredMemberNumber, "W100"},
                                       {kInsuredGroupNumber, "G1"}})});
    EXPECT_EQ(r.counts.inserted, 1);
    EXPECT_EQ(scalar("SELECT FirstName FROM Members WHERE MemberID = 2").toString(), "JOHN");
    EXPECT_EQ(scalar("SELECT SubsID FROM Members WHERE FirstName = 'KID'").toInt(), 2);
    // Loaded again, it updates itself and still not its insured.
    r = load({memberRecord({{kFirstName, "KID"},
                            {kLastName, "JR"},
                            {kSSN, "100000002"},
                            {kRelationCondition, "19"},
                            {kInsuredMemberNumber, "W100"},
                            {kInsuredGroupNumber, "G1"}})});
    EXPECT_EQ(r.counts.updated, 1);
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM Members WHERE FirstName = 'KID' AND LastName = 'JR'").toInt(),
        1);
    EXPECT_EQ(scalar("SELECT LastName FROM Members WHERE MemberID = 2").toString(), "SMITH");

    // An empty insured group matches only an empty stored group, never a null one.
    r = load({memberRecord({{kSSN, "100000009"},
                            {kRelationCondition, "01"},
                            {kInsuredMemberNumber, "W500"},
                            {kInsuredGroupNumber, ""}})});
    EXPECT_EQ(r.counts.discarded, 1);
    EXPECT_EQ(r.counts.inserted, 0);
}

TEST_F(MemberImportTest, AFailureInsideARecordKeepsTheWholeRecordsBeforeIt)
{
    // The number row of the third record is refused after its member row was written.
    exec("CREATE TRIGGER FailNumber BEFORE INSERT ON MemberNoXPayers WHEN NEW.MemberNo = "
         "'BOOM' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    QStringList lines;
    for (int i = 1; i <= 4; ++i)
        lines << memberRecord({{kSSN, QString("90000000%1").arg(i)},
                               {kMemberID, i == 3 ? "BOOM" : QString("M%1").arg(i)}});
    lines << memberRecord({{kSex, "X"}});
    lines.insert(1, dependant("KID", "700000000", "K1", "W999")); // deferred, written once
    const MvError e = loadError(lines);
    EXPECT_EQ(e.number(), kObjectErrorBase);
    EXPECT_EQ(e.source(), "InsertMember");
    EXPECT_TRUE(e.description().startsWith("Error reading members bulk file: Insert Member: "))
        << e.what();
    EXPECT_TRUE(e.description().contains("disk full")) << e.what();
    EXPECT_EQ(memberRows().size(), 2);
    EXPECT_EQ(numberRows(), QStringList({"1|10|M1|G1|1", "2|10|M2|G1|1"}));
    EXPECT_EQ(context.connection->transactionDepth(), 0);
    EXPECT_EQ(readBytes(file + ".dep.txt"), (lines[1] + "\r\n").toLatin1());

    // Many records before the failing one, past the records that share one savepoint.
    exec("DELETE FROM MemberNoXPayers");
    exec("DELETE FROM Members");
    lines.clear();
    for (int i = 1; i <= 150; ++i)
        lines << memberRecord({{kSSN, QString::number(600000000 + i)},
                               {kMemberID, i == 140 ? "BOOM" : QString("N%1").arg(i)}});
    loadError(lines);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members").toInt(), 139);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers").toInt(), 139);
    EXPECT_EQ(scalar("SELECT MAX(MemberID) FROM Members").toInt(), 139);
}

TEST_F(MemberImportTest, ACancelKeepsWholeRecordsOnly)
{
    QStringList lines;
    for (int i = 1; i <= 5; ++i)
        lines << memberRecord({{kSSN, QString("80000000%1").arg(i)}});
    lines.insert(1, dependant("KID", "700000000", "K1", "W999"));
    Listener listener;
    listener.cancelAt = 4;
    const LoadResult r = load(lines, &listener);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.counts.total, 3);
    EXPECT_EQ(r.counts.inserted, 2);
    EXPECT_EQ(memberRows().size(), 2);
    EXPECT_EQ(listener.retries, 0);
    EXPECT_FALSE(QFileInfo::exists(file + ".dep.txt"));
    EXPECT_EQ(context.connection->transactionDepth(), 0);
}

TEST_F(MemberImportTest, MissingAndTooSmallFiles)
{
    writeLines(file + ".err.txt", {"old"});
    MemberImport import(*context.connection);
    try {
        import.ReadBulkMembersFile(file);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.source(), "ReadBulkMembersFile");
        EXPECT_EQ(e.description(), "Error reading members bulk file: File not found.");
    }
    EXPECT_TRUE(QFileInfo::exists(file + ".err.txt")); // left alone

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(330, 'A'));
    f.close();
    try {
        import.ReadBulkMembersFile(file);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.description(), "Error reading members bulk file: Invalid File.");
    }
    EXPECT_FALSE(QFileInfo::exists(file + ".err.txt"));

    // 331 bytes are read: one line, refused for its length; the total is the lines read.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(331, 'A'));
    f.close();
    const LoadResult r = import.ReadBulkMembersFile(file);
    EXPECT_EQ(r.counts.total, 1);
    EXPECT_EQ(r.counts.discarded, 1);
}

TEST_F(MemberImportTest, AnExportedFileLoadsBackToTheSameMembers)
{
    // An insured at two payers, a spouse at both (the insured's numbers differ per payer),
    // a child at ACME01 only, an inactive member without SSN, and odd values.
    load({memberRecord({{kSSN, "111111111"}, {kMemberID, "A1"}}),
          memberRecord(
              {{kSSN, "111111111"}, {kMemberID, "B1"}, {kGroupNumber, "BG"}, {kPayerID, "BETA02"}}),
          memberRecord({{kFirstName, "JANE"},
                        {kSex, "F"},
                        {kPregnancyInd, "Y"},
                        {kSSN, "222222222"},
                        {kMemberID, "A2"},
                        {kRelationCondition, "01"},
                        {kInsuredMemberNumber, "A1"},
                        {kInsuredGroupNumber, "G1"}}),
          memberRecord({{kFirstName, "JANE"},
                        {kSex, "F"},
                        {kPregnancyInd, "Y"},
                        {kSSN, "222222222"},
                        {kMemberID, "B2"},
                        {kGroupNumber, "BG"},
                        {kPayerID, "BETA02"},
                        {kRelationCondition, "01"},
                        {kInsuredMemberNumber, "B1"},
                        {kInsuredGroupNumber, "BG"}}),
          memberRecord({{kFirstName, "TIM"},
                        {kSSN, "333333333"},
                        {kMemberID, "A3"},
                        {kRelationCondition, "19"},
                        {kInsuredMemberNumber, "A1"},
                        {kInsuredGroupNumber, "G1"},
                        {kWeight, ""}}),
          memberRecord({{kFirstName, ""},
                        {kLastName, "ACME WIDGETS"},
                        {kMiddleName, ""},
                        {kSSN, "999999999"},
                        {kMemberID, "P9"},
                        {kPayerID, "PAPER5"},
                        {kActive, "N"},
                        {kZipCode, "787011234"},
                        {kNotes, ""}})});
    const auto snapshot = [this] {
        QStringList out;
        const auto rs = context.connection->query(
            "SELECT m.FirstName, m.LastName, m.MiddleName, m.BirthDate, m.Sex, m.Weight, "
            "m.PregnancyInd, m.AddressLine1, m.City, m.State, m.ZipCode, m.Country, m.Notes, "
            "m.SSN, m.RelCond, m.Active, m.EntityType, n.PayerID, n.MemberNo, n.GroupNo, "
            "n.RecIndex, s.SSN FROM Members m JOIN MemberNoXPayers n ON n.MemberID = "
            "m.MemberID LEFT JOIN Members s ON s.MemberID = m.SubsID ORDER BY m.SSN, "
            "m.LastName, n.PayerID");
        for (const auto& row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? "<null>" : v.toString());
            out << cells.join('|');
        }
        return out;
    };
    const QStringList before = snapshot();
    ASSERT_EQ(before.size(), 6);

    const QString exported = path("export.txt");
    EXPECT_EQ(ExportBulkMembersFile(*context.connection, exported, 0), 6);
    const QByteArray bytes = readBytes(exported);
    EXPECT_EQ(bytes.size(), 6 * kRecordBytes);
    exec("DELETE FROM MemberNoXPayers");
    exec("DELETE FROM Members");

    // The export order puts dependants where the database has them; the retry pass takes
    // any that come before their insured.
    const LoadResult r = MemberImport(*context.connection).ReadBulkMembersFile(exported);
    EXPECT_EQ(r.counts.discarded, 0) << readBytes(exported + ".err.txt").constData();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ExportBulkMembersFile(*context.connection, path("again.txt"), 0), 6);
}

TEST_F(MemberImportTest, ExportFieldsAndPayerChoice)
{
    exec("INSERT INTO Members (MemberID, SubsID, RelCond, SSN, FirstName, LastName, BirthDate, "
         "Sex, Weight, Active, Notes) VALUES (1, 0, '18', NULL, 'ANN', ?, NULL, 'F', 1234, 0, ?)",
         {QString(40, 'L'), "LINE ONE\r\nLINE TWO"});
    exec("INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo, GroupNo, RecIndex) VALUES "
         "(1, 10, 'X1', 'G', 1), (1, 30, 'X3', NULL, 2), (1, 99, 'X9', '', 3)");

    // No rows for the payer: an empty file, the count 0.
    const QString empty = path("empty.txt");
    EXPECT_EQ(ExportBulkMembersFile(*context.connection, empty, 20), 0);
    EXPECT_EQ(readBytes(empty), QByteArray());

    const QString all = path("all.txt");
    EXPECT_EQ(ExportBulkMembersFile(*context.connection, all, 0), 2); // payer 99 is not in Entities
    const QList<QByteArray> lines = readBytes(all).split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QString first = QString::fromLatin1(lines[0].chopped(1));
    ASSERT_EQ(first.size(), kRecordLength);
    EXPECT_EQ(first.mid(25, 35), QString(35, 'L'));
    EXPECT_EQ(first.mid(85, 8), QString(8, ' '));
    EXPECT_EQ(fieldText(first, kWeight), "123");
    EXPECT_EQ(fieldText(first, kSSN), "999999999");
    EXPECT_EQ(fieldText(first, kNotes), "LINE ONE  LINE TWO");
    EXPECT_EQ(fieldText(first, kActive), "N");
    EXPECT_EQ(fieldText(first, kAction), "U");
    EXPECT_EQ(fieldText(QString::fromLatin1(lines[1]), kPayerID), "GONE30");

    const QString one = path("one.txt");
    EXPECT_EQ(ExportBulkMembersFile(*context.connection, one, 10), 1);

    // A failing export leaves the file that was there.
    exec("ALTER TABLE Members RENAME TO MembersAway");
    EXPECT_THROW(ExportBulkMembersFile(*context.connection, one, 0), MvError);
    EXPECT_EQ(readBytes(one).size(), kRecordBytes);
    EXPECT_THROW(ExportBulkMembersFile(*context.connection, path("no/such/folder.txt"), 0),
                 MvError);
}
