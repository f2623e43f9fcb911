// File sending through CFileTransfer against the loopback clearinghouse.
#include "connector/tests/ConnectorFixture.h"

#include "clearinghouse/CWebTransport.h"
#include "connector/CFileTransfer.h"
#include "connector/RequestPoster.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"

#include <QJsonObject>

using connectortest::ConnectorTest;

namespace {

// Records every sending event as one line; may cancel after a chosen one.
class Recorder : public CFileTransferEvents
{
public:
    QStringList log;
    QString cancelAt; // the event line that sets Cancel

    void OnStartTransmission(int FolderCount, bool& Cancel) override
    {
        add(QString("start %1").arg(FolderCount), Cancel);
    }
    void OnFolderBeginScan(const QString& Folder, int FolderNumber, int FileCount,
                           const QString& DocumentName, bool& Cancel) override
    {
        add(QString("begin %1 %2 %3 %4")
                .arg(QDir(Folder).dirName())
                .arg(FolderNumber)
                .arg(FileCount)
                .arg(DocumentName),
            Cancel);
    }
    void OnSendFile(const QString& FileName, int FileNumber, qint64 Size, bool& Cancel) override
    {
        add(QString("send %1 %2 %3").arg(FileName).arg(FileNumber).arg(Size), Cancel);
    }
    void OnFileSent(const QString& FileName, int FileNumber, qint64 Size, bool Status,
                    bool& Cancel) override
    {
        add(QString("sent %1 %2 %3 %4")
                .arg(FileName)
                .arg(FileNumber)
                .arg(Size)
                .arg(Status ? "true" : "false"),
            Cancel);
    }
    void OnFolderEndScan(const QString& Folder, int FolderNumber, int FileCount,
                         const QString& DocumentName, bool& Cancel) override
    {
        add(QString("end %1 %2 %3 %4")
                .arg(QDir(Folder).dirName())
                .arg(FolderNumber)
                .arg(FileCount)
                .arg(DocumentName),
            Cancel);
    }
    void OnEndTransmission(int FolderCount, int Errors) override
    {
        bool ignored = false;
        add(QString("finish %1 %2").arg(FolderCount).arg(Errors), ignored);
    }

private:
    void add(const QString& line, bool& cancel)
    {
        log << line;
        if (line == cancelAt)
            cancel = true;
    }
};

class FileTransfer : public ConnectorTest
{
protected:
    void SetUp() override
    {
        ConnectorTest::SetUp();
        for (const char* sub : {"out", "hist", "cat", "rpt"})
            QDir().mkpath(path(sub));
    }
    // One Document entry; folders relative to the test folder.
    QByteArray entry(int id, const char* code, const char* name, const char* out,
                     const char* history, const char* pattern, const char* delimiter,
                     int isCatalog = 0, const char* extra = "")
    {
        return QString("<Document ID=\"%1\" Code=\"%2\" Name=\"%3\" Standard=\"0\" "
                       "RowDelimiter=\"%4\" IsCatalog=\"%5\" OutputPath=\"%6\" HistoryPath=\"%7\" "
                       "LocalFileExt=\"%8\" %9/>")
            .arg(id)
            .arg(code, name, delimiter)
            .arg(isCatalog)
            .arg(*out ? path(out) : QString(), *history ? path(history) : QString(), pattern, extra)
            .toUtf8();
    }
    void folders(const QList<QByteArray>& entries)
    {
        QByteArray xml = "<Folders>";
        for (const auto& e : entries)
            xml += e;
        writeFolders(xml + "</Folders>");
    }
    void put(const QString& name, const QByteArray& content) { writeBytes(path(name), content); }
    QStringList filesIn(const char* folder)
    {
        return QDir(path(folder)).entryList(QDir::Files, QDir::Name);
    }

    Recorder events;
};

} // namespace

