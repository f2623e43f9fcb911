// File receiving, catalogs and the FTP bridge of CFileTransfer against the loopback
// clearinghouse and a local FTP server.
#include "connector/tests/ConnectorFixture.h"

#include "clearinghouse/ICCatalog.h"
#include "connector/CFileTransfer.h"
#include "errviewer/mErrViewer.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "tools/ftpserver/FtpServerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

using connectortest::ConnectorTest;

namespace {

// Records the receiving and catalog events as lines; may cancel at a chosen one.
class Recorder : public CFileTransferEvents
{
public:
    QStringList log;
    QString cancelAt;     // the line that sets Cancel
    int cancelAtSave = 0; // the n-th OnSaveFile cancels
    int saves = 0;
    QStringList errorsReceived; // element names of OnErrorsReceived
    QStringList reports;        // OnReportFileSaved
    bool catalogsEnded = false;

    void OnStartReceiving(bool& Cancel) override { add("start", Cancel); }
    void OnDownloadData(int FileCount, bool MoreFiles, bool& Cancel) override
    {
        add(QString("data %1 %2").arg(FileCount).arg(MoreFiles ? "more" : "last"), Cancel);
    }
    void OnSaveFile(const QString& DocumentName, const QString&, const QString& FileName,
                    bool Standard, bool Errors, bool& Cancel) override
    {
        add(QString("save %1|%2|%3|%4")
                .arg(DocumentName, FileName, Standard ? "x12" : "other",
                     Errors ? "errors" : "clean"),
            Cancel);
        if (++saves == cancelAtSave)
            Cancel = true;
    }
    void OnMarkDownloaded(bool& Cancel) override { add("marked", Cancel); }
    void OnEndReceiving() override { log << "end"; }
    void OnErrorReceived(const QString& InterchangeID, const QString&, const QString&,
                         const QString& ErrorName, const QString&, const QString&, const QString&,
                         const QString&) override
    {
        log << "error " + InterchangeID + " " + ErrorName;
    }
    void OnErrorsReceived(const pugi::xml_node& pErrors) override
    {
        errorsReceived << QString::fromUtf8(pErrors.name());
    }
    void OnReportFileSaved(const QString& OrigFileName, const QString& ReportFile) override
    {
        reports << OrigFileName + " " + QFileInfo(ReportFile).fileName();
    }

