// The connector program's receiving road, played by the test: an 837 file goes out through
// the file sending, the clearinghouse answers with an interchange acknowledgement and a
// notification, and both land in their document types' input folders and in the report
// store, named by their templates, and are forwarded to the office's FTP server.
#include "connector/CFileTransfer.h"
#include "connector/CSettings.h"
#include "connector/mLocalFiles.h"
#include "errviewer/mErrViewer.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/xml/Xml.h"
#include "services/AccountPassword.h"
#include "settings/CArdlow.h"
#include "tools/chsim/ChsimProcess.h"
#include "tools/ftpserver/FtpServerProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kUser = "RECEIVE1";
const QString kPassword = "Link-Back7";

class Reports : public CFileTransferEvents
{
public:
    QStringList saved;
    QStringList reports;
    void OnSaveFile(const QString& DocumentName, const QString&, const QString& FileName, bool,
                    bool, bool&) override
    {
        saved << DocumentName + ": " + FileName;
    }
    void OnReportFileSaved(const QString& OrigFileName, const QString& ReportFile) override
    {
        reports << OrigFileName + " " + QFileInfo(ReportFile).fileName();
    }
};

class ConnectorReceiving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub :
             {"lib", "user", "keys", "x12/out", "x12/history", "x12/in", "notices", "ftp/inbound"})
            QDir().mkpath(dir.filePath(sub));
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        services::setAccountKeyFolder(dir.filePath("keys"));
        mLocalFiles::SetLibraryFolder(dir.filePath("lib"));
        mErrViewer::SetLibraryFolder(dir.filePath("lib"));

        chsimtest::ChsimOptions options;
        options.accountsFile = dir.filePath("accounts.json");
        ASSERT_TRUE(
            chsimtest::ChsimProcess::writeAccounts(options.accountsFile, {{kUser, kPassword}}));
        sim = std::make_unique<chsimtest::ChsimProcess>(options);
        ASSERT_TRUE(sim->isRunning()) << sim->error().toStdString();

        ftptest::FtpServerOptions ftpOptions;
        ftpOptions.root = dir.filePath("ftp");
        ftpOptions.user = "office";
        ftpOptions.password = "Ftp'Office3";
        ftp = std::make_unique<ftptest::FtpServerProcess>(ftpOptions);
        ASSERT_TRUE(ftp->isRunning()) << ftp->error().toStdString();
    }
    void TearDown() override
    {
        mErrViewer::SetLibraryFolder(QString());
        mLocalFiles::SetLibraryFolder(QString());
        CArdlow::resetDefaultRoots();
        services::resetAccountKeyFolder();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(path(folder)).entryList(QDir::Files, QDir::Name);
    }
    // What the program's configuration page does to one document type.
    void configure(pugi::xml_document& doc, const QString& code,
                   const QList<QPair<QString, QString>>& values)
    {
        for (auto entry : doc.document_element().children("Document")) {
            if (xml::attr(entry, "Code") != code)
                continue;
            for (const auto& [name, value] : values)
                xml::setAttr(entry, name, value);
            return;
        }
        ADD_FAILURE() << "no document type " << code.toStdString();
    }
    QList<QPair<QString, QString>> forwarding() const
    {
        return {{"FTPServer", "127.0.0.1"},
                {"FTPPort", QString::number(ftp->port())},
                {"FTPUserName", "office"},
                {"FTPPassword", "Ftp'Office3"},
                {"FTPInbound", "/inbound"}};
    }

    QTemporaryDir dir;
    std::unique_ptr<chsimtest::ChsimProcess> sim;
    std::unique_ptr<ftptest::FtpServerProcess> ftp;
};

} // namespace

