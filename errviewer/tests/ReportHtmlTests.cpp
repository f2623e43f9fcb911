#include "ViewerTestSupport.h"

#include "platform/com/MvError.h"
#include "platform/text/Latin1.h"

#include <QFileInfo>

namespace {

// The head section names the report folder; golden files hold "@@ReportFolder@@" there.
void expectGolden(const QString& page, const QString& name, const QString& reportFolder)
{
    QString normalised = page;
    normalised.replace(reportFolder, QStringLiteral("@@ReportFolder@@"));
    const QString path =
        testsupport::sourceDir() + QStringLiteral("/errviewer/tests/golden/") + name;
    if (qEnvironmentVariableIsSet("MV_UPDATE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text::toLatin1(normalised));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray expected = f.readAll();
    EXPECT_EQ(text::toLatin1(normalised).toStdString(), expected.toStdString())
        << name.toStdString();
}

class ReportHtml : public ViewerTest
{
};

TEST_F(ReportHtml, ErrorListPageMatchesGolden)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("errorlist_envelope.xml"));
    const QString page =
        mErrViewer::ReportHeadHtml() + mErrViewer::RenderReportFile(envelopeOf(doc).errorsNode);
    expectGolden(page, QStringLiteral("errorlist.htm"), reportFolder());
    // Values from the report never become markup.
    EXPECT_TRUE(page.contains(QStringLiteral("NM1*IL*1*&lt;SMITH&gt;*JOHN")));
    EXPECT_TRUE(page.contains(QStringLiteral("Subscriber name &amp; number missing")));
    EXPECT_FALSE(page.contains(QStringLiteral("<SMITH>")));
}

TEST_F(ReportHtml, FileReportMatchesGolden)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("filereport_envelope.xml"));
    const auto fileInfo = envelopeOf(doc).reportNode.child("FileReport").child("FileInfo");
    const QString page = mErrViewer::ReportHeadHtml() + mErrViewer::GetFileReport(fileInfo);
    expectGolden(page, QStringLiteral("filereport.htm"), reportFolder());
    EXPECT_TRUE(page.contains(QStringLiteral("CLM&lt;7&gt;.X12")));
    EXPECT_FALSE(page.contains(QStringLiteral("<RICHARD>")));
}

TEST_F(ReportHtml, HeadSectionNamesTheReportFolderInEveryPicture)
{
    const QString head = mErrViewer::ReportHeadHtml();
    EXPECT_EQ(head.count(QStringLiteral("background-image:url(file://") + reportFolder()), 9);
    EXPECT_TRUE(head.startsWith(QStringLiteral("<HEAD>\r\n\t<STYLE type='text/css'>\r\n")));
    EXPECT_TRUE(head.endsWith(QStringLiteral("\t</STYLE>\r\n</HEAD>\r\n")));
}

TEST_F(ReportHtml, EmptyErrorListHasHeadingsAndNoRows)
{
    pugi::xml_document doc;
    doc.load_string("<Errors/>");
    const QString page = mErrViewer::RenderReportFile(doc.document_element());
    EXPECT_TRUE(page.contains(QStringLiteral("File Name: , Date: </B>")));
    EXPECT_TRUE(page.contains(mErrViewer::ErrorHeaderRowHtml()));
    EXPECT_FALSE(page.contains(QStringLiteral("<TD valign='top'>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</TABLE></TD></TR></TABLE>\r\n")));
}

TEST_F(ReportHtml, BadErrorListsEndTheRendering)
{
    struct Case
    {
        const char* xml;
        int number;
    } cases[] = {
        // FileID is no number
        {"<E><Error FileName='a' FileDate='d' FileID='' DocumentID='1' IntCtrlNumber='2' "
         "GroupSenderID='3' ReferenceNumber='4' ErrorCode='0' Name='n' ErrorMessage='m' "
         "ErrorData='x'/></E>",
         13},
        // Name is missing
        {"<E><Error FileName='a' FileDate='d' FileID='1' DocumentID='1' IntCtrlNumber='2' "
         "GroupSenderID='3' ReferenceNumber='4' ErrorCode='0' ErrorMessage='m' ErrorData='x'/></E>",
         94},
        // FileName of the first error is missing
        {"<E><Error FileDate='d' FileID='1' DocumentID='1' IntCtrlNumber='2' GroupSenderID='3' "
         "ReferenceNumber='4' ErrorCode='0' Name='n' ErrorMessage='m' ErrorData='x'/></E>",
         94},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.xml));
        try {
            mErrViewer::RenderReportFile(doc.document_element());
            ADD_FAILURE() << c.xml;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), c.number) << c.xml;
        }
    }
}

