// Time to build the claim document of a full batch: 100 claims of five lines each,
// reported per claim.
#include "claimfile/BatchInterchangeBuilder.h"
#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/ClaimVariableMap.h"
#include "claimfile/VasquilSettings.h"
#include "platform/db/Connection.h"
#include "services/SettingsBracket.h"
#include "settings/CArdlow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kClaims = 100;
constexpr int kLines = 5;

bool createPractice(const QString& dir, int& batchID)
{
    QFile schema(QStringLiteral(MV_SOURCE_DIR "/database/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    const QString path = dir + QStringLiteral("/MarvossEDIDB.mdb");
    sqlite3* handle = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &handle) != SQLITE_OK)
        return false;
    const bool ok =
        sqlite3_exec(handle, schema.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    if (!ok)
        return false;

    QDir().mkpath(dir + QStringLiteral("/lib"));
    QDir().mkpath(dir + QStringLiteral("/user"));
    CArdlow::setDefaultRoots(dir + QStringLiteral("/lib"), dir + QStringLiteral("/user"));
    {
        services::SettingsBracket bracket;
        services::WriteSetting(QStringLiteral("ConnectionString"),
                               QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                   path + QStringLiteral(";"));
        services::WriteSetting(QStringLiteral("DefaultIdentifierType"), QStringLiteral("ZZ"));
        services::WriteSetting(QStringLiteral("DefaultIdentifier"), QStringLiteral("SUBMIT01"));
        services::WriteSetting(QStringLiteral("DefaultApplicationID"), QStringLiteral("MVAPP"));
        services::WriteSetting(QStringLiteral("CHIdentifier"), QStringLiteral("611231789"));
        services::WriteSetting(QStringLiteral("CHIdentifierQual"), QStringLiteral("ZZ"));
    }

    db::Connection c;
    c.openFile(path);
    db::Transaction t(c);
    c.execute("INSERT INTO Entities (EntityID, EntityTypeID, ETIN, LastName) VALUES "
              "(1, 2, 'SUBMIT01', 'SUBMITTER'), (2, 2, '611231789', 'CLEARINGHOUSE'), "
              "(3, 2, '60054', 'PAYER')");
    c.execute("INSERT INTO Users (UserName, Name, Phone, Email) VALUES "
              "('jdoe', 'JANE DOE', '(555) 123-4567', 'jane@example.com')");
    c.execute("INSERT INTO MasterProviders (ProviderID, EntityTypeID, LastName, FirstName, "
              "EtinType, ETIN, UseNPI, NPINumber, TaxonomyCode, MedicareAssignment, "
              "AddressLine1, City, State, ZipCode) VALUES "
              "(10, 2, 'CLINIC', '', '24', '123456789', 1, '1234567893', '', 'A', '1 MAIN', "
              "'SPRINGFIELD', 'IL', '62701'), "
              "(20, 1, 'MOLAR', 'MARTIN', '34', '987654321', 1, '1679576722', '1223G0001X', "
              "'A', '', '', '', '')");
    c.execute("INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID, Identifier, Qualifier) "
              "VALUES (100, 10, 3, 'BP001', 'G2'), (200, 20, 3, 'RP002', 'G2')");
    c.execute("INSERT INTO ClaimBatches (BatchNumber, Status) VALUES ('B1', 'S')");
    batchID = int(c.lastInsertId());
    for (int i = 1; i <= kClaims; ++i) {
        c.execute("INSERT INTO Members (MemberID, EntityType, LastName, FirstName, "
                  "AddressLine1, City, State, ZipCode, BirthDate, Sex, SSN) VALUES "
                  "(?, 1, 'SMITH', 'JOHN', '12 OAK', 'SPRINGFIELD', 'IL', '62704', "
                  "'1970-03-15 00:00:00', 'M', '111223333')",
                  {i});
        c.execute("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo, GroupNo) "
                  "VALUES (3, ?, ?, 'GRP')",
                  {i, QStringLiteral("W%1").arg(i)});
        c.execute("INSERT INTO Claims (BatchID, ClaimNumber, PayerID, RenderingProviderID, "
                  "FilingIndicator, InsuredID, PatientID, InsuredPatientRelation, Facility, "
                  "Username, Status, ClaimTotal, Remarks) VALUES "
                  "(?, ?, 100, 20, 'CI', ?, ?, '18', '11', 'jdoe', 'S', 2500000, 'NONE')",
                  {batchID, QStringLiteral("C%1").arg(i), i, i});
        const qint64 claim = c.lastInsertId();
        for (int l = 1; l <= kLines; ++l)
            c.execute("INSERT INTO ClaimsDetails (ClaimID, LineID, ServiceDate, ProcedureCode, "
                      "ToothNumber, ToothSurface1, Quantity, Charges) VALUES "
                      "(?, ?, '2026-12-01 00:00:00', 'D2391', '3', 'M', 1, 500000)",
                      {claim, l});
    }
    t.commit();
    return true;
}

void BM_BuildBatchDocument(benchmark::State& state)
{
    QTemporaryDir dir;
    int batchID = 0;
    if (!dir.isValid() || !createPractice(dir.path(), batchID)) {
        state.SkipWithError("could not create the practice database");
        return;
    }
    ClaimVariableMap map;
    map.LoadVariableMap();
    VasquilSettings settings;
    qint64 bytes = 0;
    for (auto _ : state) {
        ClaimDocumentWriter writer;
        writer.OpenClaimDocument(QStringLiteral("jdoe"));
        BatchInterchangeBuilder builder(writer, map, settings);
        QString controlNo;
        builder.BuildBatchInterchange(batchID, controlNo);
        const QString text = writer.DocumentText();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["claims"] = kClaims;
    state.counters["document_bytes"] = double(bytes);
    state.counters["time_per_claim"] =
        benchmark::Counter(double(kClaims), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    settings.CloseSettings();
    CArdlow::resetDefaultRoots();
}
BENCHMARK(BM_BuildBatchDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
