// Time to build the claim document of a full batch: 100 claims of five lines each,
// reported per claim, beside a bare build of the same document: the same rows read through
// the SQLite C API and the XML text written straight into one buffer. The program's build
// reports its time as a multiple of the bare one ("times_bare"); it should stay within 3.
#include "claimfile/BatchInterchangeBuilder.h"
#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/ClaimVariableMap.h"
#include "claimfile/SystemText.h"
#include "claimfile/VasquilSettings.h"
#include "platform/db/Connection.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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

// What the document carries besides the rows: the root's texts, the control number, the
// date and time of the build.
struct Envelope
{
    std::string userName, appName, appVersion, osVersion;
    std::string controlNo = "000000123";
    std::string date = "20261219", time = "1030";
};

// The bare build of the same document: one pass over the rows with prepared statements,
// the text written straight into one buffer.
class BareBuild
{
public:
    explicit BareBuild(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~BareBuild() { sqlite3_close(db_); }

    const std::string& text() const { return out_; }

    size_t build(int batchID, const Envelope& e)
    {
        out_.clear();
        out_ += "<DATA UserName=\"";
        escaped(e.userName);
        out_ += "\" AppName=\"";
        escaped(e.appName);
        out_ += "\" AppVersion=\"";
        escaped(e.appVersion);
        out_ += "\" OSVersion=\"";
        escaped(e.osVersion);
        out_ += "\">";
        sqlite3_stmt* header = prepare(
            "SELECT s.EntityTypeID, s.LastName, s.FirstName, s.MiddleName, s.ETIN, r.LastName "
            "FROM Entities s, Entities r WHERE s.ETIN = 'SUBMIT01' AND r.ETIN = '611231789'");
        sqlite3_step(header);
        std::vector<std::string> submitter;
        for (int i = 0; i < 6; ++i)
            submitter.push_back(col(header, i));
        sqlite3_finalize(header);
        const std::string groupNo = std::to_string(std::stoll(e.controlNo));
        seg("ISA", {"00", "          ", "00", "          ", "ZZ", "SUBMIT01       ", "ZZ",
                    "611231789      ", e.date.substr(2), e.time, "U", "00401", e.controlNo, "1",
                    "P", ":"});
        seg("GS", {"HC", "MVAPP", "611231789", e.date, e.time, groupNo, "X", "004010X097A1"});

        sqlite3_stmt* claims = prepare(
            "SELECT c.ClaimID, c.ClaimNumber, c.ClaimTotal, c.Facility, c.FilingIndicator, "
            "ins.LastName, ins.FirstName, ins.AddressLine1, ins.City, ins.State, ins.ZipCode, "
            "strftime('%Y%m%d', ins.BirthDate), ins.Sex, ins.SSN, imn.MemberNo, imn.GroupNo, "
            "bp.EntityTypeID, bp.LastName, bp.NPINumber, bp.AddressLine1, bp.City, bp.State, "
            "bp.ZipCode, bp.ETIN, pi.Qualifier, pi.Identifier, pe.LastName, pe.ETIN, u.Name, "
            "u.Phone, u.Email, rp.LastName, rp.FirstName, rp.NPINumber, rp.TaxonomyCode, "
            "rp.ETIN, rp.MedicareAssignment, "
            "(SELECT Qualifier || '*' || Identifier FROM PayerInfo r WHERE r.ProviderID = "
            "c.RenderingProviderID AND r.PayerID = pi.PayerID), "
            "c.InsuredPatientRelation, imn.GroupName, ins.EntityType, ins.MiddleName, "
            "ins.AddressLine2, bp.FirstName, bp.MiddleName, bp.NameSuffix, bp.AddressLine2, "
            "rp.EntityTypeID, rp.MiddleName, rp.NameSuffix, pat.InfoReleaseCode, c.Remarks "
            "FROM Claims c JOIN Members ins ON ins.MemberID = c.InsuredID "
            "JOIN Members pat ON pat.MemberID = c.PatientID "
            "JOIN MasterProviders rp ON rp.ProviderID = c.RenderingProviderID "
            "JOIN PayerInfo pi ON pi.PayerInfoID = c.PayerID "
            "JOIN MasterProviders bp ON bp.ProviderID = pi.ProviderID "
            "JOIN Entities pe ON pe.EntityID = pi.PayerID "
            "JOIN MemberNoXPayers imn ON imn.MemberID = c.InsuredID AND imn.PayerID = "
            "pi.PayerID JOIN Users u ON u.UserName = c.Username "
            "WHERE c.BatchID = ? AND c.Status = 'S' ORDER BY c.ClaimID");
        sqlite3_stmt* lines =
            prepare("SELECT ProcedureCode, Charges, Quantity, ToothNumber, ToothSurface1, "
                    "strftime('%Y%m%d', ServiceDate), LineID, Replacement FROM ClaimsDetails "
                    "WHERE ClaimID = ? ORDER BY LineID");
        sqlite3_bind_int(claims, 1, batchID);
        int sets = 0;
        while (sqlite3_step(claims) == SQLITE_ROW) {
            char setNo[8];
            std::snprintf(setNo, sizeof setNo, "%04d", ++sets);
            auto c = [&](int i) { return col(claims, i); };
            seg("ST", {"837", setNo});
            segments_ = 0;
            seg("BHT", {"0019", "00", setNo, e.date, e.time, "CH"});
            seg("REF", {"87", "004010X097A1"});
            seg("NM1", {"41", submitter[0], submitter[1], submitter[2], submitter[3], "", "", "46",
                        submitter[4]});
            std::string phone = c(29);
            std::erase_if(phone, [](char ch) { return std::strchr("-() ", ch) != nullptr; });
            seg("PER", {"IC", c(28), "TE", phone, "EM", c(30)});
            seg("NM1", {"40", "2", submitter[5], "", "", "", "", "46", "611231789"});
            open("HL", {"1", "", "20", "1"});
            seg("NM1", {"85", c(16), c(17), c(43), c(44), "", c(45), "XX", c(18)});
            seg("N3", {c(19), c(46)});
            seg("N4", {c(20), c(21), c(22)});
            seg("REF", {c(24), c(25)});
            seg("REF", {"EI", c(23)});
            open("HL", {"2", "1", "22", "0"});
            seg("SBR", {"P", c(38), c(15), c(39), "", "6", "", "", c(4)});
            seg("NM1", {"IL", c(40), c(5), c(6), c(41), "", "", "MI", c(14)});
            seg("N3", {c(7), c(42)});
            seg("N4", {c(8), c(9), c(10)});
            seg("DMG", {"D8", c(11), c(12)});
            seg("REF", {"SY", c(13)});
            seg("NM1", {"PR", "2", c(26), "", "", "", "", "PI", c(27)});
            const std::string release = c(50);
            seg("CLM",
                {c(1), money(sqlite3_column_int64(claims, 2)), "", "", c(3), "", "1", "Y", c(36),
                 "Y", release == "Y" || release == "A" ? "Y" : "N"},
                {"", "", "", "", "01", "02", "03"});
            seg("NTE", {"ADD", c(51)});
            seg("NM1", {"82", c(47), c(31), c(32), c(48), "", c(49), "XX", c(33)});
            seg("PRV", {"PE", "ZZ", c(34)});
            const std::string plan = c(37);
            const auto star = plan.find('*');
            seg("REF", {plan.substr(0, star), plan.substr(star + 1)});
            seg("REF", {"SY", c(35)});
            sqlite3_bind_int64(lines, 1, sqlite3_column_int64(claims, 0));
            int lx = 0;
            while (sqlite3_step(lines) == SQLITE_ROW) {
                auto l = [&](int i) { return col(lines, i); };
                seg("LX", {std::to_string(++lx)});
                seg("SV3", {"AD", l(0), money(sqlite3_column_int64(lines, 1)), "", "", l(7), l(2)},
                    {"01", "02", "", "", "01"});
                seg("TOO", {"JP", l(3), l(4)}, {"", "", "01"});
                seg("DTP", {"472", "D8", l(5)});
                seg("REF", {"6R", l(6)});
            }
            sqlite3_reset(lines);
            close("HL");
            close("HL");
            seg("SE", {std::to_string(segments_ + 2), setNo});
        }
        sqlite3_finalize(lines);
        sqlite3_finalize(claims);
        seg("GE", {std::to_string(sets), groupNo});
        seg("IEA", {"1", e.controlNo});
        out_ += "</DATA>";
        return out_.size();
    }

private:
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        return s;
    }
    static std::string col(sqlite3_stmt* s, int i)
    {
        const auto* t = sqlite3_column_text(s, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    }
    static std::string money(sqlite3_int64 tenThousandths)
    {
        std::string s = std::to_string(tenThousandths / 10000);
        const sqlite3_int64 cents = (tenThousandths % 10000) / 100;
        if (cents)
            s += (cents % 10 ? "." + std::to_string(100 + cents).substr(1)
                             : "." + std::to_string(cents / 10));
        return s;
    }
    // Attribute text in upper case, escaped as the program's XML library escapes it.
    void escaped(const std::string& value)
    {
        for (char ch : value) {
            switch (ch) {
            case '&':
                out_ += "&amp;";
                break;
            case '<':
                out_ += "&lt;";
                break;
            case '"':
                out_ += "&quot;";
                break;
            default:
                out_ += (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch;
            }
        }
    }
    // "<id>00" names the segment; the values follow as <id><position>, trailing empty
    // ones left out. parts, where given, names a value a composite's part ("<position>_<part>").
    void attributes(const char* id, const std::vector<std::string>& values,
                    const std::vector<const char*>& parts)
    {
        ++segments_;
        size_t last = values.size();
        while (last > 0 && values[last - 1].empty())
            --last;
        out_ += '<';
        out_ += id;
        out_ += ' ';
        out_ += id;
        out_ += "00=\"";
        out_ += id;
        out_ += '"';
        int position = 0;
        for (size_t i = 0; i < last; ++i) {
            const char* part = i < parts.size() ? parts[i] : "";
            if (!*part || std::strcmp(part, "01") == 0)
                ++position;
            out_ += ' ';
            out_ += id;
            out_ += char('0' + position / 10);
            out_ += char('0' + position % 10);
            if (*part) {
                out_ += '_';
                out_ += part;
            }
            out_ += "=\"";
            escaped(values[i]);
            out_ += '"';
        }
    }
    void seg(const char* id, const std::vector<std::string>& values,
             const std::vector<const char*>& parts = {})
    {
        attributes(id, values, parts);
        out_ += "/>";
    }
    void open(const char* id, const std::vector<std::string>& values)
    {
        attributes(id, values, {});
        out_ += '>';
    }
    void close(const char* id)
    {
        out_ += "</";
        out_ += id;
        out_ += '>';
    }

    sqlite3* db_ = nullptr;
    std::string out_;
    int segments_ = 0;
};

// The fixed clock of both builds, so that their documents compare byte for byte.
QDateTime buildTime()
{
    return QDateTime(QDate(2026, 12, 19), QTime(10, 30));
}

// Elapsed and processor time of one build, in milliseconds.
class Stopwatch
{
public:
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(cpuNow()) {}
    void stop(std::vector<double>& wall, std::vector<double>& cpu) const
    {
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_)
                .count());
        cpu.push_back(cpuNow() - cpu_);
    }

private:
    static double cpuNow()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_BareBatchDocument(benchmark::State& state)
{
    QTemporaryDir dir;
    int batchID = 0;
    if (!dir.isValid() || !createPractice(dir.path(), batchID)) {
        state.SkipWithError("could not create the practice database");
        return;
    }
    BareBuild bare(dir.path() + QStringLiteral("/MarvossEDIDB.mdb"));
    Envelope envelope;
    envelope.userName = "jdoe";
    envelope.osVersion = GetOSVersionText().toStdString();
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = bare.build(batchID, envelope));
    state.counters["claims"] = kClaims;
    state.counters["document_bytes"] = double(bytes);
    state.counters["time_per_claim"] =
        benchmark::Counter(double(kClaims), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    CArdlow::resetDefaultRoots();
}
BENCHMARK(BM_BareBatchDocument)->Unit(benchmark::kMillisecond);

// The program's build as the transmission object runs it for each batch. The bare build
// runs between its iterations, outside the timing, so that both see the same load of the
// machine; "times_bare" is the ratio of their medians.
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
    BareBuild bare(dir.path() + QStringLiteral("/MarvossEDIDB.mdb"));
    // The session's connection, opened once as the transmission object opens its own; the
    // bare build likewise keeps its handle across builds.
    db::Connection session;
    session.open(services::GetConnectionString());
    const auto programBuild = [&](QString& controlNo) {
        ClaimDocumentWriter writer;
        writer.OpenClaimDocument(QStringLiteral("jdoe"));
        BatchInterchangeBuilder builder(writer, map, settings, &session);
        builder.setClock(buildTime);
        builder.BuildBatchInterchange(batchID, controlNo);
        return writer.DocumentText();
    };

