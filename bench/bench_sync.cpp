// Applying synchronisation replies: 15,000 ICD-9 codes, 10,000 procedure codes and 5,000
// entities through CSyncData, in rows per second, beside a bare SQLite insert of the same
// rows in one transaction; a clearinghouse-settings row of 20,000 attributes; a
// notification of 5,000 error rows stored twice.
#include "database/Database.h"
#include "settings/CArdlow.h"
#include "sync/CReceiveFiles.h"
#include "sync/CSyncData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Measures how fast prepared XML replies and notifications are applied to a new database. Replies
// are generated in memory, written to files by Installation and passed to CSyncData, while error
// notifications go to CReceiveFiles as a parsed document. Installation also redirects process-wide
// settings to its temporary folder, so it must exist before the object under test is created, and
// only one may be alive at a time. The bare SQLite benchmark stores the same codes and entities as
// the CSyncData one, and both report rows per second.
constexpr int kIcd9 = 15000;
constexpr int kProcedures = 10000;
constexpr int kEntities = 5000;

struct Code
{
    // These become the attributes ID, Ds, Lv and Ty of a reply row. For ICD-9 codes only the first
    // two are used, both in the reply and in the bare insert.
    std::string id, ds, lv, ty;
};

std::vector<Code> codes(int n, bool procedures)
{
    std::vector<Code> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Numbers start at 10000, so ids have a fixed width: 10000 to 24999 for ICD-9, D10000 to
        // D19999 for procedures. Every tenth procedure, starting with the first, has type M and
        // the others P.
        const std::string id = (procedures ? "D" : "") + std::to_string(10000 + i);
        out.push_back({id, "Description of code " + id + " in our own words", "1",
                       procedures ? (i % 10 == 0 ? "M" : "P") : ""});
    }
    return out;
}

QByteArray codeReply(const std::vector<Code>& rows, bool procedures)
{
    QByteArray xml = "<Rows>";
    for (const Code& c : rows) {
        // Values are put between the quotes as they are. That works because the generated texts
        // hold only letters, digits and spaces; one with an ampersand, a less-than sign or a quote
        // would need escaping.
        xml += "<R ID=\"" + QByteArray::fromStdString(c.id) + "\" Ds=\"" +
               QByteArray::fromStdString(c.ds) + "\"";
        if (procedures)
            xml += " Lv=\"" + QByteArray::fromStdString(c.lv) + "\" Ty=\"" +
                   QByteArray::fromStdString(c.ty) + "\"";
        xml += "/>";
    }
    return xml + "</Rows>";
}

QByteArray entityReply(int n)
{
    QByteArray xml = "<Rows>";
    for (int i = 1; i <= n; ++i) {
        // Ids run from 1001 to 6000 and are repeated in the identifier, ETIN and names, so each
        // entity is distinct. Attributes without a value are sent empty, not left out.
        const QByteArray id = QByteArray::number(1000 + i);
        xml += "<R EntityID=\"" + id + "\" EntityTypeID=\"2\" IdentifierCode=\"I\" Identifier=\"P" +
               id + "\" IdentifierType=\"PI\" ApplicationID=\"\" SSN=\"\" ETIN=\"" + id +
               "\" StrName=\"\" LastName=\"PAYER " + id +
               "\" FirstName=\"\" MiddleName=\"\" NamePrefix=\"\" NameSuffix=\"\" "
               "AccountName=\"Payer " +
               id +
               "\" ProviderTypeID=\"\" TaxonomyCode=\"\" AddressLine1=\"PO BOX 1\" "
               "AddressLine2=\"\" City=\"SPRINGFIELD\" State=\"IL\" Zip=\"62701\" Country=\"US\" "
               "PlanID=\"\" SwitchID=\"\" BillingProviderID=\"\" EActive=\"1\" "
               "PayToProviderID=\"\" ProvidesEligibility=\"1\"/>";
    }
    return xml + "</Rows>";
}

