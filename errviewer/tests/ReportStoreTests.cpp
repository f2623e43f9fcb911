#include "ViewerTestSupport.h"

#include "errviewer/CErrViewer.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/testsupport/FileSystem.h"
#include "platform/text/TimeStamp.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

class ReportStore : public ViewerTest
{
protected:
    QString indexPath() const { return reportFolder() + QStringLiteral("NotifFiles.xml"); }
    // The index entries, newest first, as RefFileName values.
    std::vector<pugi::xml_node> entries()
    {
        index.reset();
        EXPECT_TRUE(index.load_file(QFile::encodeName(indexPath()).constData()));
        std::vector<pugi::xml_node> result;
        for (auto n : index.child("NotifFiles").children("Notif"))
            result.push_back(n);
        return result;
    }
    static ReportEnvelope errorsOnly(pugi::xml_document& doc, const char* errorsXml)
    {
        doc.load_string((std::string("<Envelope><Report/>") + errorsXml + "</Envelope>").c_str());
        return ReportEnvelope{doc.child("Envelope").child("Report"),
                              doc.child("Envelope").last_child()};
    }

    CErrViewer viewer;
    pugi::xml_document index;
};

TEST_F(ReportStore, RegisteredUnderItsClassName)
{
    ObjectRegistry::instance().remove(QStringLiteral("Skelmor.CErrViewer"));
    EXPECT_THROW(CreateObject<ICErrViewer>(QStringLiteral("Skelmor.CErrViewer")), MvError);
    skelmor::registerClasses();
    skelmor::registerClasses();
    EXPECT_NE(CreateObject<ICErrViewer>(QStringLiteral("Skelmor.CErrViewer")), nullptr);
}

TEST_F(ReportStore, ErrorListIsStoredIndexedAndWrittenAsText)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("errorlist_envelope.xml"));
    const QString textFile = dir.filePath(QStringLiteral("errors.txt"));
    viewer.SaveErrorFile(envelopeOf(doc), textFile);

    const auto list = entries();
    ASSERT_EQ(list.size(), 1u);
    const auto notif = list[0];
    std::vector<std::string> names;
    for (auto a : notif.attributes())
        names.push_back(a.name());
    EXPECT_EQ(names, (std::vector<std::string>{"RefFileName", "RefFileDate", "Date", "File"}));
    EXPECT_STREQ(notif.attribute("RefFileName").value(), "CLM0001.X12");
    EXPECT_STREQ(notif.attribute("RefFileDate").value(), "2026-12-18 10:15:00");
    EXPECT_TRUE(text::parseTimeStamp(QString::fromUtf8(notif.attribute("Date").value())).isValid());

    const QString stored = QString::fromUtf8(notif.attribute("File").value());
    EXPECT_EQ(QFileInfo(stored).absolutePath() + QLatin1Char('/'), reportFolder());
    EXPECT_TRUE(QFileInfo(stored).fileName().contains(QRegularExpression(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.xml$"))));
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file(QFile::encodeName(stored).constData()));
    EXPECT_STREQ(report.document_element().name(), "ErrorFile");
    EXPECT_EQ(std::distance(report.document_element().begin(), report.document_element().end()), 2);
    EXPECT_STREQ(report.document_element().first_child().attribute("ErrorData").value(),
                 "NM1*IL*1*<SMITH>*JOHN");

    EXPECT_EQ(
        readBytes(textFile),
        QByteArray("FileName\tFileDate\tFileID\tDocumentID\tIntCtrlNumber\tGroupSenderID\t"
                   "Ref/Claim-Number\tErrorCode\tName\tErrorMessage\tErrorData\r\n"
                   "CLM0001.X12\t2026-12-18 10:15:00\t007\t4711\t000000123\tSENDER01\tB-1<2>\t0\t"
                   "NM1\tSubscriber name & number missing\tNM1*IL*1*<SMITH>*JOHN\r\n"
                   "CLM0001.X12\t2026-12-18 10:15:00\t8\t4711\t000000123\tSENDER01\tB-2\t\t"
                   "CLM\t\tCLM*B-2*120.00\r\n"));
}

TEST_F(ReportStore, FileReportIsStoredAsItsOwnDocument)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("filereport_envelope.xml"));
    viewer.SaveErrorFile(envelopeOf(doc), QString());

    const auto notif = entries().at(0);
    EXPECT_STREQ(notif.attribute("RefFileName").value(), "CLM<7>.X12");
    EXPECT_STREQ(notif.attribute("RefFileDate").value(), "2026-12-17");
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file(notif.attribute("File").value()));
    EXPECT_STREQ(report.document_element().name(), "FileReport");
    EXPECT_TRUE(report.document_element().child("FileSummaryInfo"));
    EXPECT_EQ(report.select_nodes("//Error").size(), 5u);
}