TEST_F(ReportHtml, UnloadableDocumentsRenderEmpty)
{
    EXPECT_TRUE(
        mErrViewer::RenderReportFile(dir.filePath(QStringLiteral("missing.xml"))).isEmpty());
    QFile bad(dir.filePath(QStringLiteral("bad.xml")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<ErrorFile><Error");
    bad.close();
    EXPECT_TRUE(mErrViewer::RenderReportFile(bad.fileName()).isEmpty());
    EXPECT_TRUE(mErrViewer::RenderReportFile(pugi::xml_node()).isEmpty());
}

TEST(ReportValues, ShownErrorData)
{
    struct Case
    {
        const char* data;
        const char* shown;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"}, // 30: unchanged
        {"NM1*IL*1*SMITH*JOHN****MI*12345", "NM1* IL* 1* SMITH* JOHN* * * * MI* 12345 "},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345 "}, // no asterisk
        {"short words only, but more than thirty", "short words only, but more than thirty "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mErrViewer::ShownErrorData(QString::fromLatin1(c.data)),
                  QString::fromLatin1(c.shown))
            << c.data;
}

TEST(ReportValues, HtmlEscape)
{
    EXPECT_EQ(mErrViewer::HtmlEscape(QStringLiteral("a<b>&\"c'")),
              QStringLiteral("a&lt;b&gt;&amp;&quot;c&#39;"));
    EXPECT_EQ(mErrViewer::HtmlEscape(QString::fromUtf8("caf\u00e9 \u20ac")),
              QString::fromUtf8("caf\u00e9 &#8364;"));
}

TEST(ReportValues, FileIdIsPrintedAsANumber)
{
    pugi::xml_document doc;
    doc.load_string("<E><Error FileName='a' FileDate='d' FileID='0012' DocumentID='1' "
                    "IntCtrlNumber='2' GroupSenderID='3' ReferenceNumber='4' Name='n' "
                    "ErrorMessage='' ErrorData='x'/></E>");
    const QString page = mErrViewer::RenderReportFile(doc.document_element());
    EXPECT_TRUE(page.contains(QStringLiteral("<FONT face='verdana' size=1>12</FONT>")));
    // The missing code and the empty message both show as blanks.
    EXPECT_EQ(page.count(QStringLiteral("size=1>&nbsp;</FONT>")), 2);
}

class FileReportSections : public ViewerTest
{
protected:
    pugi::xml_node fileInfo()
    {
        loadFixture(doc, QStringLiteral("filereport_envelope.xml"));
        return doc.select_node("//FileInfo").node();
    }
    pugi::xml_document doc;
};

TEST_F(FileReportSections, AckRequestedShowsNoOnlyForZero)
{
    const auto interchange = fileInfo().child("Interchange");
    struct Case
    {
        const char* ack;
        const char* shown;
    } cases[] = {{"0", "No"}, {"1", "Yes"}, {"", "Yes"}, {"N", "Yes"}};
    for (const auto& c : cases) {
        interchange.attribute("AckRequested").set_value(c.ack);
        const QString html = mErrViewer::InterchangeHtml(interchange);
        EXPECT_TRUE(html.contains(QStringLiteral("<p align='center'>%1</TD><TD height='13' "
                                                 "class='RowText' align='center'>")
                                      .arg(QLatin1String(c.shown))))
            << c.ack;
    }
}

TEST_F(FileReportSections, TitleAndSummary)
{
    auto info = fileInfo();
    QString page = mErrViewer::GetFileReport(info);
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<font face='Verdana' size='2'>Acknowledgement Report for HIPAA Validations & Payer "
        "Business Rules</font>")));
    EXPECT_TRUE(page.contains(QStringLiteral("filesummaryinfo.jpg")));

    info.append_attribute("ReportTitle").set_value("Claims <Final>");
    info.parent().remove_child("FileSummaryInfo");
    page = mErrViewer::GetFileReport(info);
    EXPECT_TRUE(page.contains(QStringLiteral("size='2'>Claims &lt;Final&gt;</font>")));
    EXPECT_FALSE(page.contains(QStringLiteral("filesummaryinfo.jpg")));
}

TEST_F(FileReportSections, ItemWithoutErrorsElementFails)
{
    auto info = fileInfo();
    auto item = doc.select_node("//Item").node();
    item.remove_child("Errors");
    try {
        mErrViewer::GetFileReport(info);
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), 91);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("GetFileReport: ")));
        EXPECT_TRUE(e.description().endsWith(QStringLiteral(", line: 0")));
    }
}

TEST_F(FileReportSections, DestinationWithoutItemsIsPictureAndEmptyTable)
{
    pugi::xml_document d;
    d.load_string("<Destination A='1'/>");
    EXPECT_EQ(mErrViewer::ItemsHtml(d.document_element()),
              QStringLiteral("<TABLE><TR><TD><img border='0' src=' plz_iteminfo.gif'></TD></TR>"
                             "</TABLE>\r\n<TABLE border='0' cellpadding='0' cellspacing='0' "
                             "style='border-collapse: collapse' bordercolor='#111111' "
                             "id='AutoNumber20' width='574' height='12'></TABLE>\r\n"));
}

} // namespace
