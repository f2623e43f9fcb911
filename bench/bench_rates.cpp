// Loading a procedure rate file of 100,000 records into the fee schedule through the
// rate file import (every record read, checked against the code tables, looked up by its
// key where it may be stored already, and stored in one transaction) beside a bare SQLite
// insert of the same rows in one transaction. The third benchmark runs both in each
// iteration and fails when the import takes more than three times as long as the insert.
#include "app/masterdata/rates/RateFile.h"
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

// Generates 100,000 procedure rates and loads them by two routes, through the rate file import and
// through one prepared SQLite insert. The rows are kept in stored form, and rateFile converts them
// back to the fixed-width text that the import reads. Installation prepares a database holding the
// codes and the modifier that the rows use. Each route returns its own elapsed nanoseconds to the
// importbench helpers, with setup left out.
constexpr int kRecords = 100000;
// With 500 codes, the 100,000 rows fill 200 effective dates, from 2000-01-01 to 2000-07-18.
constexpr int kCodes = 500;
constexpr int kPayer = 10;
// Neither payer nor plan is written in the file, so the import gets both as options and the bare
// insert binds the same two values.
constexpr int kPlan = 0;

struct Rate
{
    std::string code, mod1, effective, expiration;
    // Prices are whole numbers of ten-thousandths: 13342500 means 1334.25.
    qint64 price1, price2;
};

QString ymd(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

std::vector<Rate> rateRows()
{
    std::vector<Rate> rows;
    rows.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        // The date moves on by a day after each full round of codes, so no code and date pair
        // repeats. Row 1234 gets code D1234 (1000 + 234), date 2000-01-03 (1234 / 500 = 2 days
        // on), no modifier, price1 13342500 and price2 20000.
        const QDate effective = QDate(2000, 1, 1).addDays(i / kCodes);
        rows.push_back({"D" + std::to_string(1000 + i % kCodes), i % 3 == 0 ? "AB" : "",
                        effective.toString("yyyy-MM-dd 00:00:00").toStdString(),
                        effective.addYears(1).toString("yyyy-MM-dd 00:00:00").toStdString(),
                        (1000 + i % 900) * 10000 + 2500, (i % 7) * 10000});
    }
    return rows;
}

QByteArray rateFile(const std::vector<Rate>& rows)
{
    QByteArray bytes;
    bytes.reserve(kRecords * rates::kRateRecordBytes);
    for (const Rate& r : rows) {
        // The first ten characters of the stored timestamp are the date. The expiry is computed
        // again from it with the same addYears(1) as in rateRows, so the two agree even for
        // 2000-02-29, which gives 2001-02-28.
        const QDate eff =
            QDate::fromString(QString::fromStdString(r.effective).left(10), "yyyy-MM-dd");
        // The fields take 10, 10, 8, 9, 9, 8 and 8 characters, 62 in all. leftJustified pads but
        // does not cut, so a value wider than its field would push all later fields to the right;
        // the longest price here, such as 1899.25, has seven characters. price1 is written with
        // two decimals and price2 as a whole number.
        const QString line = QString::fromStdString(r.code).leftJustified(10) + QString(10, ' ') +
                             QString::fromStdString(r.mod1).leftJustified(8) +
                             QString::number(r.price1 / 10000.0, 'f', 2).leftJustified(9) +
                             QString::number(r.price2 / 10000).leftJustified(9) + ymd(eff) +
                             ymd(eff.addYears(1));
        bytes += line.toLatin1() + "\r\n";
    }
    return bytes;
}

