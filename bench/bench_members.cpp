// Loading a member file of 100,000 records through the member file import (every record
// read, checked, its payer, insured and member looked up, stored whole under its own
// savepoint, commits in batches) beside a bare SQLite insert of the same member and number
// rows in one transaction. The third benchmark runs both in each iteration and fails when
// the import takes more than three times as long as the insert.
#include "app/masterdata/memberfile/MemberFile.h"
#include "app/masterdata/memberfile/MemberImport.h"
#include "bench/ImportVersusInsert.h"
#include "database/Database.h"
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// Generates one set of member rows and stores it by two routes: as a text file read by the member
// import, and as values bound to two prepared SQLite statements. Installation gives each run its
// own database, payer and file. importOnce and insertOnce time only their own work and return
// nanoseconds, which the importbench helpers use in place of the library's clock. Both routes must
// keep describing the same data, so a value changed in the file builder has to be changed in the
// bare insert too.
constexpr int kRecords = 100000;
// Installation stores this entity with the ETIN ACME01, which is the payer value written in each
// file record. The bare insert binds the number directly.
constexpr int kPayer = 10;

// Every fifth record is a dependant of the insured before it.
struct Row
{
    // An insured has subsId 0 and an empty insuredNo. A dependant carries the insured's member id
    // in subsId and the same person's member number in insuredNo.
    int memberId, subsId;
    std::string rel, ssn, first, last, birth, memberNo, insuredNo;
};

std::vector<Row> memberRows()
{
    std::vector<Row> rows;
    rows.reserve(kRecords);
    // Carries the latest insured over to the next pass. Record 5 is a dependant and leaves it at
    // 4, so that row gets subsId 4 and insuredNo M4, and the insured's record stands before the
    // dependant's in the file.
    int insured = 0;
    for (int i = 1; i <= kRecords; ++i) {
        const bool dependant = i % 5 == 0;
        if (!dependant)
            insured = i;
        char ssn[16];
        // Gives nine digits that differ for each record, from 100000001 to 100100000; with the
        // closing zero they fit the 16 bytes.
        std::snprintf(ssn, sizeof ssn, "%09d", 100000000 + i);
        // First names repeat after 997 records, while last names and member numbers are unique.
        // Birth dates run from 1950-01-01 to 2004-10-03 and start over after 20,000 records.
        rows.push_back({i, dependant ? insured : 0, dependant ? "19" : "18", ssn,
                        "FIRST" + std::to_string(i % 997), "LAST" + std::to_string(i),
                        QDate(1950, 1, 1).addDays(i % 20000).toString("yyyyMMdd").toStdString(),
                        "M" + std::to_string(i), dependant ? "M" + std::to_string(insured) : ""});
    }
    return rows;
}

QByteArray memberFile(const std::vector<Row>& rows)
{
    using namespace memberfile;
    QByteArray bytes;
    // Only saves reallocations; the array still grows if the records and their line ends need
    // more.
    bytes.reserve(kRecords * kRecordBytes);
    for (const Row& r : rows) {
        // buildRecord receives the fields by position, so the blank ones must stay in the list.
        // The fixed values, such as weight 170 and the Austin address, are repeated as literals in
        // insertOnce. The group G1 accompanies the insured number only on dependants.
        const QStringList v{QString::fromStdString(r.first),
                            QString::fromStdString(r.last),
                            "",
                            QString::fromStdString(r.birth),
                            "M",
                            "170",
                            "N",
                            "1 MAIN ST",
                            "",
                            "AUSTIN",
                            "TX",
                            "78701",
                            "USA",
                            "",
                            QString::fromStdString(r.ssn),
                            "ACME01",
                            QString::fromStdString(r.memberNo),
                            "G1",
                            QString::fromStdString(r.rel),
                            QString::fromStdString(r.insuredNo),
                            r.insuredNo.empty() ? "" : "G1",
                            "Y",
                            "U"};
        bytes += buildRecord(v).toLatin1() + "\r\n";
    }
    return bytes;
}

struct Installation
{
    // Both paths below are computed from dir, so it has to be declared first.
    QTemporaryDir dir;
    QString dbPath = dir.filePath(database::kDatabaseFileName);
    QString filePath = dir.filePath("members.txt");
    explicit Installation(const QByteArray& file)
    {
        database::createDatabase(dbPath);
        // Local to the constructor, so the setup connection is gone before a measured route opens
        // its own.
        db::Connection conn;
        conn.openFile(dbPath);
        conn.execute("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active, ETIN) "
                     "VALUES (?, 'I', 'ACME DENTAL', 1, 'ACME01')",
                     {kPayer});
        // The QFile destructor flushes and closes the file when the constructor ends, so the whole
        // file can be read once an Installation exists.
        QFile f(filePath);
        f.open(QIODevice::WriteOnly);
        f.write(file);
    }
};