    void OnCatalogsTransmission(bool& Cancel) override { add("catalogs", Cancel); }
    void OnSendCatalog(const QString& FileName, qint64, bool& Cancel) override
    {
        add("catalog " + FileName, Cancel);
    }
    void OnCatalogProgress2(const QString& FileName, int BlockNumber, int BlockTotal,
                            bool& Cancel) override
    {
        add(QString("block %1 %2/%3")
                .arg(QFileInfo(FileName).fileName())
                .arg(BlockNumber)
                .arg(BlockTotal),
            Cancel);
    }
    void OnCatalogError(const QString& FileName, const QString& ErrorMessage) override
    {
        log << "catalog error " + QFileInfo(FileName).fileName() + " " +
                   ErrorMessage.section("\r\n", 0, 0);
        catalogsEnded = true;
    }
    void OnCatalogSent(const QString& FileName, qint64, bool&) override
    {
        log << "catalog sent " + QFileInfo(FileName).fileName();
    }
    void OnEndCatalogsTrans() override
    {
        log << "catalogs end";
        catalogsEnded = true;
    }

private:
    void add(const QString& line, bool& cancel)
    {
        log << line;
        if (line == cancelAt)
            cancel = true;
    }
};

// Envelopes as the clearinghouse lists them.
QString ta1(const QString& control, const QString& sentIcn, bool rejected = false)
{
    QString errors = rejected ? QString("<Error FileName=\"claims.x12\" FileDate=\"12/16/2008\" "
                                        "FileID=\"9\" DocumentID=\"0\" GroupSenderID=\"\" "
                                        "IntCtrlNumber=\"%1\" ReferenceNumber=\"\" "
                                        "ErrorCode=\"0\" ErrorMessage=\"Invalid interchange\" "
                                        "Name=\"ISA\" DataElement=\"ISA13\" ErrorData=\"\" "
                                        "ErrorLevel=\"1\"/>")
                                    .arg(sentIcn)
                              : QString();
    return QString("<Envelope><Header DateTime=\"20081216 23:13:14\" DocID=\"0\" "
                   "UserName=\"DENTAL1\" ControlNumber=\"%1\"/><Values/><Body "
                   "FileName=\"TA1.TXT\" RowDelimiter=\"5\"><Row>ISA*00*          *00*          "
                   "*ZZ*611231789      *ZZ*SUBMITTER      *081216*2313*U*00401*%1*0*P*:</Row>"
                   "<Row>TA1*%2*081216*2313*%3</Row><Row>IEA*0*%1</Row></Body><Errors>%4</Errors>"
                   "</Envelope>")
        .arg(control, sentIcn, rejected ? "R*024" : "A*000", errors);
}

QString notification(const QString& sentIcn, const QString& origFileName)
{
    return QString("<Envelope><Header DateTime=\"20081216 23:13:14\" DocID=\"7\" "
                   "UserName=\"DENTAL1\" ControlNumber=\"700000009\"/><Values>"
                   "<Value Name=\"DocCode\">QLVNOTIFMSG</Value>"
                   "<Value Name=\"OrigCtrlNumber\">%1</Value>"
                   "<Value Name=\"OrigFileName\">%2</Value></Values>"
                   "<Errors><Error FileName=\"%2\" FileDate=\"12/16/2008\" FileID=\"9\" "
                   "DocumentID=\"1\" GroupSenderID=\"\" IntCtrlNumber=\"%1\" "
                   "ReferenceNumber=\"C1\" ErrorCode=\"1\" "
                   "ErrorMessage=\"Claim accepted\" Name=\"CLM\" DataElement=\"CLM01\" "
                   "ErrorData=\"C1\" ErrorLevel=\"2\"/></Errors><Report><FileReport>"
                   "<FileInfo FileID=\"1\" DocumentName=\"837\" OrigFileName=\"%2\" "
                   "OrigFileDate=\"12/16/2008\" "
                   "ErrorCount=\"0\"><Errors/><Interchange ControlNumber=\"%1\"><Errors/>"
                   "</Interchange></FileInfo></FileReport></Report></Envelope>")
        .arg(sentIcn, origFileName);
}

class ReceiveFiles : public ConnectorTest
{
protected:
    void SetUp() override
    {
        ConnectorTest::SetUp();
        for (const char* sub : {"in/x12", "in/notif", "out/cat1", "out/cat2", "hist", "ftp"})
            QDir().mkpath(path(sub));
        mErrViewer::SetLibraryFolder(path("lib"));
        ASSERT_TRUE(sim->controlPost("messages", "pageSize=0&alwaysMore=0&clear=1"));
        writeFolders(folders());
    }
    void TearDown() override
    {
        mErrViewer::SetLibraryFolder(QString());
        ConnectorTest::TearDown();
    }
    QByteArray entry(const QString& id, const QString& code, const QString& name,
                     const QString& standard, const QString& templ, const QString& input,
                     const QString& extra = {}) const
    {
        return QString("<Document ID=\"%1\" Code=\"%2\" Name=\"%3\" Standard=\"%4\" "
                       "RecNameAtt=\"%5\" RowDelimiter=\"~\" InputPath=\"%6\" OutputPath=\"\" "
                       "HistoryPath=\"\" LocalFileExt=\"*.*\" IsCatalog=\"0\" BodyFormat=\"0\" "
                       "FTPServer=\"\" FTPPort=\"21\" FTPUserName=\"\" FTPPassword=\"\" "
                       "FTPInbound=\"\" FTPOutbound=\"\" FTPFileExt=\"*.*\" %7/>")
            .arg(id, code, name, standard, templ, input, extra)
            .toUtf8();
    }
    virtual QByteArray folders() const
    {
        return "<Folders>" +
               entry("0", "X12", "837 Dental Claims", "1", "@TransactionID_@InterchangeID.x12",
                     path("in/x12")) +
               entry("7", "QLVNOTIFMSG", "Notification Messages", "0",
                     "N_@TransactionID@AppRecID_@OrigFileName.txt", path("in/notif")) +
               "</Folders>";
    }
    void queue(const QString& envelope)
    {
        ASSERT_TRUE(sim->controlPost("messages", "user=DENTAL1", envelope.toUtf8()));
    }
    int waiting()
    {
        QByteArray reply;
        EXPECT_TRUE(sim->controlPost("messages", {}, {}, &reply));
        return reply.mid(6).toInt();
    }
    QStringList listRequests()
    {
        QStringList out;
        for (const auto& r : sim->requests()) {
            const auto o = r.toObject();
            if (o["path"].toString().compare("/qlvhipaaeng/QlvDirList.asp", Qt::CaseInsensitive) ==
                0)
                out << o["body"].toString();
        }
        return out;
    }
    QByteArray pendingFile() const { return readBytes(path("lib/PendMrkDown.qlv")); }
    static QStringList names(const std::optional<QList<CReceivedFile>>& files)
    {
        QStringList out;
        for (const auto& f : files.value_or(QList<CReceivedFile>()))
            out << f.FileName();
        return out;
    }

