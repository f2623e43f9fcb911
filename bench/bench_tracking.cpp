// Opening the claims-tracking view over 50,000 claims in 1,000 batches: the query, the
// grid's rows and the grouped model ready to paint, beside the bare SQL query stepped
// through the plain SQLite C API. The view should stay within three times the query
// (counter times_query).
#include "app/AppContext.h"
#include "app/claims/tracking/TrackingView.h"
#include "app/claims/tracking/mTracking.h"
#include "database/Database.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

constexpr int kBatches = 1000;
constexpr int kClaimsPerBatch = 50;

class Fixture
{
public:
    Fixture()
    {
        path_ = dir_.filePath(database::kDatabaseFileName);
        database::createDatabase(path_);
        fill();
        // The view reads through the program's shared connection.
        context_.connection = std::make_unique<db::Connection>();
        context_.connection->openFile(path_);
        // Every processed batch listed, so that the view shows all 50,000 claims.
        mTracking::RebuildProcessedView(*context_.connection, 0);
    }
    const QString& path() const { return path_; }
    app::AppContext& context() { return context_; }

private:
    void exec(sqlite3* db, const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(text);
        }
    }

    void fill()
    {
        sqlite3* db = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &db);
        exec(db, "BEGIN");
        for (int p = 1; p <= 20; ++p) {
            exec(db, "INSERT INTO Entities (EntityID, AccountName) VALUES (" + std::to_string(p) +
                         ", 'PAYER " + std::to_string(p) + "')");
            exec(db, "INSERT INTO PayerInfo (PayerInfoID, PayerID) VALUES (" + std::to_string(p) +
                         ", " + std::to_string(p) + ")");
        }
        for (int m = 1; m <= 500; ++m)
            exec(db, "INSERT INTO Members (MemberID, LastName, FirstName) VALUES (" +
                         std::to_string(m) + ", 'LAST" + std::to_string(m) + "', 'FIRST')");
        const char* const statuses = "PMXVWSN";
        const std::string report(2000, 'x');
        sqlite3_stmt* batch = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO ClaimBatches (BatchID, BatchNumber, CreationDate, Status, "
                           "Username, InterchangeControlNumber, FileReportXML) VALUES "
                           "(?, ?, '2026-12-01 10:00:00', ?, 'ANNA', ?, ?)",
                           -1, &batch, nullptr);
        sqlite3_stmt* claim = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Claims (BatchID, BatchNumber, ClaimNumber, ClaimTotal, "
                           "Username, CreationDate, Status, InterchangeControlNumber, PayerID, "
                           "PatientID) VALUES (?, ?, ?, ?, 'anna', '2026-12-01 10:05:00', ?, ?, "
                           "?, ?)",
                           -1, &claim, nullptr);
        sqlite3_stmt* error = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO ErrorLog (Message, IntCtrlNumber, ReferenceNumber, "
                           "ErrorCode) VALUES ('Bad element', ?, ?, ?)",
                           -1, &error, nullptr);
        int claimNo = 0;
        for (int b = 1; b <= kBatches; ++b) {
            const std::string number = "2026" + std::to_string(100000 + b);
            const std::string icn = std::to_string(100000000 + b);
            const std::string status(1, statuses[b % 7]);
            sqlite3_bind_int(batch, 1, b);
            sqlite3_bind_text(batch, 2, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(batch, 3, status.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(batch, 4, icn.c_str(), -1, SQLITE_TRANSIENT);
            if (b % 3 == 0)
                sqlite3_bind_text(batch, 5, report.c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(batch, 5);
            sqlite3_step(batch);
            sqlite3_reset(batch);
            for (int c = 0; c < kClaimsPerBatch; ++c) {
                const std::string claimNumber = std::to_string(1000000000 + ++claimNo);
                const std::string claimStatus = status == "X" && c % 2 ? "D" : status;
                sqlite3_bind_int(claim, 1, b);
                sqlite3_bind_text(claim, 2, number.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(claim, 3, claimNumber.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(claim, 4, 1250000 + c * 100);
                sqlite3_bind_text(claim, 5, claimStatus.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(claim, 6, icn.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(claim, 7, 1 + claimNo % 20);
                sqlite3_bind_int(claim, 8, 1 + claimNo % 500);
                sqlite3_step(claim);
                sqlite3_reset(claim);
                if (status == "X" && c % 5 == 0) {
                    sqlite3_bind_text(error, 1, icn.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(error, 2, claimNumber.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int(error, 3, c % 2 ? 2 : 1);
                    sqlite3_step(error);
                    sqlite3_reset(error);
                }
            }
        }
        sqlite3_finalize(batch);
        sqlite3_finalize(claim);
        sqlite3_finalize(error);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }

    QTemporaryDir dir_;
    QString path_;
    app::AppContext context_;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Steps every row of the tracking query and reads every column; returns the row count.
int bareQuery(sqlite3* db)
{
    const QByteArray sql = mTracking::TrackingQuery().toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    int rows = 0;
    qint64 sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(stmt, c);
            else
                sink += sqlite3_column_int64(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sink);
    return rows;
}

void BM_TrackingQueryBare(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    int rows = 0;
    for (auto _ : state)
        rows = bareQuery(db);
    sqlite3_close(db);
    state.counters["rows"] = rows;
}

void BM_OpenTrackingView(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 bestBare = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        bareQuery(db);
        bestBare = std::min(bestBare, t.nsecsElapsed());
    }
    sqlite3_close(db);

    TrackingView view(fixture().context());
    view.resize(1000, 600);
    view.show();
    qint64 total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        view.ClearTrackingGrid();
        view.LoadTrackingGrid();
        // Ready to paint: the groups and the captions of the rows on screen.
        const QAbstractItemModel* model = view.grid()->treeView()->model();
        for (int g = 0; g < std::min(40, model->rowCount()); ++g)
            benchmark::DoNotOptimize(model->index(g, 2).data(Qt::DisplayRole));
        total += t.nsecsElapsed();
    }
    state.counters["rows"] = view.grid()->rowCount();
    state.counters["times_query"] =
        double(total) / double(state.iterations()) / double(std::max<qint64>(bestBare, 1));
}

} // namespace

BENCHMARK(BM_TrackingQueryBare)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenTrackingView)->Unit(benchmark::kMillisecond)->Iterations(5);
