#include "clearinghouse/CXMLX12.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/xml/Xml.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A 271 head with the given element separator, component separator and terminator.
QString isa(QChar e, QChar c, const QString& t)
{
    const QStringList fields = {"ISA",
                                "00",
                                "          ",
                                "00",
                                "          ",
                                "ZZ",
                                "CLEARINGHOUSE  ",
                                "ZZ",
                                "SUBMITTER      ",
                                "261219",
                                "0830",
                                "U",
                                "00401",
                                "000000001",
                                "0",
                                "P"};
    return fields.join(e) + e + c + t;
}

// Element names in document order with their attributes, "NM1[NM101=IL,NM103=DOE]".
QStringList shape(const pugi::xml_document& doc)
{
    QStringList out;
    for (const pugi::xml_node& n : doc.document_element().children()) {
        QStringList attrs;
        for (const pugi::xml_attribute& a : n.attributes())
            attrs << QString::fromUtf8(a.name()) + "=" + QString::fromUtf8(a.value());
        out << QString::fromUtf8(n.name()) + "[" + attrs.join(",") + "]";
    }
    return out;
}

QStringList convert(const QString& text)
{
    pugi::xml_document doc;
    CXMLX12().ConvertToXML(text, 1, 3, doc);
    EXPECT_STREQ(doc.document_element().name(), "X12");
    QStringList s = shape(doc);
    s.removeFirst(); // the ISA itself
    return s;
}

} // namespace

TEST(X12Converter, SeparatorsAndLayouts)
{
    struct Case
    {
        const char* what;
        QString text;
        QStringList expected;
    } cases[] = {
        {"default separators",
         isa('*', ':', "~") + "ST*271*0001~NM1*IL*1*DOE*JANE~SE*3*0001~",
         {"ST[ST01=271,ST02=0001]", "NM1[NM101=IL,NM102=1,NM103=DOE,NM104=JANE]",
          "SE[SE01=3,SE02=0001]"}},
        {"other separators",
         isa('|', '^', "\x1f") + "ST|271|0001\x1f"
                                 "EB|C|IND|35^1\x1f",
         {"ST[ST01=271,ST02=0001]", "EB[EB01=C,EB02=IND,EB03=35^1]"}},
        {"CR LF after terminators",
         isa('*', ':', "~\r\n") + "ST*271*0001~\r\nDTP*307*RD8~\r\n",
         {"ST[ST01=271,ST02=0001]", "DTP[DTP01=307,DTP02=RD8]"}},
        {"line feed as terminator",
         isa('*', ':', "\n") + "ST*271\nDMG*D8*19800101*F\n",
         {"ST[ST01=271]", "DMG[DMG01=D8,DMG02=19800101,DMG03=F]"}},
        {"empty middle and trailing elements",
         isa('*', ':', "~") + "NM1*IL*1*DOE**A**~",
         {"NM1[NM101=IL,NM102=1,NM103=DOE,NM105=A]"}},
        {"ampersand and angle brackets",
         isa('*', ':', "~") + "NM1*PR*2*SMITH & <SONS>~",
         {"NM1[NM101=PR,NM102=2,NM103=SMITH & <SONS>]"}},
        {"position ten and beyond",
         isa('*', ':', "~") + "EB*1*2*3*4*5*6*7*8*9*10*11*12~",
         {"EB[EB01=1,EB02=2,EB03=3,EB04=4,EB05=5,EB06=6,EB07=7,EB08=8,EB09=9,EB10=10,EB11=11,"
          "EB12=12]"}},
        {"no terminator after the last segment",
         isa('*', ':', "~") + "IEA*1*000000001",
         {"IEA[IEA01=1,IEA02=000000001]"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.text), c.expected) << c.what;
}

TEST(X12Converter, AnAmpersandSurvivesSavingAndReading)
{
    pugi::xml_document doc;
    CXMLX12().ConvertToXML(isa('*', ':', "~") + "MSG*A & B~", 1, 3, doc);
    pugi::xml_document again;
    ASSERT_TRUE(xml::loadText(again, xml::saveText(doc)));
    EXPECT_EQ(xml::attr(xml::selectSingleNode(again, "//MSG"), "MSG01"), "A & B");
}

TEST(X12Converter, TextThatIsNotX12IsAClearError)
{
    const QString cases[] = {
        "",
        "<Response Code=\"0\"/>",
        "GS*HB*A*B~ST*271~",
        "ISA*00",
        "ISA*00*          *00*          *ZZ*A*ZZ*B*261219*0830*U*00401*1*0*P",
        "ISA0000",
        isa('*', ':', "~") + "1BAD*X~",
        isa('*', ':', "~") + "nm1*IL~",
    };
    for (const QString& text : cases) {
        pugi::xml_document doc;
        try {
            CXMLX12().ConvertToXML(text, 1, 3, doc);
            ADD_FAILURE() << "converted: " << text.toStdString();
        } catch (const MvError& e) {
            EXPECT_EQ(e.source(), "QlvEngine.CXMLX12.ConvertToXML");
            EXPECT_TRUE(e.description().startsWith("The text is not an X12 interchange: "))
                << e.description().toStdString();
        }
        EXPECT_FALSE(doc.document_element()) << text.toStdString();
    }
}

TEST(X12Converter, OnlyTheOfferedFormAndCreatedByClassName)
{
    pugi::xml_document doc;
    const auto converter = CreateObject<CXMLX12>("QlvEngine.CXMLX12");
    ASSERT_TRUE(converter);
    EXPECT_THROW(converter->ConvertToXML(isa('*', ':', "~"), 2, 3, doc), MvError);
    converter->ConvertToXML(isa('*', ':', "~"), 1, 3, doc);
    EXPECT_EQ(xml::attr(xml::selectSingleNode(doc, "/X12/ISA"), "ISA16"), ":");
}