    Recorder recorder;
};

} // namespace

TEST_F(ReceiveFiles, NothingWaitingIsOneExchange)
{
    CFileTransfer transfer;
    transfer.setListener(&recorder);
    int count = 7;
    const auto files = transfer.ReceiveFiles(count);
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->isEmpty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(recorder.log, QStringList({"start", "data 0 last", "end"}));
    EXPECT_EQ(pendingFile(), "<MsgIDs/>");
}

TEST_F(ReceiveFiles, ThreeMessagesOverTwoExchanges)
{
    ASSERT_TRUE(sim->controlPost("messages", "pageSize=2"));
    queue(ta1("000000011", "000000101"));
    queue(ta1("000000012", "000000102"));
    queue(ta1("000000013", "000000103", true));
    CFileTransfer transfer;
    transfer.setListener(&recorder);
    int count = 0;
    const auto files = transfer.ReceiveFiles(count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names(files),
              QStringList({"TA1_000000011.x12", "TA1_000000012.x12", "TA1_000000013.x12"}));
    ASSERT_TRUE(files);
    EXPECT_EQ((*files)[0].Path(), path("in/x12") + "/");
    EXPECT_TRUE((*files)[0].Standard());
    EXPECT_EQ(readBytes(path("in/x12/TA1_000000011.x12")).left(7), "ISA*00*");
    EXPECT_TRUE(readBytes(path("in/x12/TA1_000000011.x12")).contains("~TA1*000000101*"));
    EXPECT_EQ(recorder.log, QStringList({"start", "data 2 more",
                                         "save 837 Dental Claims|TA1_000000011.x12|x12|clean",
                                         "save 837 Dental Claims|TA1_000000012.x12|x12|clean",
                                         "marked", "start", "data 1 last", "error 000000103 ISA",
                                         "save 837 Dental Claims|TA1_000000013.x12|x12|errors",
                                         "marked", "start", "data 0 last", "end"}));
    // The rejected one: its errors to the listener, its error report in the notification
    // type's folder under that type's template.
    EXPECT_EQ(recorder.errorsReceived, QStringList({"Errors"}));
    EXPECT_EQ(recorder.reports, QStringList({" N_TA1@AppRecID_.txt"}));
    EXPECT_TRUE(QFile::exists(path("in/notif/N_TA1@AppRecID_.txt")));
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_TRUE(bodies[2].contains("sFileName=\"TA1_000000013.x12\"")) << bodies[2].toStdString();
    EXPECT_EQ(pendingFile(), "<MsgIDs/>");
    EXPECT_EQ(waiting(), 0);
}

TEST_F(ReceiveFiles, ACancelAtTheSecondSaveKeepsOnlyTheFirstPending)
{
    queue(ta1("000000021", "000000201"));
    queue(ta1("000000022", "000000202"));
    CFileTransfer transfer;
    transfer.setListener(&recorder);
    recorder.cancelAtSave = 2;
    int count = 0;
    EXPECT_FALSE(transfer.ReceiveFiles(count));
    const QByteArray pending = pendingFile();
    EXPECT_TRUE(pending.contains("sFileName=\"TA1_000000021.x12\"")) << pending.toStdString();
    EXPECT_FALSE(pending.contains("TA1_000000022")) << pending.toStdString();
    EXPECT_EQ(pending.count("<Msg "), 1);

    // The next run carries the first in its first request; the second comes again.
    Recorder next;
    transfer.setListener(&next);
    const auto files = transfer.ReceiveFiles(count);
    EXPECT_EQ(names(files), QStringList({"TA1_000000022.x12"}));
    const auto bodies = listRequests();
    ASSERT_GE(bodies.size(), 2);
    EXPECT_TRUE(bodies[1].contains("sFileName=\"TA1_000000021.x12\"")) << bodies[1].toStdString();
    EXPECT_FALSE(bodies[1].contains("TA1_000000022")) << bodies[1].toStdString();
    EXPECT_FALSE(bodies[0].contains("<Msg ")) << bodies[0].toStdString();
    EXPECT_EQ(pendingFile(), "<MsgIDs/>");
    EXPECT_EQ(waiting(), 0);
}

