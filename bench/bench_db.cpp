// Writing claim lines: 100,000 rows in one transaction through the database layer and
// through the plain SQLite C API, in rows per second. The layer should stay within a
// factor of two of the plain API.
#include "database/Database.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Times the same 100,000 claim-line inserts on two routes, each iteration starting from a newly
// created database so that no run meets rows left by another. Both benchmarks use one SQL text,
// one pattern of claim and line numbers and one rate, so the difference in their counters comes
// from the route taken. Creating and opening the database happens with the clock paused. The timed
// part starts at the transaction and includes its commit.
constexpr int kRows = 100000;
constexpr int kLinesPerClaim = 10;

// Both routes bind these 25 placeholders by position, so a column added or moved here has to be
// changed in both value lists as well.
const char* const kInsertLine =
    "INSERT INTO ClaimsDetails (ClaimID, LineID, ServiceDate, OralCavityArea1, "
    "OralCavityArea2, OralCavityArea3, OralCavityArea4, OralCavityArea5, ToothNumber, "
    "ToothSurface1, ToothSurface2, ToothSurface3, ToothSurface4, ToothSurface5, "
    "ProcedureCode, ProcedureModifier1, ProcedureModifier2, ProcedureModifier3, "
    "ProcedureModifier4, Replacement, PriorPlacementDate, Quantity, Rate, Charges, RateID) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

struct FreshDatabase
{
    // Declared before path, whose initialiser calls it. It is also destroyed last, which removes
    // the folder with the database in it.
    QTemporaryDir dir;
    QString path = dir.filePath(database::kDatabaseFileName);
    FreshDatabase() { database::createDatabase(path); }
};

void BM_InsertLinesThroughLayer(benchmark::State& state)
{
    const QString sql = QString::fromLatin1(kInsertLine);
    const db::Money rate = db::Money::fromCents(5500);
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase fresh;
        // Declared after fresh and therefore destroyed before it, so the connection is gone by the
        // time the folder is deleted.
        db::Connection conn;
        conn.openFile(fresh.path);
        state.ResumeTiming();

        // One transaction spans the whole loop, so the rows share a single commit instead of
        // paying for one each.
        db::Transaction t(conn);
        QVariantList params;
        for (int i = 0; i < kRows; ++i) {
            // The values follow the column order of kInsertLine. An empty QString is bound for a
            // blank text column, while a default QVariant stands for NULL, as in the
            // sqlite3_bind_null calls of the plain version.
            params = {i / kLinesPerClaim + 1,
                      i % kLinesPerClaim + 1,
                      QStringLiteral("2026-01-15 00:00:00"),
                      QStringLiteral("10"),
                      QString(""),
                      QString(""),
                      QString(""),
                      QString(""),
                      QStringLiteral("14"),
                      QStringLiteral("O"),
                      QStringLiteral("M"),
                      QString(""),
                      QString(""),
                      QString(""),
                      QStringLiteral("D2391"),
                      QString(""),
                      QString(""),
                      QString(""),
                      QString(""),
                      QString(""),
                      QVariant(),
                      1,
                      rate.toVariant(),
                      rate.toVariant(),
                      QVariant()};
            // The SQL text is handed over again for each row, so whatever the layer does per call
            // counts in the measured time.
            conn.execute(sql, params);
        }
        t.commit();
    }
    // kIsRate divides the total by the measured time: three iterations give 300,000 rows over
    // their summed time.
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void bindText(sqlite3_stmt* stmt, int index, const char* text)
{
    // The length -1 makes SQLite read up to the terminating zero. SQLITE_STATIC makes it keep the
    // pointer without copying, so the text must outlive the binding; the callers pass string
    // literals.
    sqlite3_bind_text(stmt, index, text, -1, SQLITE_STATIC);
}

void BM_InsertLinesThroughSqlite(benchmark::State& state)
{
    const qint64 rate = db::Money::fromCents(5500).raw();
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase fresh;
        sqlite3* conn = nullptr;
        sqlite3_open(QFile::encodeName(fresh.path).constData(), &conn);
        // Set before the clock resumes, because the switch of journal mode writes to the file and
        // cannot be made inside a transaction.
        sqlite3_exec(conn, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        state.ResumeTiming();

        // IMMEDIATE takes the write lock here, not at the first insert.
        sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, kInsertLine, -1, &stmt, nullptr);
        for (int i = 0; i < kRows; ++i) {
            sqlite3_bind_int(stmt, 1, i / kLinesPerClaim + 1);
            sqlite3_bind_int(stmt, 2, i % kLinesPerClaim + 1);
            bindText(stmt, 3, "2026-01-15 00:00:00");
            bindText(stmt, 4, "10");
            // Parameters count from 1, so 5 to 8 are OralCavityArea2 to OralCavityArea5. The later
            // loops fill ToothSurface3 to 5 (12 to 14) and the four modifiers with Replacement (16
            // to 20).
            for (int c = 5; c <= 8; ++c)
                bindText(stmt, c, "");
            bindText(stmt, 9, "14");
            bindText(stmt, 10, "O");
            bindText(stmt, 11, "M");
            for (int c = 12; c <= 14; ++c)
                bindText(stmt, c, "");
            bindText(stmt, 15, "D2391");
            for (int c = 16; c <= 20; ++c)
                bindText(stmt, c, "");
            sqlite3_bind_null(stmt, 21);
            sqlite3_bind_int(stmt, 22, 1);
            sqlite3_bind_int64(stmt, 23, rate);
            sqlite3_bind_int64(stmt, 24, rate);
            sqlite3_bind_null(stmt, 25);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(conn));
            // A statement that has been stepped must be reset before new values can be bound to
            // it. The reset keeps the old bindings, but the next pass overwrites all 25.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close(conn);
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_InsertLinesThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertLinesThroughSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