qint64 importOnce(Installation& inst, benchmark::State& state)
{
    db::Connection conn;
    conn.openFile(inst.dbPath);
    // Started after the connection is open, so the time covers reading the file, checking it and
    // storing the records, but not opening the database.
    QElapsedTimer t;
    t.start();
    const memberfile::LoadResult r =
        memberfile::MemberImport(conn).ReadBulkMembersFile(inst.filePath);
    const qint64 ns = t.nsecsElapsed();
    // Rejected or skipped records would make the import look faster than it is, so a run counts
    // only if all 100,000 were inserted.
    if (r.counts.inserted != kRecords)
        state.SkipWithError("not every record was stored");
    return ns;
}

// Writes two rows per record, one in Members and one in MemberNoXPayers, 200,000 in all, with no
// lookups or checks. This is the floor against which the import is measured.
qint64 insertOnce(Installation& inst, const std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(inst.dbPath.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Opening the file and switching the journal mode stay outside the time, as opening does in
    // importOnce; preparing the statements is inside.
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* member = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Members (MemberID, SubsID, SubsIDPayerID, RelCond, SSN, "
                       "EntityType, FirstName, LastName, MiddleName, BirthDate, Sex, Weight, "
                       "PregnancyInd, AddressLine1, AddressLine2, State, City, ZipCode, Country, "
                       "InfoReleaseCode, Active, Notes) VALUES (?, ?, ?, ?, ?, 1, ?, ?, '', ?, "
                       "'M', 170, 'N', '1 MAIN ST', '', 'TX', 'AUSTIN', '78701', 'USA', 'Y', 1, "
                       "'')",
                       -1, &member, nullptr);
    sqlite3_stmt* number = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo, GroupNo, "
                       "RecIndex) VALUES (?, ?, ?, 'G1', 1)",
                       -1, &number, nullptr);
    for (const Row& r : rows) {
        // Turns the file's form of the date into the stored one: 19500102 becomes 1950-01-02
        // 00:00:00.
        const std::string birth = r.birth.substr(0, 4) + "-" + r.birth.substr(4, 2) + "-" +
                                  r.birth.substr(6, 2) + " 00:00:00";
        sqlite3_bind_int(member, 1, r.memberId);
        sqlite3_bind_int(member, 2, r.subsId);
        sqlite3_bind_int(member, 3, kPayer);
        // SQLITE_STATIC is enough for the fields of r, because the caller's vector outlives both
        // statements.
        sqlite3_bind_text(member, 4, r.rel.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(member, 5, r.ssn.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(member, 6, r.first.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(member, 7, r.last.c_str(), -1, SQLITE_STATIC);
        // birth dies at the end of each pass while the statement still holds its binding, so
        // SQLite has to take a copy.
        sqlite3_bind_text(member, 8, birth.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(member);
        sqlite3_reset(member);
        sqlite3_bind_int(number, 1, r.memberId);
        sqlite3_bind_int(number, 2, kPayer);
        sqlite3_bind_text(number, 3, r.memberNo.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(number);
        sqlite3_reset(number);
    }
    // Both statements are finalised before the close, since sqlite3_close refuses a connection
    // that still has open statements.
    sqlite3_finalize(member);
    sqlite3_finalize(number);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Read after COMMIT, so writing out the transaction is part of the time, and before the close,
    // which is not.
    const qint64 ns = t.nsecsElapsed();
    sqlite3_close(db);
    return ns;
}

void BM_ImportMemberFile(benchmark::State& state)
{
    // The rows and the file text are built as arguments, before the helper starts, so generating
    // them is never timed.
    importbench::importAlone<Installation>(state, memberFile(memberRows()), kRecords, importOnce);
}

void BM_InsertThroughSqlite(benchmark::State& state)
{
    // Kept in a local because the lambda refers to it on each call; the file text is made from the
    // same rows.
    const auto rows = memberRows();
    importbench::insertAlone<Installation>(
        state, memberFile(rows), kRecords,
        [&](Installation& inst) { return insertOnce(inst, rows); });
}

void BM_ImportWithinThreeTimesTheInsert(benchmark::State& state)
{
    const auto rows = memberRows();
    // Takes both routes as callables over an Installation, so each is timed by the same function
    // as in the benchmark that runs it alone.
    importbench::withinThreeTimes<Installation>(
        state, memberFile(rows), importOnce,
        [&](Installation& inst) { return insertOnce(inst, rows); });
}

} // namespace

// UseManualTime reports the durations handed over by the benchmark, so building each Installation
// does not count.
BENCHMARK(BM_ImportMemberFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_InsertThroughSqlite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ImportWithinThreeTimesTheInsert)->UseManualTime()->Iterations(5);
