#include "platform/xml/Xml.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

TEST(Xml, AttributeOrderIsKept)
{
    pugi::xml_document doc;
    auto seg = xml::appendElement(doc, "SEG");
    for (const char* n : {"Z", "A", "M", "B"})
        xml::setAttr(seg, n, QString(n).toLower());
    xml::setAttr(seg, "A", "again"); // replaces in place
    EXPECT_EQ(xml::saveText(doc), R"(<SEG Z="z" A="again" M="m" B="b"/>)");

    pugi::xml_document back;
    ASSERT_TRUE(xml::loadText(back, R"(<r b="1" a="2" c="3"/>)"));
    EXPECT_EQ(xml::saveText(back), R"(<r b="1" a="2" c="3"/>)");
}

TEST(Xml, TextEscapesAndCData)
{
    pugi::xml_document doc;
    auto root = xml::appendElement(doc, "Settings");
    auto v = xml::appendElement(root, "v");
    xml::setText(v, "a<b>&\"c\"");
    auto c = xml::appendElement(root, "c");
    xml::appendCData(c, "x]]>y<z>");
    const QString saved = xml::saveText(doc);
    EXPECT_TRUE(saved.contains("<![CDATA[")) << saved.toStdString();

    pugi::xml_document back;
    QString error;
    ASSERT_TRUE(xml::loadText(back, saved, &error)) << error.toStdString();
    const auto r = back.document_element();
    EXPECT_EQ(xml::text(r.child("v")), "a<b>&\"c\"");
    EXPECT_EQ(xml::text(r.child("c")), "x]]>y<z>");
    EXPECT_EQ(xml::text(r), "a<b>&\"c\"x]]>y<z>");
}

TEST(Xml, WhitespaceOnlyValueSurvives)
{
    pugi::xml_document doc;
    ASSERT_TRUE(xml::loadText(doc, "<r>\n  <a>  </a>\n  <b/>\n</r>"));
    const auto r = doc.document_element();
    EXPECT_EQ(xml::text(r.child("a")), "  ");
    EXPECT_EQ(xml::text(r.child("b")), "");
    EXPECT_EQ(xml::saveText(doc), "<r><a>  </a><b/></r>");
}

TEST(Xml, SetTextReplacesChildren)
{
    pugi::xml_document doc;
    ASSERT_TRUE(xml::loadText(doc, "<r><a>1<x>2</x><![CDATA[3]]></a></r>"));
    auto a = doc.document_element().child("a");
    EXPECT_EQ(xml::text(a), "123");
    xml::setText(a, "new");
    EXPECT_EQ(xml::saveText(doc), "<r><a>new</a></r>");
}

TEST(Xml, SelectByPath)
{
    pugi::xml_document doc;
    ASSERT_TRUE(xml::loadText(doc, "<Orgs><Organization><PrivOrgID>A</PrivOrgID></Organization>"
                                   "<Organization><PrivOrgID>B</PrivOrgID><c k='1'/><c k='2'/>"
                                   "</Organization></Orgs>"));
    EXPECT_EQ(xml::selectNodes(doc, "/Orgs/Organization").size(), 2u);
    const auto b = xml::selectSingleNode(doc, "//Organization[PrivOrgID='B']");
    ASSERT_TRUE(b);
    EXPECT_EQ(xml::attr(xml::selectSingleNode(b, "c[2]"), "k"), "2");
    EXPECT_TRUE(xml::hasAttr(b.child("c"), "k"));
    EXPECT_FALSE(xml::hasAttr(b.child("c"), "z"));
    EXPECT_FALSE(xml::selectSingleNode(doc, "//Missing"));
    // An invalid path is no error, only an empty result.
    EXPECT_EQ(xml::selectNodes(doc, "//[").size(), 0u);
    EXPECT_FALSE(xml::selectSingleNode(doc, "!!"));
}

TEST(Xml, InvalidNamesAreRefused)
{
    struct Case
    {
        const char* name;
        bool valid;
    } cases[] = {
        {"ConnectionString", true},
        {"sServer", true},
        {"_a.b-c1", true},
        {"ns:x", true},
        {"", false},
        {"1abc", false},
        {"a b", false},
        {"a<b", false},
        {"-x", false},
        {"a:", false},
        {"a::b", false},
        {"a/b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml::isValidName(c.name), c.valid) << c.name;

    pugi::xml_document doc;
    auto root = xml::appendElement(doc, "r");
    EXPECT_FALSE(xml::appendElement(root, "a b"));
    xml::setAttr(root, "x y", "1");
    EXPECT_EQ(xml::saveText(doc), "<r/>");
}

TEST(Xml, ParseErrorsAreReported)
{
    pugi::xml_document doc;
    QString error;
    for (const char* bad : {"", "plain words", "<a><b></a>", "<Settings>"}) {
        error.clear();
        EXPECT_FALSE(xml::loadText(doc, bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(Xml, FilesAreLatin1ByDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.xml");
    pugi::xml_document doc;
    xml::setText(xml::appendElement(doc, "r"), QString::fromLatin1("caf\xe9"));
    QString error;
    ASSERT_TRUE(xml::saveFile(doc, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("caf\xe9")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("ISO-8859-1")) << bytes.toStdString();

    pugi::xml_document back;
    ASSERT_TRUE(xml::loadFile(back, path, &error)) << error.toStdString();
    EXPECT_EQ(xml::text(back.document_element()), QString::fromLatin1("caf\xe9"));
    EXPECT_EQ(xml::saveText(back), QString::fromLatin1("<r>caf\xe9</r>"));
    EXPECT_FALSE(xml::loadFile(back, dir.filePath("missing.xml"), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {
QString nested(int depth, const QString& inner = "x")
{
    return QString("<a>").repeated(depth) + inner + QString("</a>").repeated(depth);
}
} // namespace

TEST(Xml, NestingAtTheBoundLoadsAndPastItIsRefused)
{
    pugi::xml_document doc;
    QString error;
    ASSERT_TRUE(xml::loadText(doc, nested(xml::kMaxDepth), &error)) << error.toStdString();
    EXPECT_EQ(xml::depth(doc), xml::kMaxDepth);
    EXPECT_EQ(xml::text(doc), "x");

    for (int depth : {xml::kMaxDepth + 1, 40000}) {
        EXPECT_FALSE(xml::loadText(doc, nested(depth), &error)) << depth;
        EXPECT_EQ(error,
                  QString("The document is nested deeper than %1 levels").arg(xml::kMaxDepth));
        EXPECT_FALSE(doc.document_element()) << "a refused document leaves nothing behind";
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("deep.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(nested(5000).toLatin1());
    f.close();
    EXPECT_FALSE(xml::loadFile(doc, path, &error));
    EXPECT_TRUE(error.contains("nested deeper")) << error.toStdString();
    EXPECT_TRUE(xml::loadFile(doc, path, &error, pugi::encoding_latin1, 6000));
}

TEST(Xml, TextOfAVeryDeepTreeNeedsNoStack)
{
    // Built in memory, where no load bound applies: the walk must not recurse.
    pugi::xml_document doc;
    pugi::xml_node n = doc;
    for (int i = 0; i < 300000; ++i)
        n = n.append_child("a");
    n.append_child(pugi::node_pcdata).set_value("deep");
    EXPECT_EQ(xml::text(doc.document_element()), "deep");
    EXPECT_EQ(xml::depth(doc, 1000), 1001) << "the walk stops once past its limit";
}