TEST_F(ReportStore, EveryFileOfTheStoreIsOwnerOnly)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("errorlist_envelope.xml"));
    const QString textFile = dir.filePath(QStringLiteral("errors.txt"));
    viewer.SaveErrorFile(envelopeOf(doc), textFile);
    const QString stored = QString::fromUtf8(entries().at(0).attribute("File").value());
    EXPECT_EQ(testsupport::fileMode(reportFolder()), 0700);
    for (const QString& path : {indexPath(), stored, textFile})
        EXPECT_EQ(testsupport::fileMode(path), 0600) << path.toStdString();
}

TEST_F(ReportStore, FileReportTextListsErrorsOfEveryLevel)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<Envelope><Report><FileReport>
        <FileInfo OrigFileName="F.X12" OrigFileDate="D"><Errors><Error Name="A"/></Errors>
          <Interchange><Errors><Error Name="B" ErrorCode="1"/></Errors></Interchange>
        </FileInfo><Error Name="C"/></FileReport></Report><Errors/></Envelope>)"));
    for (auto e : doc.select_nodes("//Error"))
        for (const char* a : {"FileName", "FileDate", "FileID", "DocumentID", "IntCtrlNumber",
                              "GroupSenderID", "ReferenceNumber", "ErrorMessage", "ErrorData"})
            e.node().append_attribute(a).set_value("v");
    const QString textFile = dir.filePath(QStringLiteral("errors.txt"));
    viewer.SaveErrorFile(envelopeOf(doc), textFile);

    const QStringList lines =
        QString::fromLatin1(readBytes(textFile)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5); // header, three errors, the empty text after the last CR LF
    EXPECT_EQ(lines[1], QStringLiteral("v\tv\tv\tv\tv\tv\tv\t\tA\tv\tv"));
    EXPECT_EQ(lines[2].split(QLatin1Char('\t')).value(8), QStringLiteral("B"));
    EXPECT_EQ(lines[3].split(QLatin1Char('\t')).value(8), QStringLiteral("C"));
}

TEST_F(ReportStore, TextFileNeedsEveryColumnButTheCode)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("filereport_envelope.xml"));
    // File report errors carry no FileName: the text file cannot be written.
    try {
        viewer.SaveErrorFile(envelopeOf(doc), dir.filePath(QStringLiteral("errors.txt")));
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), 94);
        EXPECT_TRUE(e.description().endsWith(QStringLiteral(", Line:7")));
    }
}

TEST_F(ReportStore, EmptyErrorsNodeAndNoTextFile)
{
    pugi::xml_document doc;
    const auto envelope = errorsOnly(doc, "<Errors/>");
    const QString textFile = dir.filePath(QStringLiteral("errors.txt"));
    viewer.SaveErrorFile(envelope, textFile);
    EXPECT_EQ(readBytes(textFile),
              QByteArray("FileName\tFileDate\tFileID\tDocumentID\tIntCtrlNumber\tGroupSenderID\t"
                         "Ref/Claim-Number\tErrorCode\tName\tErrorMessage\tErrorData\r\n"));
    const auto notif = entries().at(0);
    EXPECT_STREQ(notif.attribute("RefFileName").value(), "");
    EXPECT_STREQ(notif.attribute("RefFileDate").value(), "");
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file(notif.attribute("File").value()));
    EXPECT_STREQ(report.document_element().name(), "ErrorFile");
    EXPECT_FALSE(report.document_element().first_child());

    QFile::remove(textFile);
    viewer.SaveErrorFile(envelope, QString());
    EXPECT_FALSE(QFileInfo::exists(textFile));
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(ReportStore, NewestFirstAndDamagedIndexReplaced)
{
    QDir().mkpath(reportFolder());
    QFile damaged(indexPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<NotifFiles><Notif");
    damaged.close();

    for (const char* name : {"ONE", "TWO", "THREE"}) {
        pugi::xml_document doc;
        const std::string xml =
            std::string("<Errors><Error FileName='") + name + "' FileDate='d'/></Errors>";
        viewer.SaveErrorFile(errorsOnly(doc, xml.c_str()), QString());
    }
    const auto list = entries();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].attribute("RefFileName").value(), "THREE");
    EXPECT_STREQ(list[1].attribute("RefFileName").value(), "TWO");
    EXPECT_STREQ(list[2].attribute("RefFileName").value(), "ONE");
    EXPECT_NE(QString::fromUtf8(list[0].attribute("File").value()),
              QString::fromUtf8(list[1].attribute("File").value()));
}