// A fresh database with the code tables the records name.
struct Installation
{
    QTemporaryDir dir;
    QString dbPath = dir.filePath(database::kDatabaseFileName);
    QString filePath = dir.filePath("rates.txt");
    explicit Installation(const QByteArray& file)
    {
        database::createDatabase(dbPath);
        db::Connection conn;
        conn.openFile(dbPath);
        // Groups the 501 code inserts into one commit, which keeps the setup of each run short.
        db::Transaction tx(conn);
        // Stores D1000 to D1499, the same codes that rateRows produces. The base 1000 is written
        // in both places and must stay equal, or the file would name codes the tables lack.
        for (int i = 0; i < kCodes; ++i)
            conn.execute("INSERT INTO Codes_ProcedureCodesCDT (Code, Description, Type) VALUES "
                         "(?, 'code', 'P')",
                         {QStringLiteral("D%1").arg(1000 + i)});
        conn.execute("INSERT INTO Codes_ProcedureCodes (Code, Description, Type) VALUES ('AB', "
                     "'modifier', 'M')");
        tx.commit();
        // Closed by its destructor at the end of the constructor, which flushes the text before
        // the import opens the file.
        QFile f(filePath);
        f.open(QIODevice::WriteOnly);
        f.write(file);
    }
};

qint64 importOnce(Installation& inst, benchmark::State& state)
{
    db::Connection conn;
    conn.openFile(inst.dbPath);
    // The clock starts with the connection already open, as it does in insertOnce.
    QElapsedTimer t;
    t.start();
    const rates::RateImportResult r =
        rates::ReadRatesFile(conn, inst.filePath, {.payerId = kPayer, .planId = kPlan});
    const qint64 ns = t.nsecsElapsed();
    // A record that was refused or taken for an existing one costs different work, so anything
    // short of 100,000 inserts fails the run.
    if (r.counts.inserted != kRecords)
        state.SkipWithError("not every record was stored");
    return ns;
}

qint64 insertOnce(Installation& inst, const std::vector<Rate>& rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(inst.dbPath.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // RevCode and Mod2 to Mod4 are empty literals because the generated rows have no values for
    // them. That leaves eight parameters to bind.
    sqlite3_prepare_v2(db,
                       "INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, RevCode, Mod1, "
                       "Mod2, Mod3, Mod4, EffectiveDate, ExpirationDate, PriceQlv, PriceLocal) "
                       "VALUES (?, ?, ?, '', ?, '', '', '', ?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (const Rate& r : rows) {
        sqlite3_bind_int(st, 1, kPayer);
        sqlite3_bind_int(st, 2, kPlan);
        // The strings belong to the caller's vector, which lives past the finalize, so SQLite can
        // use them without copying.
        sqlite3_bind_text(st, 3, r.code.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, r.mod1.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, r.effective.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 6, r.expiration.c_str(), -1, SQLITE_STATIC);
        // price2 is bound before price1 because PriceQlv comes before PriceLocal in the column
        // list.
        sqlite3_bind_int64(st, 7, r.price2);
        sqlite3_bind_int64(st, 8, r.price1);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Taken once the commit has returned, so the figure includes it; closing the connection comes
    // afterwards.
    const qint64 ns = t.nsecsElapsed();
    sqlite3_close(db);
    return ns;
}

void BM_ImportRateFile(benchmark::State& state)
{
    importbench::importAlone<Installation>(state, rateFile(rateRows()), kRecords, importOnce);
}

void BM_InsertThroughSqlite(benchmark::State& state)
{
    // One vector feeds both the file text and the lambda, which holds it by reference, so it must
    // stay alive through the call.
    const auto rows = rateRows();
    importbench::insertAlone<Installation>(
        state, rateFile(rows), kRecords,
        [&](Installation& inst) { return insertOnce(inst, rows); });
}

void BM_ImportWithinThreeTimesTheInsert(benchmark::State& state)
{
    const auto rows = rateRows();
    importbench::withinThreeTimes<Installation>(
        state, rateFile(rows), importOnce,
        [&](Installation& inst) { return insertOnce(inst, rows); });
}

} // namespace

BENCHMARK(BM_ImportRateFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_InsertThroughSqlite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// Each of the five iterations runs both routes, so the ratio compares times taken close together.
BENCHMARK(BM_ImportWithinThreeTimesTheInsert)->UseManualTime()->Iterations(5);