TEST_F(ReceiveFiles, AnUnknownDocumentIdFailsTheRunAfterAcknowledgingTheOnesBefore)
{
    queue(ta1("000000031", "000000301"));
    QString unknown = ta1("000000032", "000000302");
    unknown.replace("DocID=\"0\"", "DocID=\"99\"");
    queue(unknown);
    CFileTransfer transfer;
    transfer.setListener(&recorder);
    int count = 0;
    try {
        transfer.ReceiveFiles(count);
        ADD_FAILURE() << "an unknown document type was received";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + 103);
        EXPECT_EQ(e.source(), "CFileTransfer->ReceiveFiles->ReceiveFiles");
        EXPECT_TRUE(e.description().startsWith("The Received Document is not Configured\r\n"
                                               "Please Refresh your Document Settings, Err Line:"))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().endsWith(", DocID: 99")) << e.description().toStdString();
    }
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_TRUE(bodies[1].contains("sFileName=\"TA1_000000031.x12\"")) << bodies[1].toStdString();
    EXPECT_EQ(pendingFile(), "<MsgIDs/>");
    EXPECT_EQ(waiting(), 1);
}

TEST_F(ReceiveFiles, TwoAcknowledgementsAndANotification)
{
    queue(ta1("000000041", "000000401"));
    queue(ta1("000000042", "000000402"));
    queue(notification("000000402", "claims.x12"));
    CFileTransfer transfer;
    transfer.setListener(&recorder);
    int count = 0;
    const auto files = transfer.ReceiveFiles(count);
    // The notification's name takes no transaction or receiver id from the ones before.
    EXPECT_EQ(names(files),
              QStringList({"TA1_000000041.x12", "TA1_000000042.x12", "N__claims.x12.txt"}));
    ASSERT_TRUE(files);
    EXPECT_FALSE((*files)[2].Standard());
    EXPECT_EQ(recorder.reports, QStringList({"claims.x12 N__claims.x12.txt"}));
    EXPECT_EQ(recorder.errorsReceived, QStringList({"FileReport"}));
    EXPECT_TRUE(recorder.log.contains("error 000000402 CLM"));
    // Written through the report store, which indexed it.
    EXPECT_TRUE(QFile::exists(path("in/notif/N__claims.x12.txt")));
    EXPECT_TRUE(readBytes(mErrViewer::ReportFolder() + "NotifFiles.xml")
                    .contains("RefFileName=\"claims.x12\""));
}

TEST_F(ReceiveFiles, SavedFilesAreForwardedToTheDocumentTypesFtpServer)
{
    QDir().mkpath(path("ftp/inbound"));
    ftptest::FtpServerOptions options;
    options.root = path("ftp");
    options.user = "office";
    options.password = "Ftp-Pass1";
    ftptest::FtpServerProcess ftp(options);
    ASSERT_TRUE(ftp.isRunning()) << ftp.error().toStdString();
    const QString ftpAttrs =
        QString("FTPServer=\"127.0.0.1\" FTPPort=\"%1\" FTPUserName=\"office\" "
                "FTPPassword=\"Ftp-Pass1\" FTPInbound=\"/inbound\"")
            .arg(ftp.port());
    QByteArray settings = folders();
    settings.replace("FTPServer=\"\" FTPPort=\"21\" FTPUserName=\"\" FTPPassword=\"\" "
                     "FTPInbound=\"\"",
                     ftpAttrs.toUtf8());
    writeFolders(settings);
    queue(ta1("000000051", "000000501"));
    CFileTransfer transfer;
    int count = 0;
    EXPECT_EQ(names(transfer.ReceiveFiles(count)), QStringList({"TA1_000000051.x12"}));
    EXPECT_EQ(readBytes(path("ftp/inbound/TA1_000000051.x12")),
              readBytes(path("in/x12/TA1_000000051.x12")));

    // Each input folder is put onto its server again on request; the files stay.
    writeBytes(path("in/notif/N_1.txt"), "notice");
    int put = 0;
    EXPECT_TRUE(transfer.SendFTPFiles(put));
    EXPECT_EQ(put, 2);
    EXPECT_EQ(readBytes(path("ftp/inbound/N_1.txt")), "notice");
    EXPECT_TRUE(QFile::exists(path("in/notif/N_1.txt")));
}