TEST_F(FileTransfer, EventOrderWithACatalogEntryFirst)
{
    folders({entry(20, "CAT", "Fee Catalog", "cat", "", "*.*", "2", 1),
             entry(12, "RPT", "Practice Report", "out", "hist", "*.rpt", "2")});
    put("cat/fees.txt", "catalog\r\n");
    put("out/a.rpt", "A1\r\nA2\r\n");
    put("out/b.RPT", "B1\r\n");
    put("out/notes.txt", "left alone\r\n");

    auto transfer = CreateObject<CFileTransfer>("Trelkon.CFileTransfer");
    transfer->setListener(&events);
    int count = 99;
    const auto sent = transfer->SendFiles(count);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(events.log, (QStringList{"start 2", "begin out 2 3 Practice Report", "send a.rpt 1 8",
                                       "sent a.rpt 1 8 true", "send b.RPT 2 4",
                                       "sent b.RPT 2 4 true", "finish 2 0"}));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(sent->size(), 2);
    EXPECT_EQ((*sent)[0].FileName(), "a.rpt");
    EXPECT_EQ((*sent)[0].Path(), path("out") + "/");
    EXPECT_TRUE((*sent)[0].SentStatus());
    EXPECT_TRUE((*sent)[1].SentStatus());
    EXPECT_EQ(filesIn("out"), QStringList{"notes.txt"});
    EXPECT_EQ(filesIn("hist"), (QStringList{"a.rpt", "b.RPT"}));
    EXPECT_EQ(filesIn("cat"), QStringList{"fees.txt"});

    const QJsonArray got = parts();
    ASSERT_EQ(got.size(), 2);
    const QJsonObject first = got[0].toObject();
    EXPECT_EQ(first["docId"].toString(), "12");
    EXPECT_EQ(first["userName"].toString(), connectortest::kUser);
    EXPECT_EQ(first["fileName"].toString(), "a.rpt");
    EXPECT_EQ(first["rows"].toArray(), (QJsonArray{"A1", "A2"}));
    EXPECT_EQ(first["rowDelimiter"].toString(), "2");
    EXPECT_EQ(first["controlNumber"].toString().size(), 15);
    EXPECT_TRUE(first["controlNumber"].toString().endsWith("1"));
    EXPECT_TRUE(got[1].toObject()["controlNumber"].toString().endsWith("2"));
    EXPECT_EQ(first["values"].toObject()["ClientUpdVersion"].toString(), "1");
    EXPECT_EQ(got[1].toObject()["values"].toObject()["ClientUpdVersion"].toString(), "0");
    const QJsonObject request = sim->requests().last().toObject();
    EXPECT_EQ(request["path"].toString(), "/qlvhipaaeng/QlvMainRec.asp");
    EXPECT_EQ(request["mode"].toInt(), 0);

    // Every file of a folder matched: the folder's end follows.
    events.log.clear();
    put("out/c.rpt", "C\r\n");
    QFile::remove(path("out/notes.txt"));
    ASSERT_TRUE(transfer->SendFiles(count).has_value());
    EXPECT_EQ(events.log,
              (QStringList{"start 2", "begin out 2 1 Practice Report", "send c.rpt 1 3",
                           "sent c.rpt 1 3 true", "end out 2 1 Practice Report", "finish 2 0"}));
}

