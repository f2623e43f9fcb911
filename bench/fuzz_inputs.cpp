// A fuzz loop over the places where text from outside becomes a tree: the message
// envelope, the receiving of one listed message, the settings load and the X12-to-XML
// converter of eligibility answers. Each gets a
// million mutated inputs (or the count given), seeded with real documents and with deep
// and wide ones. Built under the sanitizers and run by scripts/bench, not by the tests:
// it proves that no input crashes, overflows the stack or reads out of bounds. A crash
// ends the program; the input that caused it is written beside it first.
//
//   fuzz_inputs [count] [seed]
#include "clearinghouse/CEnvelope.h"
#include "clearinghouse/CXMLX12.h"
#include "database/Database.h"
#include "platform/com/MvError.h"
#include "platform/text/Latin1.h"
#include "platform/text/Masking.h"
#include "platform/xml/Xml.h"
#include "settings/CArdlow.h"
#include "sync/CReceiveFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::string repeated(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string nested(int depth, const std::string& inner = "x")
{
    return repeated("<a>", depth) + inner + repeated("</a>", depth);
}

const std::string kIsa = "ISA*00*          *00*          *ZZ*A  *ZZ*B  *261219*1030*U*00401*"
                         "000000555*0*P*:";

std::vector<std::string> envelopeSeeds()
{
    const std::string ta1 = "<Envelope><Header DocID=\"0\" ControlNumber=\"000000555\"/><Values/>"
                            "<Body RowDelimiter=\"5\"><Row>" +
                            kIsa +
                            "</Row><Row>TA1*000000123*261219*1030*A*000</Row>"
                            "<Row>IEA*0*000000555</Row></Body><Errors/></Envelope>";
    const std::string interchange =
        "<Envelope><Header DocID=\"0\" ControlNumber=\"000000556\"/><Values/>"
        "<Body RowDelimiter=\"2\"><Row>" +
        kIsa +
        "</Row><Row>GS*FA*A*B*20261219*1030*1*X*004010</Row><Row>ST*997*0001</Row>"
        "<Row>SE*2*0001</Row><Row>GE*1*1</Row><Row>IEA*1*000000556</Row></Body>"
        "<Errors><Error IntCtrlNumber=\"000000123\" ErrorCode=\"0\" ErrorMessage=\"m\" "
        "Name=\"n\" DataElement=\"d\" ErrorData=\"e\" ErrorLevel=\"File\"/></Errors>"
        "</Envelope>";
    const std::string notification =
        "<Envelope><Header DocID=\"7\" ControlNumber=\"800000001\"/><Values><Value "
        "Name=\"DocCode\">QlvNotifMsg</Value></Values><Errors><Error IntCtrlNumber=\"000000123\" "
        "DocumentID=\"1\" ReferenceNumber=\"C1\" ErrorCode=\"0\" ErrorMessage=\"Claim is Rejected "
        "as a Duplicate Claim\" Name=\"O'Hara\" DataElement=\"d\" ErrorData=\"e\" "
        "ErrorLevel=\"Claim\"/><Error ReferenceNumber=\"C2\" ErrorMessage=\"m\" Name=\"n\" "
        "DataElement=\"d\" ErrorData=\"e\" ErrorLevel=\"Claim\"/></Errors><Report><FileReport>"
        "<FileInfo FileID=\"1\"><Interchange ControlNumber=\"000000123\"/></FileInfo>"
        "</FileReport></Report></Envelope>";
    std::string wideRows = "<Envelope><Header DocID=\"0\"/><Body RowDelimiter=\"~~~~\"><Row>" +
                           kIsa + "</Row>" + repeated("<Row>SV3*AD:D0120*50</Row>", 5000) +
                           "</Body></Envelope>";
    std::string wideAttributes = "<Envelope><Header DocID=\"0\"";
    for (int i = 0; i < 5000; ++i)
        wideAttributes += " A" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    wideAttributes += "/></Envelope>";
    return {ta1,
            interchange,
            notification,
            "<Envelope><Report>" + nested(xml::kMaxDepth - 2) + "</Report></Envelope>",
            "<Envelope><Report>" + nested(xml::kMaxDepth) + "</Report></Envelope>",
            "<Envelope><Report>" + nested(40000) + "</Report></Envelope>",
            wideRows,
            wideAttributes};
}

