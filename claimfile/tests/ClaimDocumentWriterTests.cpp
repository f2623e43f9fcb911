#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/SystemText.h"
#include "claimfile/X12Text.h"
#include "platform/com/MvError.h"
#include "platform/testsupport/TestPaths.h"

#include <QFile>
#include <QMap>

#include <functional>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// The attributes of an element as "NAME=value" joined by " ".
std::string attrs(const pugi::xml_node& e)
{
    std::string out;
    for (const auto& a : e.attributes()) {
        if (!out.empty())
            out += ' ';
        out += std::string(a.name()) + '=' + a.value();
    }
    return out;
}

class WriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setOSVersionTextForTesting("2.6.1.0");
        writer.OpenClaimDocument("jdoe");
    }
    void TearDown() override { setOSVersionTextForTesting(QString()); }
    pugi::xml_node last() const { return writer.currentParent().last_child(); }

    ClaimDocumentWriter writer;
};

QStringList values(int n, const QMap<int, QString>& set)
{
    QStringList v;
    for (int i = 1; i <= n; ++i)
        v << set.value(i);
    return v;
}

} // namespace

TEST_F(WriterTest, CompositesAndTrailingValues)
{
    struct Case
    {
        const char* segment;
        QStringList values;
        const char* expected;
    } cases[] = {
        // CLM11 blank while later values are filled: its first part stays, empty.
        {"CLM", values(25, {{1, "C1"}, {2, "100"}, {5, "11"}, {7, "1"}, {25, "PB"}}),
         "CLM00=CLM CLM01=C1 CLM02=100 CLM03= CLM04= CLM05_01=11 CLM05_02= CLM05_03=1 CLM06= "
         "CLM07= CLM08= CLM09= CLM10= CLM11_01= CLM12= CLM13= CLM14= CLM15= CLM16= CLM17= "
         "CLM18= CLM19=PB"},
        {"TOO", {"JP", "3", "M", "", "", "", ""}, "TOO00=TOO TOO01=JP TOO02=3 TOO03_01=M"},
        {"TOO", {"JP", "3", "", "", "", "", ""}, "TOO00=TOO TOO01=JP TOO02=3"},
        {"SV3", values(14, {{1, "AD"}, {2, "D2150"}, {8, "120"}, {10, "01"}}),
         "SV300=SV3 SV301_01=AD SV301_02=D2150 SV302=120 SV303= SV304_01=01"},
        {"SV3", values(14, {{1, "AD"}, {2, "D2150"}}), "SV300=SV3 SV301_01=AD SV301_02=D2150"},
        // Trailing blanks go everywhere but in the fixed-width header.
        {"DMG", {"D8", " "}, "DMG00=DMG DMG01=D8"},
        {"DMG", {"D8", "20120704 ", "F"}, "DMG00=DMG DMG01=D8 DMG02=20120704 DMG03=F"},
        {"TOO", {"JP", "3", "M", " ", " ", "", ""}, "TOO00=TOO TOO01=JP TOO02=3 TOO03_01=M"},
        {"NM1",
         {"IL", "1", "SMITH", "", "", "", "", "MI", "", "", ""},
         "NM100=NM1 NM101=IL NM102=1 NM103=SMITH"},
        {"DMG", {"", "", ""}, "DMG00=DMG"},
        {"PER",
         {"IC", "JANE", "TE", "", "EM", "a@b.c", "", ""},
         "PER00=PER PER01=IC PER02=JANE PER03= PER04= PER05=EM PER06=a@b.c"},
    };
    for (const auto& c : cases) {
        const QString id = c.segment;
        if (id == "CLM")
            writer.WriteCLM(c.values);
        else if (id == "TOO")
            writer.WriteTOO(c.values);
        else if (id == "SV3")
            writer.WriteSV3(c.values);
        else if (id == "NTE")
            writer.WriteNTE(c.values);
        else if (id == "NM1")
            writer.WriteNM1(c.values);
        else if (id == "DMG")
            writer.WriteDMG(c.values);
        else if (id == "PER")
            writer.WritePER(c.values);
        EXPECT_EQ(attrs(last()), c.expected) << c.segment;
    }
}