TEST_F(FileTransfer, CancelInOnFileSentKeepsWhatWasSentOutOfTheNextRun)
{
    folders({entry(12, "RPT", "Practice Report", "out", "hist", "*.*", "2")});
    put("out/a.txt", "A\r\n");
    put("out/b.txt", "B\r\n");
    CFileTransfer transfer;
    transfer.setListener(&events);
    events.cancelAt = "sent a.txt 1 3 true";
    int count = 5;
    EXPECT_FALSE(transfer.SendFiles(count).has_value());
    EXPECT_EQ(count, 6); // the value passed in and the one file sent
    EXPECT_EQ(events.log.last(), "sent a.txt 1 3 true");
    // The posted file went to its history folder before the cancel took effect.
    EXPECT_EQ(filesIn("hist"), QStringList{"a.txt"});
    EXPECT_EQ(filesIn("out"), QStringList{"b.txt"});

    events.cancelAt.clear();
    ASSERT_TRUE(transfer.SendFiles(count).has_value());
    EXPECT_EQ(count, 1);
    const QJsonArray got = parts();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].toObject()["fileName"].toString(), "a.txt");
    EXPECT_EQ(got[1].toObject()["fileName"].toString(), "b.txt");

    // A cancel before the post leaves the file where it is.
    put("out/c.txt", "C\r\n");
    events.cancelAt = "send c.txt 1 3";
    EXPECT_FALSE(transfer.SendFiles(count).has_value());
    EXPECT_EQ(count, 1);
    EXPECT_EQ(filesIn("out"), QStringList{"c.txt"});
    EXPECT_EQ(parts().size(), 2);
}

TEST_F(FileTransfer, RefusedPostStopsTheRun)
{
    folders({entry(12, "RPT", "Practice Report", "out", "hist", "*.*", "2")});
    put("out/a.txt", "A\r\n");
    put("out/b.txt", "B\r\n");
    ASSERT_TRUE(sim->controlPost("mainrec", "refuse=1&refuseText=Not%20today"));
    CFileTransfer transfer;
    transfer.setListener(&events);
    int count = 0;
    try {
        transfer.SendFiles(count);
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + 101);
        EXPECT_EQ(e.source(), "CFileTransfer->SendFile->SendFiles");
        EXPECT_TRUE(e.description().startsWith("Not today\r\nPlease visit"))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().endsWith(", 16, " + mLocalFiles::LibraryFolder()));
    }
    EXPECT_EQ(events.log, (QStringList{"start 1", "begin out 1 2 Practice Report", "send a.txt 1 3",
                                       "sent a.txt 1 3 false"}));
    EXPECT_EQ(filesIn("out"), (QStringList{"a.txt", "b.txt"}));
    EXPECT_TRUE(filesIn("hist").isEmpty());
    EXPECT_EQ(count, 0);

    // A part of a file refused after others were taken: the file is not sent.
    QByteArray big;
    for (int i = 0; i < 300; ++i)
        big += QByteArray(1000, 'r') + "\r\n";
    put("out/a.txt", big);
    QFile::remove(path("out/b.txt"));
    ASSERT_TRUE(sim->controlPost("mainrec", "reset=1"));
    ASSERT_TRUE(sim->controlPost("mainrec", "acceptFirst=1&refuse=1"));
    events.log.clear();
    EXPECT_THROW(transfer.SendFiles(count), MvError);
    EXPECT_EQ(events.log.last(), "sent a.txt 1 300600 false");
    EXPECT_EQ(parts().size(), 1); // the first part was taken
    EXPECT_EQ(filesIn("out"), QStringList{"a.txt"});
}

TEST_F(FileTransfer, CompactJoinsTheFolderIntoOneFile)
{
    folders({entry(12, "RPT", "Practice Report", "out", "hist", "*.*", "2", 0, "Compact=\"1\"")});
    put("out/A.x12", "A1\r\nA2\r\n");
    put("out/B.x12", "B1\r\n");
    CFileTransfer transfer;
    transfer.setListener(&events);
    int count = 0;
    const auto sent = transfer.SendFiles(count);
    ASSERT_TRUE(sent.has_value());
    ASSERT_EQ(sent->size(), 1);
    EXPECT_EQ((*sent)[0].FileName(), "A.x12");
    EXPECT_EQ(events.log, (QStringList{"start 1", "begin out 1 2 Practice Report",
                                       "send A.x12 1 12", "sent A.x12 1 12 true", "finish 1 0"}));
    EXPECT_TRUE(filesIn("out").isEmpty());
    EXPECT_EQ(filesIn("hist"), (QStringList{"A.x12", "B.x12"}));
    EXPECT_EQ(readBytes(path("hist/A.x12")), "A1\r\nA2\r\nB1\r\n");
    const QJsonArray got = parts();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].toObject()["rows"].toArray(), (QJsonArray{"A1", "A2", "B1"}));
}