TEST_F(ReceiveFiles, GetFtpFilesFetchesIntoTheOutputFolder)
{
    QDir().mkpath(path("ftp/outbound"));
    QDir().mkpath(path("out/x12"));
    writeBytes(path("ftp/outbound/A.x12"), "ISA*A~");
    writeBytes(path("ftp/outbound/B.txt"), "other");
    ftptest::FtpServerOptions options;
    options.root = path("ftp");
    options.anonymous = true;
    ftptest::FtpServerProcess ftp(options);
    ASSERT_TRUE(ftp.isRunning()) << ftp.error().toStdString();
    QByteArray settings =
        "<Folders>" +
        entry("0", "X12", "837 Dental Claims", "1", "@TransactionID.x12", path("in/x12")) +
        "</Folders>";
    settings.replace("OutputPath=\"\"", ("OutputPath=\"" + path("out/x12") + "\"").toUtf8());
    settings.replace("FTPServer=\"\" FTPPort=\"21\"",
                     QString("FTPServer=\"127.0.0.1\" FTPPort=\"%1\"").arg(ftp.port()).toUtf8());
    settings.replace("FTPOutbound=\"\" FTPFileExt=\"*.*\"",
                     "FTPOutbound=\"/outbound\" FTPFileExt=\"*.x12\"");
    writeFolders(settings);
    CFileTransfer transfer;
    EXPECT_TRUE(transfer.GetFTPFiles());
    EXPECT_EQ(readBytes(path("out/x12/A.x12")), "ISA*A~");
    EXPECT_FALSE(QFile::exists(path("ftp/outbound/A.x12")));
    EXPECT_TRUE(QFile::exists(path("ftp/outbound/B.txt")));

    // A server that refuses the login fails the call with the transfer's error.
    settings.replace(QString("FTPPort=\"%1\"").arg(ftp.port()).toUtf8(), "FTPPort=\"1\"");
    writeFolders(settings);
    CFileTransfer refused;
    try {
        refused.GetFTPFiles();
        ADD_FAILURE() << "no FTP server answered";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + 105);
        EXPECT_EQ(e.source(), "CFileTransfer.GetFTPFiles");
        EXPECT_TRUE(e.description().startsWith("Error Reading Files from FTP Server"));
    }
}

namespace {

class Catalogs : public ReceiveFiles
{
protected:
    QByteArray folders() const override
    {
        auto catalog = [&](const char* id, const char* name, const char* folder) {
            return QString("<Document ID=\"%1\" Code=\"CAT%1\" Name=\"%2\" Standard=\"0\" "
                           "RecNameAtt=\"x\" RowDelimiter=\"2\" InputPath=\"\" "
                           "OutputPath=\"%3\" HistoryPath=\"%4\" LocalFileExt=\"*.txt\" "
                           "IsCatalog=\"1\" BodyFormat=\"0\"/>")
                .arg(id, name, path(folder), path("hist"))
                .toUtf8();
        };
        return "<Folders>" + catalog("20", "Fee Catalog", "out/cat1") +
               catalog("21", "Code Catalog", "out/cat2") + "</Folders>";
    }
    void waitForCatalogs()
    {
        QDeadlineTimer deadline(15000);
        while (!recorder.catalogsEnded && !deadline.hasExpired())
            QCoreApplication::processEvents();
        ASSERT_TRUE(recorder.catalogsEnded) << recorder.log.join("\n").toStdString();
        recorder.catalogsEnded = false;
    }
    QByteArray completed()
    {
        QByteArray reply;
        EXPECT_TRUE(sim->controlPost("catalogs", "list=1", {}, &reply));
        return reply;
    }
};

} // namespace