std::vector<std::string> settingsSeeds()
{
    std::string wide = "<Settings>";
    for (int i = 0; i < 5000; ++i)
        wide += "<s" + std::to_string(i) + ">v</s" + std::to_string(i) + ">";
    wide += "</Settings>";
    return {"<Settings></Settings>",
            "<Settings><sServer>127.0.0.1</sServer><bSSL>True</bSSL><ErrContactMsg>a@vbCrLf@b"
            "</ErrContactMsg><v><![CDATA[x]]>y</v></Settings>",
            "<Settings><v>" + nested(xml::kMaxDepth - 2) + "</v></Settings>",
            "<Settings><v>" + nested(xml::kMaxDepth) + "</v></Settings>",
            "<Settings><v>" + nested(40000) + "</v></Settings>",
            wide};
}

// Eligibility answers with the usual, other and line-break separators.
std::vector<std::string> x12Seeds()
{
    const std::string body =
        "GS*HB*A*B*20261219*0830*1*X*004010X092A1~ST*271*0001~HL*3*2*22*0~"
        "NM1*IL*1*OKONKWO*ADA*N***MI*NW100200~N3*3 ELM STREET~N4*SPRINGFIELD*IL*62704~"
        "DMG*D8*19780412*F~DTP*307*RD8*20260101-20261231~EB*1*FAM*35*C1*PPO & GOLD~"
        "EB*C*IND*35***23*50*****Y~MSG*A <NOTE>~EB*L**35~LS*2120~NM1*P3*1*ALVAREZ*MARIA~"
        "LE*2120~SE*15*0001~GE*1*1~IEA*1*000000001~";
    const std::string isa = "ISA*00*          *00*          *ZZ*A              *ZZ*B              "
                            "*261219*0830*U*00401*000000001*0*P*:~";
    std::string pipes = isa + body, lines = isa + body;
    for (char& c : pipes)
        c = c == '*' ? '|' : c == '~' ? '\n' : c == ':' ? '^' : c;
    size_t at = 0;
    while ((at = lines.find('~', at)) != std::string::npos)
        lines.insert(++at, "\r\n");
    return {isa + body, pipes, lines, isa + repeated(body.substr(body.find("HL*")), 400)};
}

// Byte-level mutations with XML in mind: flips, cuts, copies, splices and tags.
class Mutator
{
public:
    Mutator(std::vector<std::string> seeds, unsigned seed) : seeds_(std::move(seeds)), rng_(seed) {}

    std::string next()
    {
        // Large seeds are costly to parse under the sanitizers: most inputs come from the
        // small ones, every large one still comes thousands of times.
        std::string s = seeds_[pickSeed()];
        const int rounds = 1 + int(rng_() % 4);
        for (int r = 0; r < rounds; ++r)
            mutate(s);
        return s;
    }

private:
    size_t pickSeed()
    {
        const size_t i = rng_() % seeds_.size();
        if (seeds_[i].size() > 20000 && rng_() % 50 != 0)
            return rng_() % 3;
        return i;
    }
    size_t pos(const std::string& s) { return s.empty() ? 0 : rng_() % (s.size() + 1); }
    void mutate(std::string& s)
    {
        static const char* tokens[] = {"<",  ">",     "</",   "/>",        "\"",  "'",
                                       "&",  "&amp;", "&#0;", "&#x1F600;", "]]>", "<![CDATA[",
                                       "=",  "<a>",   "</a>", "<Row>",     "*",   "\xFF",
                                       "\0", "<!--",  "-->",  "<?xml ?>",  "ISA", "TA1*"};
        switch (rng_() % 8) {
        case 0:
            if (!s.empty())
                s[rng_() % s.size()] ^= char(1 << (rng_() % 8));
            break;
        case 1:
            if (!s.empty()) {
                const size_t p = rng_() % s.size();
                s.erase(p, 1 + rng_() % std::min<size_t>(64, s.size() - p));
            }
            break;
        case 2: {
            const char* t = tokens[rng_() % (sizeof tokens / sizeof *tokens)];
            s.insert(pos(s), t, std::max<size_t>(1, std::char_traits<char>::length(t)));
            break;
        }
        case 3:
            if (!s.empty()) {
                const size_t p = rng_() % s.size();
                const size_t n = 1 + rng_() % std::min<size_t>(256, s.size() - p);
                const std::string piece = s.substr(p, n);
                s.insert(pos(s), piece);
            }
            break;
        case 4: {
            const std::string& other = seeds_[rng_() % 3];
            const size_t p = rng_() % (other.size() + 1);
            s.insert(pos(s), other.substr(p, rng_() % 200));
            break;
        }
        case 5:
            s.resize(pos(s));
            break;
        case 6:
            s.insert(pos(s), repeated("<a>", 1 + int(rng_() % 300)));
            break;
        default:
            s[s.empty() ? 0 : rng_() % s.size()] = char(rng_() % 256);
            break;
        }
    }