TEST_F(FileTransfer, SendFileAlone)
{
    folders({entry(0, "X12", "X12 Documents", "", "", "*.*", "~"),
             entry(7, "QLVNOTIFMSG", "Notification Message", "", "", "*.*", "2"),
             entry(12, "RPT", "Practice Report", "", "", "*.*", "2")});
    const QByteArray isa =
        "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*611231789      "
        "*081203*1200*U*00401*000000123*0*P*:~\r\nGS*HC*X~\r\nIEA*1*000000123~\r\n";
    put("claims.x12", isa);
    CFileTransfer transfer;
    EXPECT_TRUE(transfer.SendFile(path("claims.x12")));
    EXPECT_TRUE(QFile::exists(path("claims.x12"))); // the file stays
    QJsonArray got = parts();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].toObject()["controlNumber"].toString().endsWith("0"));
    EXPECT_EQ(got[0].toObject()["docId"].toString(), "0");
    EXPECT_EQ(got[0].toObject()["rows"].toArray().size(), 3);
    EXPECT_EQ(got[0].toObject()["rows"].toArray()[2].toString(), "IEA*1*000000123");

    struct Case
    {
        const char* file;
        QByteArray content;
        int docId;
        int number;
        const char* step;
    } cases[] = {
        {"n.txt", "N\r\n", 7, kObjectErrorBase + 100, ", 11, "},
        {"u.txt", "U\r\n", 44, kObjectErrorBase + 106, ", 10, "},
        {"e.txt", "no delimiter", 12, kObjectErrorBase + 105, ", 13, "},
        {"z.txt", "", 12, kObjectErrorBase + 105, ", 13, "},
        {"i.txt", "not an interchange\r\n", 0, kObjectErrorBase + 103, ", 20, 13, "},
    };
    for (const auto& c : cases) {
        put(c.file, c.content);
        try {
            transfer.SendFile(path(c.file), "2", c.docId);
            ADD_FAILURE() << c.file;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), c.number) << c.file;
            EXPECT_TRUE(e.source().endsWith("->SendFile")) << e.source().toStdString();
            EXPECT_TRUE(e.description().contains(c.step)) << e.description().toStdString();
        }
    }
    EXPECT_EQ(parts().size(), 1);
}

TEST_F(FileTransfer, EscapesOnTheWire)
{
    folders({entry(12, "RPT", "Practice Report", "out", "", "*.*", "2")});
    put("out/r.txt", "Pe\xF1"
                     "a & Co <1>\r\nline two\r\n");
    CFileTransfer transfer;
    int count = 0;
    ASSERT_TRUE(transfer.SendFiles(count).has_value());
    EXPECT_TRUE(filesIn("out").isEmpty()); // no history folder: deleted once sent
    const QString body = sim->requests().last().toObject()["body"].toString();
    EXPECT_TRUE(body.contains("Pe|na |Y Co |L1|G")) << body.toStdString();
    EXPECT_FALSE(body.contains("&"));
    const QJsonArray got = parts();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].toObject()["rows"].toArray()[0].toString(),
              QString::fromUtf8("Peña & Co <1>"));
}