// Settings and database of one run in a temporary folder.
struct Installation
{
    QTemporaryDir dir;
    QString dbPath = dir.filePath(database::kDatabaseFileName);
    Installation()
    {
        // The database is created before the settings name it, so it already exists when the code
        // under test follows the connection string.
        database::createDatabase(dbPath);
        QDir().mkpath(dir.filePath("lib"));
        QDir().mkpath(dir.filePath("user"));
        // A static call that affects the whole process. It comes before the CArdlow object below
        // is constructed, so that the connection setting is saved with the temporary roots in
        // force.
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        CSyncData::setReplyFolder(dir.path());
        // The database path travels inside the connection string, between Data Source= and the
        // next semicolon.
        CArdlow().SetMvSetting("ConnectionString",
                               "Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=" + dbPath +
                                   ";Persist Security Info=True");
    }
    // Puts the static folders back to their defaults. The body runs before the members are
    // destroyed, so nothing points at the temporary folder any more when dir deletes it.
    ~Installation()
    {
        CSyncData::setReplyFolder(QString());
        CArdlow::resetDefaultRoots();
    }
    QString write(int request, const QByteArray& xml)
    {
        // The path comes from CSyncData and depends on the reply folder set in the constructor.
        // The file is flushed and closed when f goes out of scope, so the returned path can be
        // read at once.
        const QString path = CSyncData::replyFilePath(request);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(xml);
        return path;
    }
};