TEST_F(WriterTest, ConditionsDecideWhetherASegmentIsWritten)
{
    struct Case
    {
        void (ClaimDocumentWriter::*write)(const QStringList&);
        QStringList values;
        bool written;
    } cases[] = {
        {&ClaimDocumentWriter::WriteAMT, {"F5", "0", ""}, false},
        {&ClaimDocumentWriter::WriteAMT, {"F5", " 0 ", ""}, false},
        {&ClaimDocumentWriter::WriteAMT, {"F5", "0.00", ""}, true},
        {&ClaimDocumentWriter::WriteREF, {"G3", "  "}, false},
        {&ClaimDocumentWriter::WriteREF, {"", "ABC"}, false}, // no qualifier
        {&ClaimDocumentWriter::WriteREF, {"G3", "ABC"}, true},
        {&ClaimDocumentWriter::WriteNM1, {"DN", "1", " ", "", "", "", "", "", ""}, false},
        {&ClaimDocumentWriter::WriteDTP, {"472", "D8", ""}, false},
        {&ClaimDocumentWriter::WriteSV3, {"AD", " "}, false},
        {&ClaimDocumentWriter::WriteTOO, {"JP", ""}, false},
        {&ClaimDocumentWriter::WriteDN2, {" ", "M"}, false},
        {&ClaimDocumentWriter::WriteDN1, {"", "12", ""}, false},
        {&ClaimDocumentWriter::WriteN3, {"", "Suite 2"}, false},
        {&ClaimDocumentWriter::WritePRV, {"PE", "ZZ", ""}, false},
        {&ClaimDocumentWriter::WritePER, {"IC", "", "TE", "5551234", "", "", "", ""}, false},
    };
    for (const auto& c : cases) {
        const int before = writer.segmentCount();
        (writer.*c.write)(c.values);
        EXPECT_EQ(writer.segmentCount() - before, c.written ? 1 : 0)
            << c.values.join('|').toStdString();
    }
}

TEST_F(WriterTest, TooFewValuesIsAnError)
{
    EXPECT_THROW(writer.WriteNM1({"IL", "1", "SMITH"}), MvError);
    EXPECT_EQ(writer.segmentCount(), 0);
}

TEST_F(WriterTest, HierarchicalLevelsNestAndTheTrailerGoesBackToTheRoot)
{
    writer.WriteST({"837", "0001"});
    writer.WriteHL({"1", "", "20", "1"});
    writer.WriteNM1({"85", "2", "CLINIC", "", "", "", "", "", ""});
    writer.WriteHL({"2", "1", "22", "1"});
    writer.WriteHL({"3", "2", "23", "0"});
    writer.WritePAT({"19", "", "", "", "", "", "", ""});
    writer.setCurrentParentToRoot();
    writer.WriteSE({"7", "0001"});

    const auto root = writer.root();
    const auto hl1 = root.child("HL");
    ASSERT_TRUE(hl1);
    EXPECT_STREQ(hl1.child("NM1").attribute("NM103").value(), "CLINIC");
    const auto hl2 = hl1.child("HL");
    const auto hl3 = hl2.child("HL");
    ASSERT_TRUE(hl3);
    EXPECT_STREQ(hl3.attribute("HL01").value(), "3");
    EXPECT_TRUE(hl3.child("PAT"));
    EXPECT_STREQ(root.last_child().name(), "SE");
    EXPECT_EQ(writer.segmentCount(), 7);
}

TEST_F(WriterTest, DelimitersInValuesAreReplaced)
{
    writer.WriteISA({"00", "          ", "00", "          ", "ZZ", "A*B            ", "ZZ",
                     "611231789      ", "261219", "1030", "U", "00401", "000000001", "1", "P",
                     ":"});
    writer.WriteNTE({"ADD", "TOOTH 3*4: SEE~NOTE\r\nTAB\tEND"});
    const auto isa = writer.root().child("ISA");
    EXPECT_STREQ(isa.attribute("ISA06").value(), "A B            ");
    EXPECT_STREQ(isa.attribute("ISA16").value(), ":"); // the separator itself stays
    EXPECT_STREQ(writer.root().child("NTE").attribute("NTE02").value(),
                 "TOOTH 3 4  SEE NOTE  TAB END");
}