TEST_F(FileTransfer, FormattedBodyGoesInChunks)
{
    folders({entry(15, "ATTACHMENT", "Claim Attachment", "out", "hist", "*.*", "2", 0,
                   "BodyFormat=\"1\"")});
    QByteArray content;
    while (content.size() < 45000)
        content += "line-" + QByteArray::number(content.size()) + "\r\n";
    put("out/scan.txt", content);
    CFileTransfer transfer;
    int count = 0;
    ASSERT_TRUE(transfer.SendFiles(count).has_value());
    const QJsonArray uploads = controlList("formattedbodies");
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject upload = uploads[0].toObject();
    EXPECT_EQ(upload["chunks"].toInt(), 3);
    EXPECT_TRUE(upload["committed"].toBool());
    EXPECT_EQ(upload["bodyFormat"].toString(), "1");
    EXPECT_EQ(upload["body"].toString(), QString::fromLatin1(content));
    const QJsonArray got = parts();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].toObject()["rows"].toArray(),
              QJsonArray{"\\FB\\" + upload["uuid"].toString()});
    EXPECT_EQ(got[0].toObject()["fileSize"].toString(), QString::number(content.size()));
    EXPECT_EQ(filesIn("hist"), QStringList{"scan.txt"});

    // A refused chunk: the file stays and nothing reaches the main page.
    put("out/scan2.txt", content);
    ASSERT_TRUE(sim->controlPost("formattedbodies", "refuse=1"));
    try {
        transfer.SendFiles(count);
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + 101);
        EXPECT_EQ(e.source(), "CFileTransfer->LoadText->LoadText->SendFile->SendFiles");
        EXPECT_TRUE(e.description().startsWith("Error Connecting to Server!, 0, 26, 13, "))
            << e.description().toStdString();
    }
    EXPECT_EQ(filesIn("out"), QStringList{"scan2.txt"});
    EXPECT_EQ(parts().size(), 1);
}

TEST_F(FileTransfer, DocumentSettingsThatCannotBeRead)
{
    CFileTransfer transfer;
    int count = 0;
    try {
        transfer.SendFiles(count);
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.source(), "CFileTransfer->SendFiles");
    }
    writeFolders("<Folders><Document");
    try {
        transfer.SendFiles(count);
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + 102);
        EXPECT_EQ(e.description(), "Interchange Documents Settings not Found!");
    }
    // An entry without its folder attributes fails the run that reads it.
    writeFolders("<Folders><Document ID=\"1\" Code=\"A\" Name=\"A\"/></Folders>");
    EXPECT_THROW(transfer.SendFiles(count), MvError);
}

TEST_F(ConnectorTest, PostRequestReadsTheReplysCode)
{
    // The document-list page serves any reply a test gives it.
    const QString page = "/qlvhipaaeng/QlvGetIntDocs.asp";
    const QString request = "<Rq UN=\"DENTAL1\"/>";
    struct Case
    {
        const char* reply; // empty: the transport fails
        bool accepted;
        const char* error; // the start of the error text
    } cases[] = {
        {"<Reply/>", true, ""},                       // no EC: accepted
        {"<Reply EC=\"0\" ED=\"Noted\"/>", true, ""}, // EC 0 with a text: accepted
        {"<Reply EC=\"5\" ED=\"Locked\"/>", false,
         "Locked\r\nPlease visit our Online Support Center at "},
        {"not xml", false, "Invalid Server Response\r\nPlease visit our Online Support Center at "},
        {"", false, "Error Connecting to Server. Error: ErrNo: 500"},
    };
    CSettings settings;
    CWebTransport transport;
    RequestPoster poster(settings, transport);
    for (const auto& c : cases) {
        if (*c.reply) {
            ASSERT_TRUE(sim->controlPost("intdocs", {}, c.reply));
        } else {
            ASSERT_TRUE(sim->setFault(page, "500", 0, 1));
        }
        QString error = "stale";
        EXPECT_EQ(poster.PostRequest(page, request, error), c.accepted) << c.reply;
        EXPECT_TRUE(c.accepted || error.startsWith(c.error)) << error.toStdString();
        EXPECT_EQ(error.isEmpty(), c.accepted);
        EXPECT_FALSE(error.contains(connectortest::kPassword));
    }
    EXPECT_EQ(sim->requests().last().toObject()["mode"].toInt(), 0);
    ASSERT_TRUE(sim->controlPost("intdocs", {}, "<Reply EC=\"x\"/>"));
    QString error;
    EXPECT_THROW(poster.PostRequest(page, request, error), MvError);
}
