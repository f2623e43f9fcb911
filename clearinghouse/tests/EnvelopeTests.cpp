#include "clearinghouse/CEnvelope.h"
#include "clearinghouse/EnvelopeFormat.h"
#include "platform/com/MvError.h"
#include "platform/testsupport/FileSystem.h"
#include "platform/testsupport/TestPaths.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray goldenBytes(const QString& name)
{
    QFile file(testsupport::sourceDir() + "/clearinghouse/tests/golden/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Golden envelopes are stored as UTF-8; the envelope text is a QString.
QString goldenText(const QString& name)
{
    return QString::fromUtf8(goldenBytes(name));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList kSentNames = {
    "PartNumber", "PartTotal",     "MultiPart",        "FileToken",       "OrigFileDate",
    "PlatformID", "ClientAppName", "ClientAppVersion", "ClientOSVersion", "ClientUpdVersion"};
const QStringList kSentValues = {"1",
                                 "1",
                                 "False",
                                 "0F8FAD5B-D9CB-469F-A165-70867728950E",
                                 "2008-09-16 23:10:00",
                                 "PZ",
                                 "MARVOSSLINK",
                                 "1.0.0",
                                 "Linux 6.1.0",
                                 "0"};
const QStringList kRows = {QString::fromUtf8("ISA*00*          *00*PEÑA & CO"),
                           "GS*HC*SENDER*RECEIVER", "ST*837*0001", " "};

// An outgoing part as the request poster builds it; the header stamps come last.
void fillOutgoing(CEnvelope& e)
{
    e.Body().setFileName("claims.x12");
    e.Body().setRowDelimiter("2");
    e.Body().setFileSize("64");
    e.Header().setDocID("5");
    for (const QString& row : kRows)
        e.Body().AddRow(row);
    for (int i = 0; i < kSentNames.size(); ++i)
        e.SetValue(kSentNames[i], kSentValues[i]);
    e.Header().setControlNumber("200809162313143");
    e.Header().setUserName("DENTAL1");
    e.Header().setDateTime("20080916 23:13:14");
}

TEST(Envelope, OutgoingPartHasTheFixedForm)
{
    CEnvelope e;
    fillOutgoing(e);
    EXPECT_EQ(e.EnvelopeText(), goldenText("envelope_outgoing.xml"));
}

TEST(Envelope, OutgoingPartRoundTripsEveryMember)
{
    CEnvelope e;
    ASSERT_TRUE(e.LoadXML(goldenText("envelope_outgoing.xml")));
    EXPECT_EQ(e.Header().DateTime(), "20080916 23:13:14");
    EXPECT_EQ(e.Header().DocID(), "5");
    EXPECT_EQ(e.Header().UserName(), "DENTAL1");
    EXPECT_EQ(e.Header().ControlNumber(), "200809162313143");
    EXPECT_EQ(e.Body().FileName(), "claims.x12");
    EXPECT_EQ(e.Body().FileSize(), "64");
    EXPECT_EQ(e.Body().RowDelimiter(), "2");
    ASSERT_EQ(e.Body().Rows().Count(), kRows.size());
    for (int i = 0; i < kRows.size(); ++i)
        EXPECT_EQ(e.Body().Rows().Item(i + 1).Text(), kRows[i]) << i; // the blank row survives
    for (int i = 0; i < kSentNames.size(); ++i)
        EXPECT_EQ(e.GetValue(kSentNames[i]), kSentValues[i]) << kSentNames[i].toStdString();
    EXPECT_EQ(e.ErrorCount(), 0);
    EXPECT_EQ(e.EnvelopeText(), goldenText("envelope_outgoing.xml"));
}

TEST(Envelope, ReceivedNotificationGivesEveryMember)
{
    const QString text = goldenText("envelope_received.xml");
    CEnvelope e;
    ASSERT_TRUE(e.LoadEnvelope(QVariant(text)));
    EXPECT_EQ(e.Header().DocID(), "9");
    EXPECT_EQ(e.Header().DateTime(), "20080916 23:20:05");
    EXPECT_EQ(e.Header().ControlNumber(), "000000456");
    const std::pair<const char*, const char*> values[] = {
        {"DocCode", "QLVNOTIFMSG"},
        {"OrigCtrlNumber", "000000123"},
        {"ResFilePrefix", "NTF"},
        {"ResFileSuffix", ".htm"},
        {"OrigFileName", "claims.x12"},
        {"PayerShortName", "DELTA"},
        {"ProviderTaxID", "123456789"},
        {"ProviderNpi", "1234567893"},
        {"NotThere", ""},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(e.GetValue(name), value) << name;

    EXPECT_EQ(e.ErrorCount(), 2);
    const pugi::xml_node first = e.ErrorsNode().first_child();
    EXPECT_STREQ(first.name(), "Error");
    EXPECT_STREQ(first.attribute("ErrorCode").value(), "0");
    EXPECT_STREQ(first.attribute("ErrorMessage").value(), "Billing provider NPI <missing>");
    EXPECT_TRUE(e.ReportNode().child("FileReport"));
    const auto found = e.EnvelopeNode().select_node("//FileReport/FileInfo/Interchange");
    EXPECT_STREQ(found.node().attribute("ControlNumber").value(), "000000123");
    EXPECT_EQ(e.EnvelopeText(), text);

    // The same envelope as Latin-1 bytes loads alike.
    CEnvelope fromBytes;
    ASSERT_TRUE(fromBytes.LoadEnvelope(QVariant(text.toLatin1())));
    EXPECT_EQ(fromBytes.EnvelopeText(), text);
}

TEST(Envelope, SettersInAnyOrderGiveTheSameText)
{
    CEnvelope a, b;
    a.Header().setDateTime("d");
    a.Header().setUserName("u");
    a.Body().setRowDelimiter("5");
    a.Body().setFileName("f");
    b.Body().setFileName("f");
    b.Body().setRowDelimiter("5");
    b.Header().setUserName("u");
    b.Header().setDateTime("d");
    EXPECT_EQ(a.EnvelopeText(), b.EnvelopeText());
}

TEST(Envelope, SetValueReplaces)
{
    CEnvelope e;
    e.SetValue("ClientUpdVersion", "1");
    e.SetValue("ClientUpdVersion", "0");
    EXPECT_EQ(e.GetValue("ClientUpdVersion"), "0");
    EXPECT_EQ(e.EnvelopeText().count("ClientUpdVersion"), 1);
}

TEST(Envelope, FailedLoadKeepsTheContent)
{
    CEnvelope e;
    ASSERT_TRUE(e.LoadXML(goldenText("envelope_received.xml")));
    const QString before = e.EnvelopeText();
    for (const char* bad : {"", "<Envelope><Header>", "<Other/>", "not xml at all"}) {
        EXPECT_FALSE(e.LoadXML(bad)) << bad;
        EXPECT_FALSE(e.LoadEnvelope(QVariant(QString(bad)))) << bad;
        EXPECT_EQ(e.EnvelopeText(), before) << bad;
    }
    EXPECT_EQ(e.Body().Rows().Count(), 0);
}

TEST(Envelope, LoadReplacesTheWholeContent)
{
    CEnvelope e;
    fillOutgoing(e);
    ASSERT_TRUE(e.LoadXML("<Envelope><Body RowDelimiter=\"5\"><Row>A</Row></Body></Envelope>"));
    EXPECT_EQ(e.Body().Rows().Count(), 1);
    EXPECT_EQ(e.GetValue("PartNumber"), "");
    EXPECT_EQ(e.Header().DocID(), "");
    // Sections that the text lacks are there, empty, for the readers.
    EXPECT_TRUE(e.ErrorsNode());
    EXPECT_TRUE(e.ReportNode());
    EXPECT_EQ(e.ErrorCount(), 0);
    e.Body().AddRow("B");
    EXPECT_EQ(e.Body().Rows().Item(2).Text(), "B");
}

TEST(Envelope, RowsAndValuesKeepTheirExactText)
{
    const QStringList texts = {"A\r\nB", "  leading and trailing  ", "", "&<>\"'", "\t"};
    CEnvelope sent;
    for (const QString& t : texts)
        sent.Body().AddRow(t);
    sent.Body().setRowDelimiter("\r");
    sent.SetValue("OrigFileName", " x&y ");
    CEnvelope received;
    ASSERT_TRUE(received.LoadXML(sent.EnvelopeText()));
    ASSERT_EQ(received.Body().Rows().Count(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(received.Body().Rows().Item(i + 1).Text(), texts[i]) << i;
    EXPECT_EQ(received.Body().RowDelimiter(), "\r");
    EXPECT_EQ(received.GetValue("OrigFileName"), " x&y ");
}

TEST(Envelope, RowIndexOutsideTheRowsIsAnError)
{
    CEnvelope e;
    e.Body().AddRow("ISA");
    EXPECT_EQ(e.Body().Rows().Item(1).Text(), "ISA");
    EXPECT_THROW(e.Body().Rows().Item(0), MvError);
    EXPECT_THROW(e.Body().Rows().Item(2), MvError);
}

TEST(EnvelopeSave, EachDelimiterCodeEndsEveryRow)
{
    struct Case
    {
        const char* code;
        const char* golden;
    } cases[] = {
        {"2", "rows_code2.txt"}, {"4", "rows_code4.txt"},   {"5", "rows_code5.txt"},
        {"6", "rows_code6.txt"}, {"~", "rows_literal.txt"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        CEnvelope e;
        for (const char* row : {"ISA*00*01", "GS*HC", "ST*997*0001", "SE*2*0001"})
            e.Body().AddRow(row);
        e.Body().setRowDelimiter(c.code);
        const QString path = e.SaveToFile(dir.path() + "/", c.golden, true);
        EXPECT_EQ(path, dir.filePath(c.golden));
        EXPECT_EQ(fileBytes(path), goldenBytes(c.golden)) << c.code;
    }
}

TEST(EnvelopeSave, WritesLatin1AndReplacesOnlyWhenAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CEnvelope e;
    e.Body().setRowDelimiter("5");
    e.Body().AddRow(QString::fromUtf8("NM1*PEÑA"));
    const QString path = e.SaveToFile(dir.path(), "TA1_000000123.TXT", true);
    EXPECT_EQ(fileBytes(path), QByteArray("NM1*PE\xD1"
                                          "A\n"));

    e.Body().AddRow("SE");
    EXPECT_THROW(e.SaveToFile(dir.path(), "TA1_000000123.TXT", false), MvError);
    EXPECT_EQ(fileBytes(path), QByteArray("NM1*PE\xD1"
                                          "A\n"));
    e.SaveToFile(dir.path(), "TA1_000000123.TXT", true);
    EXPECT_EQ(fileBytes(path), QByteArray("NM1*PE\xD1"
                                          "A\nSE\n"));
}

TEST(EnvelopeSave, NamesThatLeaveTheFolderAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("in");
    CEnvelope e;
    e.Body().AddRow("ISA");
    for (const char* name : {"", "..", "../escaped.txt", "sub/file.txt", "a\\b.txt"}) {
        EXPECT_THROW(e.SaveToFile(dir.filePath("in") + "/", name, true), MvError) << name;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("escaped.txt")));
}

TEST(EnvelopeSave, UnwritableFolderIsAnError)
{
    CEnvelope e;
    e.Body().AddRow("ISA");
    try {
        e.SaveToFile("/nonexistent-folder-for-test/", "x.txt", true);
        FAIL() << "no error";
    } catch (const MvError& error) {
        EXPECT_EQ(error.source(), "QlvEnvelope.SaveToFile");
    }
}

TEST(EnvelopeSave, FileIsOwnerOnlyAndALongDelimiterIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CEnvelope e;
    e.Body().AddRow("ISA");
    e.Body().setRowDelimiter("5");
    const QString path = e.SaveToFile(dir.path(), "TA1_1.TXT", true);
    EXPECT_EQ(testsupport::fileMode(path), 0600);

    e.Body().setRowDelimiter("~~~~");
    EXPECT_NO_THROW(e.SaveToFile(dir.path(), "four.TXT", true));
    e.Body().setRowDelimiter(QString(1000, '~'));
    try {
        e.SaveToFile(dir.path(), "long.TXT", true);
        FAIL() << "no error";
    } catch (const MvError& error) {
        EXPECT_TRUE(error.description().startsWith("Invalid row delimiter"))
            << error.description().toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("long.TXT")));
}

TEST(Envelope, NestingPastTheBoundDoesNotLoad)
{
    const auto envelopeWith = [](int depth) {
        return "<Envelope><Header DocID=\"0\"/><Report>" + QString("<a>").repeated(depth) +
               QString("</a>").repeated(depth) + "</Report></Envelope>";
    };
    CEnvelope e;
    // The envelope and its report take two levels of the bound.
    EXPECT_TRUE(e.LoadEnvelope(envelopeWith(xml::kMaxDepth - 2)));
    EXPECT_FALSE(e.LoadEnvelope(envelopeWith(xml::kMaxDepth - 1)));
    EXPECT_FALSE(e.LoadXML(envelopeWith(40000)));
    EXPECT_EQ(e.Header().DocID(), "0") << "a refused load keeps the content";
}

TEST(EnvelopeFormat, DelimiterCodes)
{
    EXPECT_EQ(envelope::rowDelimiterFor("2"), "\r\n");
    EXPECT_EQ(envelope::rowDelimiterFor("6"), "\r\n");
    EXPECT_EQ(envelope::rowDelimiterFor("4"), "\r");
    EXPECT_EQ(envelope::rowDelimiterFor("5"), "\n");
    EXPECT_EQ(envelope::rowDelimiterFor("~"), "~");
    EXPECT_EQ(envelope::rowDelimiterFor(""), "");
}

} // namespace