void BM_ApplyThroughCSyncData(benchmark::State& state)
{
    // The three replies are built once, before the loop, and only written out again for each
    // iteration.
    const QByteArray icd9 = codeReply(codes(kIcd9, false), false);
    const QByteArray procedures = codeReply(codes(kProcedures, true), true);
    const QByteArray entities = entityReply(kEntities);
    for (auto _ : state) {
        state.PauseTiming();
        // Held in an optional so that it can be destroyed at a chosen point, while the clock is
        // stopped, and not at the end of the loop body.
        std::optional<Installation> inst(std::in_place);
        const QString f1 = inst->write(1, icd9);
        const QString f2 = inst->write(2, procedures);
        const QString f3 = inst->write(3, entities);
        std::optional<CSyncData> sync(std::in_place);
        state.ResumeTiming();
        // Applied in this order, and the first failure skips the rest, so a failed run does not
        // time all 30,000 rows.
        if (!sync->ApplySyncICD9Codes(f1) || !sync->ApplySyncProcedureCodes(f2) ||
            !sync->ApplySyncEntities(f3))
            state.SkipWithError("an apply failed");
        // Closing the database and removing the folder are no part of the apply, as they
        // are no part of the bare insert below.
        state.PauseTiming();
        // sync goes first because it works on the database and settings that inst owns and
        // removes.
        sync.reset();
        inst.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] = benchmark::Counter(
        double(kIcd9 + kProcedures + kEntities) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_InsertThroughSqlite(benchmark::State& state)
{
    // Both vectors live for the whole benchmark, so their strings can be bound without a copy.
    const auto icd9 = codes(kIcd9, false);
    const auto procedures = codes(kProcedures, true);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(database::kDatabaseFileName);
        database::createDatabase(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        state.ResumeTiming();

        // One transaction covers all three tables, so the 30,000 rows share a single commit.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Codes_ICD9 (Code, Description) VALUES (?, ?)", -1, &st,
                           nullptr);
        for (const Code& c : icd9) {
            sqlite3_bind_text(st, 1, c.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, c.ds.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // st is used again for the next table, which is possible because the previous statement
        // was finalised just before; otherwise it would leak and keep the connection from closing.
        sqlite3_prepare_v2(db,
                           "INSERT INTO Codes_ProcedureCodesCDT (Code, Description, Level, Type) "
                           "VALUES (?, ?, ?, ?)",
                           -1, &st, nullptr);
        for (const Code& c : procedures) {
            sqlite3_bind_text(st, 1, c.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, c.ds.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, c.lv.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 4, c.ty.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // The literals repeat the fixed attributes of entityReply, and columns for which the reply
        // sends an empty value are mostly left out.
        sqlite3_prepare_v2(db,
                           "INSERT INTO Entities (EntityID, EntityTypeID, IdentifierCode, "
                           "Identifier, IdentifierType, ETIN, LastName, AccountName, "
                           "AddressLine1, City, State, Zip, Country, Active, "
                           "ProvidesEligibility, CreationDate, LastUpdate) VALUES "
                           "(?, 2, 'I', ?, 'PI', ?, ?, ?, 'PO BOX 1', 'SPRINGFIELD', 'IL', "
                           "'62701', 'US', 1, 1, ?, ?)",
                           -1, &st, nullptr);
        for (int i = 1; i <= kEntities; ++i) {
            const std::string id = std::to_string(1000 + i);
            const std::string ident = "P" + id, last = "PAYER " + id, account = "Payer " + id;
            sqlite3_bind_int(st, 1, 1000 + i);
            // These strings are rebuilt on each pass and gone at its end, so SQLite copies them.
            // The two timestamps below are literals and need no copy.
            sqlite3_bind_text(st, 2, ident.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, last.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, account.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 6, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 7, "2026-01-01 00:00:00", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close(db);
        // Removed by hand while the clock is stopped, instead of leaving the deletion to the
        // destructor at the end of the iteration.
        dir.remove();
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] = benchmark::Counter(
        double(kIcd9 + kProcedures + kEntities) * state.iterations(), benchmark::Counter::kIsRate);
}

// A reply whose one row carries 20,000 settings: one save of the settings file, not one
// per attribute.
void BM_ApplyManyClearinghouseSettings(benchmark::State& state)
{
    QByteArray xml = "<Rows><R";
    // Each attribute needs its own name, since XML forbids two of the same name in one element:
    // Setting0 to Setting19999.
    for (int i = 0; i < 20000; ++i)
        xml += " Setting" + QByteArray::number(i) + "=\"value " + QByteArray::number(i) + "\"";
    xml += "/></Rows>";
    for (auto _ : state) {
        state.PauseTiming();
        // Created before sync, so that sync starts with the temporary settings and is destroyed
        // while they are still in place.
        Installation inst;
        const QString f5 = inst.write(5, xml);
        CSyncData sync;
        state.ResumeTiming();
        if (!sync.ApplySyncCHSettings(f5))
            state.SkipWithError("the apply failed");
    }
    state.counters["settings_per_second"] =
        benchmark::Counter(20000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

// A notification of 5,000 error rows of one file, each checked against what is stored.
void BM_StoreNotificationErrors(benchmark::State& state)
{
    QByteArray xml = "<Errors>";
    for (int i = 0; i < 5000; ++i)
        xml += "<Error IntCtrlNumber=\"000000123\" DocumentID=\"1\" ReferenceNumber=\"C" +
               QByteArray::number(i) +
               "\" ErrorCode=\"0\" ErrorMessage=\"Subscriber member number is not valid\" "
               "Name=\"NM1\" DataElement=\"NM109\" ErrorData=\"X\" ErrorLevel=\"Claim\"/>";
    xml += "</Errors>";
    pugi::xml_document doc;
    // Parsed once, outside the loop, so XML parsing is not in the measured time. load_buffer works
    // on its own copy of the text.
    doc.load_buffer(xml.constData(), size_t(xml.size()));
    for (auto _ : state) {
        state.PauseTiming();
        Installation inst;
        CReceiveFiles receiver;
        state.ResumeTiming();
        receiver.SaveNotificationErrors(doc.document_element());
        // The same rows now meet the 5,000 already stored, which times the check against a filled
        // table as well as an empty one.
        receiver.SaveNotificationErrors(doc.document_element()); // delivered again
    }
    // Counts both deliveries, 2 × 5,000 rows per iteration.
    state.counters["rows_per_second"] =
        benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// The count is fixed at three because each iteration builds a whole database, which the library
// would not see in the paused time when choosing a count itself.
BENCHMARK(BM_ApplyManyClearinghouseSettings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreNotificationErrors)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyThroughCSyncData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertThroughSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