    // Both builds must write the same document, or the comparison says nothing.
    Envelope envelope;
    envelope.userName = "jdoe";
    envelope.appName = ClaimDocumentWriter::appName().toStdString();
    envelope.appVersion = ClaimDocumentWriter::appVersion().toStdString();
    envelope.osVersion = GetOSVersionText().toStdString();
    {
        QString controlNo;
        const std::string program = programBuild(controlNo).toStdString();
        envelope.controlNo = controlNo.toStdString();
        bare.build(batchID, envelope);
        const std::string& bareText = bare.text();
        if (program != bareText) {
            const auto at =
                std::mismatch(program.begin(), program.end(), bareText.begin(), bareText.end());
            const std::string error =
                "the bare build's document differs from the program's at byte " +
                std::to_string(at.first - program.begin()) + ": " +
                program.substr(size_t(at.first - program.begin()), 60);
            state.SkipWithError(error.c_str());
            return;
        }
    }

    qint64 bytes = 0;
    std::vector<double> programTimes, bareTimes, programCpu, bareCpu;
    for (auto _ : state) {
        Stopwatch program;
        QString controlNo;
        const QString text = programBuild(controlNo);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
        program.stop(programTimes, programCpu);
        state.PauseTiming();
        Stopwatch bareBuild;
        benchmark::DoNotOptimize(bare.build(batchID, envelope));
        bareBuild.stop(bareTimes, bareCpu);
        state.ResumeTiming();
    }
    const double bareMedian = median(bareTimes);
    state.counters["bare_ms"] = bareMedian;
    state.counters["program_ms"] = median(programTimes);
    state.counters["times_bare"] = bareMedian > 0 ? median(programTimes) / bareMedian : 0;
    // The same in processor time: without the waits for the disk (the control number is
    // synced before it is used), which grow with the machine's load.
    const double bareCpuMedian = median(bareCpu);
    state.counters["times_bare_cpu"] = bareCpuMedian > 0 ? median(programCpu) / bareCpuMedian : 0;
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