TEST_F(ConnectorReceiving, SentClaimsComeBackAsNamedFilesInTheInputFoldersAndOnTheFtpServer)
{
    {
        auto settings = CreateObject<CSettings>("Trelkon.CSettings");
        settings->setServerName(sim->serverName());
        settings->setSSL(false);
        settings->setUserName(kUser);
        settings->setPassword(kPassword);
        ASSERT_TRUE(settings->GetIntDocuments());
    }
    pugi::xml_document folders;
    ASSERT_TRUE(mLocalFiles::loadMaskedXml(folders, mLocalFiles::FoldersFile()));
    auto x12 = forwarding();
    x12 << QPair<QString, QString>{"OutputPath", path("x12/out")}
        << QPair<QString, QString>{"HistoryPath", path("x12/history")}
        << QPair<QString, QString>{"LocalFileExt", "*.x12"}
        << QPair<QString, QString>{"InputPath", path("x12/in")}
        << QPair<QString, QString>{"RecNameAtt", "@TransactionID_@InterchangeID_@Date.x12"};
    configure(folders, "X12", x12);
    auto notices = forwarding();
    notices << QPair<QString, QString>{"InputPath", path("notices")}
            << QPair<QString, QString>{"RecNameAtt", "@Prefix_@OrigFileName_@JulianDay.@Suffix"};
    configure(folders, "QLVNOTIFMSG", notices);
    mLocalFiles::saveMaskedXml(folders, mLocalFiles::FoldersFile(), "test");

    const QByteArray claims =
        "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*611231789      *081203*1200*U*"
        "00401*000000201*0*P*:~\r\nGS*HC*SUBMITTER*611231789*20081203*1200*1*X*004010X097A1~\r\n"
        "ST*837*0001~\r\nNM1*85*2*SMILE DENTAL*****XX*1234567893~\r\nREF*EI*123456789~\r\n"
        "NM1*PR*2*DELTA DENTAL*****PI*DDPA1~\r\nCLM*C201-1*125.00~\r\nSE*6*0001~\r\n"
        "GE*1*1~\r\nIEA*1*000000201~\r\n";
    {
        QFile f(path("x12/out/claims.x12"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(claims);
    }

    auto transfer = CreateObject<CFileTransfer>("Trelkon.CFileTransfer");
    Reports events;
    transfer->setListener(&events);
    int sent = 0, received = 0;
    ASSERT_TRUE(transfer->SendReceive(sent, received));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(filesIn("x12/history"), QStringList{"claims.x12"});

    // The acknowledgement, named by the X12 type's template.
    const QStringList acks = filesIn("x12/in");
    ASSERT_EQ(acks.size(), 1) << acks.join(",").toStdString();
    EXPECT_TRUE(QRegularExpression("^TA1_\\d{9}_\\d{14}\\.x12$").match(acks[0]).hasMatch())
        << acks[0].toStdString();
    const QByteArray ack = read("x12/in/" + acks[0]);
    EXPECT_TRUE(ack.startsWith("ISA*")) << ack.toStdString();
    EXPECT_TRUE(ack.contains("TA1*000000201*")) << ack.toStdString();

    // The notification, named by the notification type's template from the values the
    // clearinghouse sent, written and indexed by the report store.
    const QString day = QString("%1").arg(QDate::currentDate().dayOfYear(), 3, 10, QChar('0'));
    const QString notice = "RES_claims.x12_" + day + ".NTF";
    EXPECT_EQ(filesIn("notices"), QStringList{notice});
    EXPECT_TRUE(read("notices/" + notice).startsWith("FileName\tFileDate\t"));
    EXPECT_EQ(events.reports, QStringList{"claims.x12 " + notice});
    EXPECT_TRUE(read("lib/ErrorReport/NotifFiles.xml").contains("RefFileName=\"claims.x12\""));
    EXPECT_EQ(events.saved,
              (QStringList{"X12 Documents: " + acks[0], "Notification Message: " + notice}))
        << events.saved.join(",").toStdString();

    // Both forwarded to the office's FTP server as they were saved.
    EXPECT_EQ(filesIn("ftp/inbound"), (QStringList{notice, acks[0]}));
    EXPECT_EQ(read("ftp/inbound/" + acks[0]), ack);
    EXPECT_EQ(read("ftp/inbound/" + notice), read("notices/" + notice));

    // Everything was acknowledged: the next round finds nothing.
    EXPECT_EQ(read("lib/PendMrkDown.qlv"), "<MsgIDs/>");
    ASSERT_TRUE(transfer->ReceiveFiles(received).has_value());
    EXPECT_EQ(received, 0);
}
