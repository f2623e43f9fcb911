#include "clearinghouse/CEnvelope.h"
#include "connector/CSettings.h"
#include "connector/mOutgoing.h"
#include "platform/com/MvError.h"
#include "services/AccountPassword.h"
#include "settings/CArdlow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Outgoing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("lib"));
        QDir().mkpath(dir.filePath("user"));
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        services::setAccountKeyFolder(dir.filePath("keys"));
        settings = std::make_unique<CSettings>();
    }
    void TearDown() override
    {
        settings.reset();
        CArdlow::resetDefaultRoots();
        services::resetAccountKeyFolder();
    }
    QString file(const QByteArray& content, const QString& name = "in.txt")
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return p;
    }
    std::vector<std::unique_ptr<CEnvelope>> build(const QString& path, const QString& code,
                                                  int docId = 7, int bodyFormat = 0)
    {
        return mOutgoing::BuildEnvelopes(path, mOutgoing::kPartLimitUnits, code, docId, bodyFormat,
                                         *settings,
                                         [](const QString&, int) { return QString("\\FB\\X"); });
    }
    static QStringList rows(const CEnvelope& part)
    {
        QStringList out;
        for (int i = 1; i <= part.Body().Rows().Count(); ++i)
            out << part.Body().Rows().Item(i).Text();
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<CSettings> settings;
};

// An X12 text whose ISA (106 characters with its terminator) ends in the given text.
QByteArray x12(const QByteArray& terminatorAndRest)
{
    QByteArray isa = "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*611231789      "
                     "*081203*1200*U*00401*000000123*0*P*:";
    EXPECT_EQ(isa.size(), 105);
    return isa + terminatorAndRest;
}

} // namespace

TEST_F(Outgoing, SplittingByCode)
{
    struct Case
    {
        const char* code;
        int docId;
        QByteArray text;
        QStringList rows;
        const char* sentCode;
    } cases[] = {
        {"2", 7, "A\r\nB\r\n", {"A", "B"}, "2"},     {"6", 7, "A\r\nB\r\n", {"A", "B"}, "2"},
        {"4", 7, "A\rB\r", {"A", "B"}, "4"},         {"5", 7, "A\nB\n", {"A", "B"}, "5"},
        {"~", 7, "A~B~", {"A", "B"}, "~"},           // a literal delimiter
        {"2", 7, "A\r\nB", {"A", "B"}, "2"},         // the last record is sent too
        {"2", 7, "A\r\nB\r", {"A", "B"}, "2"},       // without a cut-off delimiter piece
        {"2", 7, "A\r\n\r\n", {"A", ""}, "2"},       // a blank row stays a row
        {"2", 7, "A\r\n  \n", {"A"}, "2"},           // blanks after the last one do not
        {"2", 7, "no delimiter at all", {}, "2"},    // nothing to send
        {"5", 7, "A\r\nB\r\n", {"A\r", "B\r"}, "5"}, // exact comparison
    };
    for (const auto& c : cases) {
        const auto parts = build(file(c.text), c.code, c.docId);
        if (c.rows.isEmpty()) {
            EXPECT_TRUE(parts.empty()) << c.text.toStdString();
            continue;
        }
        ASSERT_EQ(parts.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(rows(*parts[0]), c.rows) << c.text.toStdString();
        EXPECT_EQ(parts[0]->Body().RowDelimiter(), c.sentCode) << c.text.toStdString();
    }
}

TEST_F(Outgoing, X12TerminatorFromTheIsa)
{
    struct Case
    {
        QByteArray text;
        const char* code;
        int rows;
        const char* lastRow;
        const char* sentCode;
    } cases[] = {
        {x12("~\r\nGS*HC~\r\nIEA*1*000000123~\r\n"), "2", 3, "IEA*1*000000123", "2"},
        {x12("~GS*HC~IEA*1*000000123~"), "9", 3, "IEA*1*000000123", "9"},
        {x12("~\nGS*HC~\nIEA*1*000000123~\n"), "2", 3, "IEA*1*000000123", "2"},
        {x12("\nGS*HC\nIEA*1*000000123\n"), "2", 3, "IEA*1*000000123", "5"},
        // Cut off after the terminator's first character: the last segment still goes.
        {x12("~\r\nGS*HC~\r\nIEA*1*000000123~"), "2", 3, "IEA*1*000000123", "2"},
    };
    for (const auto& c : cases) {
        const auto parts = build(file(c.text), c.code, 0);
        ASSERT_EQ(parts.size(), 1u);
        const QStringList r = rows(*parts[0]);
        ASSERT_EQ(r.size(), c.rows) << c.text.toStdString();
        EXPECT_TRUE(r[0].startsWith("ISA*00"));
        EXPECT_EQ(r.last(), c.lastRow);
        EXPECT_EQ(parts[0]->Body().RowDelimiter(), c.sentCode);
    }
}

TEST_F(Outgoing, TextsThatAreNoX12)
{
    struct Case
    {
        QByteArray text;
        int number;
        const char* description;
    } cases[] = {
        {"isa*00*lower case", kObjectErrorBase + 103,
         "This file does not contain an ISA Segment, 20"},
        {"GS*HC~", kObjectErrorBase + 103, "This file does not contain an ISA Segment, 20"},
        {"ISA*00*short~", kObjectErrorBase + 104, "Invalid Segment Separtor, 21"},
        {x12(" GS"), kObjectErrorBase + 104, "Invalid Segment Separtor, 21"},
        {x12("AGS"), kObjectErrorBase + 104, "Invalid Segment Separtor, 21"},
        {x12("7GS"), kObjectErrorBase + 104, "Invalid Segment Separtor, 21"},
    };
    for (const auto& c : cases) {
        try {
            build(file(c.text), "2", 0);
            ADD_FAILURE() << c.text.toStdString();
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.source(), "QlvEnvelope.LoadText->LoadText");
            EXPECT_EQ(e.description(), c.description);
        }
    }
}