TEST_F(WriterTest, FinishedDocumentIsUpperCaseAndReadsBack)
{
    ClaimDocumentWriter::setAppName("Molvara");
    ClaimDocumentWriter::setAppVersion("1.0.0");
    writer.OpenClaimDocument("o'brien & <co>");
    writer.WriteNM1({"pr", "2", "smith & sons \"dental\"", "", "", "", "", "pi", "60054"});
    writer.WriteNTE({"add", "crème brûlée ÿ"});
    writer.FinishDocument();
    const QString text = writer.DocumentText();

    pugi::xml_document back;
    const std::string utf8 = text.toStdString();
    ASSERT_TRUE(back.load_buffer(utf8.data(), utf8.size()));
    const auto root = back.document_element();
    EXPECT_STREQ(root.name(), "DATA");
    EXPECT_STREQ(root.attribute("UserName").value(), "O'BRIEN & <CO>");
    EXPECT_STREQ(root.attribute("AppName").value(), "MOLVARA");
    EXPECT_STREQ(root.child("NM1").attribute("NM103").value(), "SMITH & SONS \"DENTAL\"");
    // ÿ has no upper case within Latin-1 and stays as it is.
    EXPECT_EQ(QString::fromUtf8(root.child("NTE").attribute("NTE02").value()),
              QString::fromUtf8("CRÈME BRÛLÉE ÿ"));
}