TEST_F(Catalogs, CatalogsGoInOrderAndAFailedChunkStopsTheRun)
{
    writeBytes(path("out/cat1/fees.txt"), "D0120*45.00\r\nD0140*60.00\r\n");
    writeBytes(path("out/cat2/codes.txt"), "D0120 Periodic oral evaluation\r\n");
    CFileTransfer transfer;
    transfer.setListener(&recorder);
    transfer.SendCatalogs();
    EXPECT_EQ(recorder.log, QStringList({"catalogs", "catalog Fee Catalog"}))
        << "one file starts, the rest waits for the event loop";
    waitForCatalogs();
    EXPECT_EQ(recorder.log,
              QStringList({"catalogs", "catalog Fee Catalog", "block fees.txt 1/1",
                           "catalog sent fees.txt", "catalog Code Catalog", "block codes.txt 1/1",
                           "catalog sent codes.txt", "catalogs end"}));
    EXPECT_EQ(completed(), "DENTAL1\t20\tfees.txt\t1\t2\nDENTAL1\t21\tcodes.txt\t1\t1\n");
    EXPECT_TRUE(QFile::exists(path("hist/fees.txt")));
    EXPECT_FALSE(QFile::exists(path("out/cat1/fees.txt")));

    // A refused chunk: the run stops, the file stays, and the next call starts it again
    // without a new OnCatalogsTransmission.
    writeBytes(path("out/cat1/more.txt"), "D0150*80.00\r\n");
    ASSERT_TRUE(sim->controlPost("catalogs", "refuse=1"));
    recorder.log.clear();
    transfer.SendCatalogs();
    waitForCatalogs();
    EXPECT_EQ(recorder.log, QStringList({"catalogs", "catalog Fee Catalog",
                                         "catalog error more.txt Error Sending Catalog"}));
    EXPECT_TRUE(QFile::exists(path("out/cat1/more.txt")));
    recorder.log.clear();
    transfer.SendCatalogs();
    waitForCatalogs();
    EXPECT_EQ(recorder.log, QStringList({"catalog Fee Catalog", "block more.txt 1/1",
                                         "catalog sent more.txt", "catalogs end"}));
}

TEST_F(Catalogs, NoCatalogFileAndACancelledScan)
{
    CFileTransfer transfer;
    transfer.setListener(&recorder);
    transfer.SendCatalogs();
    EXPECT_EQ(recorder.log, QStringList({"catalogs", "catalogs end"}));

    // A cancel in OnSendCatalog ends that scan only: the file goes on.
    writeBytes(path("out/cat1/fees.txt"), "D0120*45.00\r\n");
    writeBytes(path("out/cat2/codes.txt"), "D0120 Periodic oral evaluation\r\n");
    recorder.log.clear();
    recorder.catalogsEnded = false;
    recorder.cancelAt = "catalog Fee Catalog";
    transfer.SendCatalogs();
    waitForCatalogs();
    EXPECT_EQ(recorder.log.mid(0, 4), QStringList({"catalogs", "catalog Fee Catalog",
                                                   "block fees.txt 1/1", "catalog sent fees.txt"}));
    EXPECT_EQ(recorder.log.last(), "catalogs end");
    EXPECT_TRUE(recorder.log.contains("catalog sent codes.txt"));
}

namespace {

// A catalog sender that takes files and is never heard of again.
struct SilentSender : ICCatalog
{
    static inline int started = 0;
    bool SendFile(const QString&, int, const QString&, std::shared_ptr<CCatalogCallback>) override
    {
        ++started;
        return true;
    }
};

} // namespace

TEST_F(Catalogs, ASenderThatFallsSilentIsGivenUpAfterItsTimeOut)
{
    ObjectRegistry::instance().add("QlvCatalog.CCatalog", typeid(ICCatalog), [] {
        return std::shared_ptr<void>(
            std::static_pointer_cast<ICCatalog>(std::make_shared<SilentSender>()));
    });
    writeBytes(path("out/cat1/fees.txt"), "D0120*45.00\r\n");
    CFileTransfer transfer;
    transfer.setListener(&recorder);
    transfer.SendCatalogs();
    transfer.SendCatalogs(); // still busy: the file is only counted
    EXPECT_EQ(SilentSender::started, 1);
    EXPECT_EQ(recorder.log, QStringList({"catalogs", "catalog Fee Catalog"}));

    transfer.setCatalogBusyTimeoutMs(0);
    QThread::msleep(5);
    transfer.SendCatalogs();
    EXPECT_EQ(SilentSender::started, 2);
    EXPECT_EQ(recorder.log.mid(2),
              QStringList({"catalog error fees.txt The catalog sender gave no sign of progress; "
                           "the file is sent again.",
                           "catalog Fee Catalog"}));
    clearinghouse::registerClasses();
}