TEST_F(Outgoing, PartsOfALargeFile)
{
    QByteArray text;
    for (int i = 0; i < 600; ++i)
        text += QByteArray(1000, char('a' + i % 26)) + "\r\n";
    const auto parts = build(file(text), "2");
    ASSERT_EQ(parts.size(), 3u);
    const int expectedRows[] = {256, 256, 88};
    const QString token = parts[0]->GetValue("FileToken");
    EXPECT_EQ(token.size(), 36);
    for (size_t i = 0; i < parts.size(); ++i) {
        const CEnvelope& p = *parts[i];
        EXPECT_EQ(p.Body().Rows().Count(), expectedRows[i]);
        EXPECT_EQ(p.GetValue("PartNumber"), QString::number(i + 1));
        EXPECT_EQ(p.GetValue("PartTotal"), "3");
        EXPECT_EQ(p.GetValue("MultiPart"), "True");
        EXPECT_EQ(p.GetValue("FileToken"), token);
        EXPECT_EQ(p.Body().FileSize(), "601200");
        EXPECT_EQ(p.Body().FileName(), "in.txt");
        EXPECT_EQ(p.Header().DocID(), "7");
        EXPECT_EQ(p.GetValue("PlatformID"), "PZ");
        EXPECT_EQ(p.GetValue("ClientAppName"), "MARVOSSLINK");
        EXPECT_EQ(p.GetValue("ClientAppVersion"), CSettings::libraryVersion());
        // The first part after a version change says so, once.
        EXPECT_EQ(p.GetValue("ClientUpdVersion"), i == 0 ? "1" : "0");
    }

    // One record longer than a part closes its part by itself.
    const auto big = build(file(QByteArray(300000, 'x') + "\r\nshort\r\n"), "2");
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[0]->Body().Rows().Count(), 1);
    EXPECT_EQ(rows(*big[1]), QStringList{"short"});
    EXPECT_EQ(big[1]->GetValue("MultiPart"), "True");
    EXPECT_EQ(big[1]->GetValue("ClientUpdVersion"), "0");
}

TEST_F(Outgoing, OnePartOfNamedValuesInOrder)
{
    const auto parts = build(file(QByteArray("A\r\nNUL\0here\r\n", 12), "x.txt"), "2");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(rows(*parts[0]), (QStringList{"A", "NUL here"}));
    EXPECT_EQ(parts[0]->GetValue("MultiPart"), "False");
    const QString text = parts[0]->EnvelopeText();
    QStringList order;
    for (const char* name :
         {"PartNumber", "PartTotal", "MultiPart", "FileToken", "OrigFileDate", "PlatformID",
          "ClientAppName", "ClientAppVersion", "ClientOSVersion", "ClientUpdVersion"})
        order << QString::number(text.indexOf(QString("Name=\"%1\"").arg(name)));
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1].toInt(), order[i].toInt()) << order.join(",").toStdString();
    EXPECT_EQ(parts[0]->GetValue("OrigFileDate").size(), 19);
}

TEST_F(Outgoing, FormattedBodyIsOneRowWithTheReference)
{
    const auto parts = build(file("any\r\ntext"), "2", 15, 1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(rows(*parts[0]), QStringList{"\\FB\\X"});
    EXPECT_EQ(parts[0]->Body().FileSize(), "9");
    EXPECT_EQ(parts[0]->Body().RowDelimiter(), "2");
}

TEST_F(Outgoing, HeaderStamps)
{
    CEnvelope part;
    mOutgoing::StampHeader(part, "DENTAL1", 12, QDateTime(QDate(2008, 9, 16), QTime(23, 13, 14)));
    EXPECT_EQ(part.Header().UserName(), "DENTAL1");
    EXPECT_EQ(part.Header().DateTime(), "20080916 23:13:14");
    EXPECT_EQ(part.Header().ControlNumber(), "2008091623131412");
}

TEST(OutgoingEscapes, BodyText)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"Pe\xC3\xB1"
         "a &amp; Co",
         "Pe|na |Y Co"},
        {"\xC3\x91\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC2\xA5", "|N|a|e|i|o|u|N"},
        {"\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A", "|A|E|I|O|U"},
        {"a&gt;b&lt;c&quot;", "a|Gb|Lc|Yquot;"},
        {"page\x0C"
         "break",
         "pagebreak"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mOutgoing::EscapeBodyText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
    EXPECT_EQ(mOutgoing::EscapeBodyText(QString("a") + QChar(0) + "b"), "a b");
}

TEST(OutgoingEscapes, FormattedChunk)
{
    QString chunk = "a-b\r\n";
    chunk.replace("\r\n", "[CrLf]");
    EXPECT_EQ(mOutgoing::EscapeFormattedChunk(chunk), "a[i45]b[i91]CrLf[i93]");
    EXPECT_EQ(mOutgoing::EscapeFormattedChunk(QString::fromUtf8("Z9 \xC3\xB1")), "Z9[i32][i241]");
    EXPECT_EQ(mOutgoing::EscapeFormattedChunk(""), "");
}