    std::vector<std::string> seeds_;
    std::mt19937 rng_;
};

// The input being tried, for the crash report.
std::string* current = nullptr;
const char* currentTarget = "";

void onCrash(int sig)
{
    if (current) {
        const std::string name = std::string("fuzz-crash-") + currentTarget + ".xml";
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fwrite(current->data(), 1, current->size(), f);
            std::fclose(f);
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void touchEnvelope(CEnvelope& e)
{
    (void)e.Header().DocID();
    (void)e.Header().ControlNumber();
    (void)e.GetValue(QStringLiteral("DocCode"));
    (void)e.ErrorCount();
    const auto& rows = e.Body().Rows();
    for (int i = 1; i <= rows.Count() && i <= 3; ++i)
        (void)rows.Item(i).Text();
    (void)xml::text(e.ReportNode());
    (void)e.EnvelopeText();
}

int loop(const char* target, std::vector<std::string> seeds, long count, unsigned seed,
         const std::function<void(const std::string&)>& body)
{
    Mutator mutator(std::move(seeds), seed);
    currentTarget = target;
    QElapsedTimer clock;
    clock.start();
    long failures = 0;
    for (long i = 0; i < count; ++i) {
        std::string input = mutator.next();
        current = &input;
        try {
            body(input);
        } catch (const MvError&) {
            ++failures; // a clear refusal is what bad input should get
        }
        current = nullptr;
    }
    std::printf("%-10s %ld inputs, %ld refused with an error, %.1f s\n", target, count, failures,
                clock.elapsed() / 1000.0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    const unsigned seed = argc > 2 ? unsigned(std::atol(argv[2])) : 22u;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, onCrash);

    // Everything the loops write goes to memory-backed storage when the machine has it.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/fuzz-inputs-XXXXXX"));
    if (!dir.isValid())
        return 1;
    QDir().mkpath(dir.filePath(QStringLiteral("lib")));
    CArdlow::setDefaultRoots(dir.filePath(QStringLiteral("lib")),
                             dir.filePath(QStringLiteral("user")));
    const QString dbPath = dir.filePath(database::kDatabaseFileName);
    database::createDatabase(dbPath);
    CArdlow().SetMvSetting(
        QStringLiteral("ConnectionString"),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=") + dbPath +
            QStringLiteral(";Persist Security Info=True"));
    CReceiveFiles::setRecFilesFolder(dir.filePath(QStringLiteral("RecFiles/")));

    loop("envelope", envelopeSeeds(), count, seed, [](const std::string& input) {
        CEnvelope e;
        if (e.LoadEnvelope(QVariant(QByteArray::fromStdString(input))))
            touchEnvelope(e);
    });

    // A reply listing one message, handled as the receiving run handles it.
    CReceiveFiles receiver;
    loop("receiving", envelopeSeeds(), count, seed + 1, [&](const std::string& input) {
        const QString reply = QStringLiteral("<Messages MoreMsgs=\"False\"><Msg MsgID=\"1\">") +
                              text::fromLatin1(QByteArray::fromStdString(input)) +
                              QStringLiteral("</Msg></Messages>");
        pugi::xml_document doc;
        if (!xml::loadText(doc, reply, nullptr, std::numeric_limits<int>::max()))
            return;
        for (auto msg = doc.document_element().first_child(); msg; msg = msg.next_sibling()) {
            const auto node = msg.child("Envelope");
            CEnvelope e;
            if (node && e.LoadEnvelope(xml::saveText(node)))
                receiver.HandleMessage(e);
        }
    });

    const QString settingsFile = dir.filePath(QStringLiteral("lib/Settings.kvs"));
    loop("settings", settingsSeeds(), count, seed + 2, [&](const std::string& input) {
        QFile f(settingsFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(text::mask(QByteArray::fromStdString(input)));
        f.close();
        CArdlow s;
        s.setSettingsPath(settingsFile);
        (void)s.GetMvSetting(QStringLiteral("v"));
    });
    CReceiveFiles::setRecFilesFolder(QString());

    loop("x12", x12Seeds(), count, seed + 3, [](const std::string& input) {
        pugi::xml_document doc;
        CXMLX12::convert(input, doc);
        (void)xml::saveText(doc);
    });
    CArdlow::resetDefaultRoots();
    return 0;
}