TEST_F(WriterTest, SerialisationIsByteExact)
{
    ClaimDocumentWriter::setAppName("Molvara");
    ClaimDocumentWriter::setAppVersion("1.0.0");
    writer.OpenClaimDocument("jdoe's & co");
    writer.WriteST({"837", "0001"});
    writer.setSegmentCount(0);
    writer.WriteHL({"1", "", "20", "1"});
    writer.WriteNM1({"85", "2", "A & B <Dental>", "", "", "", "", "XX", "1234567893"});
    writer.WriteCLM(values(25, {{1, "c1"}, {2, "150"}, {5, "11"}, {7, "1"}, {8, "Y"}}));
    writer.WriteSV3(values(16, {{1, "AD"}, {2, "D0120"}, {3, "MA"}, {8, "50"}, {16, "1"}}));
    writer.setCurrentParentToRoot();
    writer.WriteSE({QString::number(writer.segmentCount() + 2), "0001"});
    writer.FinishDocument();

    QFile golden(testsupport::sourceDir() + "/claimfile/tests/golden/document.xml");
    const QByteArray actual = writer.DocumentText().toUtf8();
    if (qEnvironmentVariableIntValue("MV_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(actual);
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(golden.readAll().toStdString(), actual.toStdString());
}

TEST_F(WriterTest, OwnSerialisationIsTheXmlLibrarys)
{
    // Every printable character, what the library escapes among them, and Latin-1 beyond.
    QString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printable += QChar(c);
    writer.OpenClaimDocument("o'brien & <co> \"x\"");
    writer.WriteNTE({"add", printable});
    writer.WriteHL({"1", "", "20", "1"});
    writer.WriteNM1({"85", "2", QString::fromUtf8("crème & <brûlée>"), "", "", "", "", "XX", "1"});
    writer.setCurrentParentToRoot();
    writer.WriteSE({"3", "0001"});
    writer.FinishDocument();
    const std::string own = writer.DocumentText().toStdString();

    std::ostringstream library;
    writer.document().save(library, "", pugi::format_raw | pugi::format_no_declaration,
                           pugi::encoding_utf8);
    EXPECT_EQ(own, library.str());
    EXPECT_NE(own.find("NTE02=\" !&quot;#$%&amp;'()"), std::string::npos) << own;
}

// The writer keeps the document as text until its tree is asked for: the same writes give
// the same document, whether the tree is built at the start, in the middle or never, and
// whatever the values hold (escapes, lower case, Latin-1, control characters).
TEST(WriterText, TextAndTreeWriteTheSameDocument)
{
    setOSVersionTextForTesting("2.6.1.0");
    const auto write = [](ClaimDocumentWriter& w, const QString& user, const QString& note,
                          int treeAt, bool finish) {
        w.OpenClaimDocument(user);
        const std::function<void()> steps[] = {
            [&] {
                w.WriteST({"837", "0001"});
            },
            [&] {
                w.WriteHL({"1", "", "20", "1"});
            },
            [&] {
                w.WriteNM1({"85", "2", "a & b <x> \"y\"", "", "", "", "", "XX", "1"});
            },
            [&] {
                w.WriteHL({"2", "1", "22", "0"});
            }, // no child until the next HL
            [&] {
                w.WriteHL({"3", "2", "23", "0"});
            },
            [&] {
                w.WriteNTE({"add", note});
            },
            [&] { w.setCurrentParentToRoot(); },
            [&] {
                w.WriteHL({"4", "", "20", "0"});
            }, // one without any child
            [&] { w.setCurrentParentToRoot(); },
            [&] {
                w.WriteSE({"9", "0001"});
            },
        };
        int step = 0;
        for (const auto& s : steps) {
            if (step++ == treeAt)
                w.root();
            s();
        }
        if (finish)
            w.FinishDocument();
        return w.DocumentText().toStdString();
    };
    const QString users[] = {"jdoe", "o'brien & <co> \"x\"", "tab\there", "cr\u00e8me"};
    const QString notes[] = {"plain note", "Peña Ærø", "bell\x07"};
    for (const QString& user : users) {
        for (const QString& note : notes) {
            for (bool finish : {false, true}) {
                ClaimDocumentWriter text;
                const std::string expected = write(text, user, note, -1, finish);
                for (int treeAt : {0, 3, 6, 9}) {
                    ClaimDocumentWriter tree;
                    EXPECT_EQ(write(tree, user, note, treeAt, finish), expected)
                        << user.toStdString() << " / " << note.toStdString() << " tree at "
                        << treeAt << (finish ? " finished" : "");
                }
                // What the library writes of the same tree.
                std::ostringstream library;
                text.document().save(library, "", pugi::format_raw | pugi::format_no_declaration,
                                     pugi::encoding_utf8);
                EXPECT_EQ(library.str(), expected) << user.toStdString();
            }
        }
    }
    setOSVersionTextForTesting(QString());
}

TEST_F(WriterTest, TreeChangedFromOutsideIsFinishedAndWrittenWhole)
{
    writer.WriteNTE({"add", "note"});
    auto extra = writer.root().append_child("extra");
    extra.append_attribute("value").set_value("low\tcase");
    extra.append_child(pugi::node_comment).set_value("kept");
    writer.FinishDocument();
    EXPECT_STREQ(writer.root().child("NTE").attribute("NTE02").value(), "NOTE");
    EXPECT_STREQ(writer.root().child("EXTRA").attribute("VALUE").value(), "LOW\tCASE");
    const QString text = writer.DocumentText();
    EXPECT_TRUE(text.contains("<EXTRA VALUE=\"LOW&#09;CASE\"><!--kept--></EXTRA>"))
        << text.toStdString();
}

TEST(X12Text, PositionsAndCompositesComeFromTheAttributeNames)
{
    pugi::xml_document doc;
    auto root = doc.append_child("DATA");
    auto sv3 = root.append_child("SV3");
    sv3.append_attribute("SV300") = "SV3";
    sv3.append_attribute("SV301_01") = "AD";
    sv3.append_attribute("SV301_02") = "D2150";
    sv3.append_attribute("SV301_04") = "MB"; // a missing part stays as an empty part
    sv3.append_attribute("SV302") = "120";
    sv3.append_attribute("SV304_01") = "L"; // SV303 missing: an empty element
    auto hl = root.append_child("HL");
    hl.append_attribute("HL00") = "HL";
    hl.append_attribute("HL01") = "1";
    hl.append_attribute("HL02") = "";
    hl.append_attribute("HL03") = "20";
    auto nm1 = hl.append_child("NM1");
    nm1.append_attribute("NM100") = "NM1";
    nm1.append_attribute("NM101") = "85";
    root.append_child("SE").append_attribute("SE00") = "SE";

    EXPECT_EQ(x12::toX12Text(root, "\n").toStdString(),
              "SV3*AD:D2150::MB*120**L~\nHL*1**20~\nNM1*85~\nSE~\n");
}

TEST_F(WriterTest, LongNamesAreCutToTheGuideLengthsAndIdentifiersAreNot)
{
    const QString name(60, 'N');
    const QString id(40, '9');
    writer.WriteNM1({"77", "2", name, name, name, "", name, "XX", id});
    writer.WriteN3({name, name});
    writer.WriteREF({"G2", id});
    const auto root = writer.root();
    const auto nm1 = root.child("NM1");
    EXPECT_EQ(strlen(nm1.attribute("NM103").value()), 35u);
    EXPECT_EQ(strlen(nm1.attribute("NM104").value()), 25u);
    EXPECT_EQ(strlen(nm1.attribute("NM107").value()), 10u);
    EXPECT_EQ(strlen(nm1.attribute("NM109").value()), 40u);
    EXPECT_EQ(strlen(root.child("N3").attribute("N302").value()), 55u);
    EXPECT_EQ(strlen(root.child("REF").attribute("REF02").value()), 40u);
}