TEST_F(ReportStore, LatinTextSurvivesTheIndexAndTheTextFile)
{
    pugi::xml_document doc;
    const auto envelope = errorsOnly(doc, "<Errors><Error FileName='Mu\xc3\xb1oz.X12' FileDate='d' "
                                          "FileID='1' DocumentID='2' IntCtrlNumber='3' "
                                          "GroupSenderID='4' ReferenceNumber='5' Name='N' "
                                          "ErrorMessage='M' ErrorData='D'/></Errors>");
    const QString textFile = dir.filePath(QStringLiteral("errors.txt"));
    viewer.SaveErrorFile(envelope, textFile);
    EXPECT_STREQ(entries().at(0).attribute("RefFileName").value(), "Mu\xc3\xb1oz.X12");
    EXPECT_TRUE(readBytes(textFile).contains("\nMu\xf1oz.X12\t"));
}

TEST_F(ReportStore, FailuresNameTheirStepAndLeaveTheIndexAlone)
{
    pugi::xml_document good;
    viewer.SaveErrorFile(errorsOnly(good, "<Errors/>"), QString());
    const QByteArray before = readBytes(indexPath());

    struct Case
    {
        const char* name;
        std::function<void()> call;
        int number;
        const char* suffix;
    };
    pugi::xml_document noInfo, missingAttr, noErrors;
    noInfo.load_string("<Envelope><Report><FileReport/></Report><Errors/></Envelope>");
    const ReportEnvelope noInfoEnv{noInfo.first_child().child("Report"),
                                   noInfo.first_child().child("Errors")};
    const auto missingAttrEnv =
        errorsOnly(missingAttr, "<Errors><Error FileName='f' FileDate='d' FileID='1'/></Errors>");
    const ReportEnvelope noErrorsEnv{noErrors.append_child("Report"), pugi::xml_node()};
    const QString textFile = dir.filePath(QStringLiteral("errors.txt"));
    const Case cases[] = {
        {"no report node", [&] { viewer.SaveErrorFile(ReportEnvelope{}, QString()); }, 91,
         ", Line:4"},
        {"no FileInfo", [&] { viewer.SaveErrorFile(noInfoEnv, QString()); }, 91, ", Line:5"},
        {"no errors node", [&] { viewer.SaveErrorFile(noErrorsEnv, QString()); }, 91, ", Line:5"},
        {"missing column", [&] { viewer.SaveErrorFile(missingAttrEnv, textFile); }, 94, ", Line:7"},
        {"climbing path",
         [&] {
             viewer.SaveErrorFile(missingAttrEnv, dir.filePath(QStringLiteral("a/../../x.txt")));
         },
         52, ", Line:6"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), c.number) << c.name;
            EXPECT_EQ(e.source(), QStringLiteral("Skelmor")) << c.name;
            EXPECT_TRUE(e.description().endsWith(QLatin1String(c.suffix)))
                << c.name << ": " << e.description().toStdString();
        }
        EXPECT_EQ(readBytes(indexPath()), before) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(textFile));
}

TEST_F(ReportStore, CreateNotifFileFormats)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("errorlist_envelope.xml"));
    const QString inbound = dir.filePath(QStringLiteral("In"));
    QDir().mkpath(inbound);

    // Format 0 glues the name to the path as it is.
    viewer.CreateNotifFile(envelopeOf(doc), inbound, QStringLiteral("Notif.txt"), 0);
    EXPECT_TRUE(QFileInfo::exists(inbound + QStringLiteral("Notif.txt")));
    EXPECT_EQ(entries().size(), 1u);

    // Format 1 writes the error-list page without head section.
    viewer.CreateNotifFile(envelopeOf(doc), inbound + QLatin1Char('/'), QStringLiteral("Notif.htm"),
                           1);
    const QString page = QString::fromLatin1(readBytes(inbound + QStringLiteral("/Notif.htm")));
    EXPECT_TRUE(page.startsWith(mErrViewer::ReportTitleHtml()));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;SMITH&gt;")));
    EXPECT_EQ(entries().size(), 2u);

    // Any other format does nothing.
    viewer.CreateNotifFile(envelopeOf(doc), inbound + QLatin1Char('/'), QStringLiteral("Other.htm"),
                           2);
    EXPECT_FALSE(QFileInfo::exists(inbound + QStringLiteral("/Other.htm")));
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(ReportStore, CreateNotifFileRefusesNamesThatLeaveTheFolder)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("errorlist_envelope.xml"));
    const QString inbound = dir.filePath(QStringLiteral("In/"));
    for (const char* name : {"../escape.txt", "..", "sub/x.txt", ""}) {
        for (int format : {0, 1}) {
            try {
                viewer.CreateNotifFile(envelopeOf(doc), inbound, QString::fromLatin1(name), format);
                ADD_FAILURE() << name;
            } catch (const MvError& e) {
                EXPECT_EQ(e.number(), 52) << name;
            }
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.txt"))));
    EXPECT_FALSE(QFileInfo::exists(indexPath()));
}

} // namespace
