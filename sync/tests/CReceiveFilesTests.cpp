#include "sync/CReceiveFiles.h"
#include "sync/tests/ReceiveFixture.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/testsupport/FileSystem.h"

#include <QDir>
#include <QFile>

namespace {

struct Events : CReceiveFilesEvents
{
    QStringList log;
    QString cancelOn;

    void OnStartReceiving(bool& Cancel) override { note("start", Cancel); }
    void OnDownloadData(int n, bool more, bool& Cancel) override
    {
        note(QString("data %1 %2").arg(n).arg(more), Cancel);
    }
    void OnTransAcknowledgement(const QString& c, const QString& r, int e, bool& Cancel) override
    {
        note(QString("ta1 %1 %2 %3").arg(c, r).arg(e), Cancel);
    }
    void OnFxAcknowledgement(const QString& c, bool& Cancel) override { note("997 " + c, Cancel); }
    void OnNotification(const QString& r, const QString& n, int e, bool& Cancel) override
    {
        note(QString("note %1 %2 %3").arg(r, n).arg(e), Cancel);
    }
    void OnFileReceived(const QString& c, const QString& t, bool& Cancel) override
    {
        note(QString("file %1 %2").arg(c, t), Cancel);
    }
    void OnMarkDownloaded(bool& Cancel) override { note("marked", Cancel); }
    void OnEndReceiving() override { log << "end"; }
    void OnMessageSetAside(const QString& id, const QString& reason, const QString& kept) override
    {
        log << "aside " + id;
        reasons << reason;
        keptAs << kept;
    }
    QStringList reasons;
    QStringList keptAs;

    void note(const QString& what, bool& cancel)
    {
        log << what;
        cancel = !cancelOn.isEmpty() && what.startsWith(cancelOn);
    }
};

QString error(const QString& attrs)
{
    return "<Error " + attrs + "/>";
}

const char* kRequired = "ErrorMessage=\"m\" Name=\"n\" DataElement=\"d\" ErrorData=\"e\" "
                        "ErrorLevel=\"Claim\"";

class ReceiveFiles : public ReceiveTest
{
protected:
    bool receive(Events& events, int& count)
    {
        CReceiveFiles receiver;
        receiver.setListener(&events);
        return receiver.ReceiveFiles(count);
    }
};

} // namespace

TEST_F(ReceiveFiles, CreatedByClassName)
{
    EXPECT_TRUE(CreateObject<CReceiveFiles>("Nuvrel.CReceiveFiles"));
}

TEST_F(ReceiveFiles, InterchangesRaiseTheirEventsAndAreKept)
{
    queue(ta1("000000555", "000000123", 2));
    queue(interchange("000000556", "997"));
    queue(interchange("000000557", "835"));
    Events events;
    int count = 0;
    EXPECT_TRUE(receive(events, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(events.log,
              QStringList({"start", "data 3 0", "note 000000123  1", "note 000000123  1",
                           "ta1 000000555 000000123 2", "997 000000556", "file 000000557 835",
                           "marked", "start", "data 0 0", "end"}));
    for (const char* name : {"TA1_000000555.TXT", "997_000000556.TXT", "835_000000557.TXT"})
        EXPECT_TRUE(QFile::exists(recFolder() + "/" + name)) << name;
    QFile ta(recFolder() + "/TA1_000000555.TXT");
    ASSERT_TRUE(ta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ta.readAll().startsWith("ISA*00*"));
}

TEST_F(ReceiveFiles, ReceivedNamesStayInTheirFolder)
{
    EXPECT_EQ(CReceiveFiles::receivedFileName("TA1", "../../etc/x"), "TA1_______etc_x.TXT");
    queue(ta1("../../evil", "000000123"));
    Events events;
    int count = 0;
    EXPECT_TRUE(receive(events, count));
    EXPECT_EQ(QDir(recFolder()).entryList(QDir::Files), QStringList({"TA1_______evil.TXT"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("evil.TXT")));
}

TEST_F(ReceiveFiles, NotificationErrorsBecomeErrorLogRows)
{
    const QString long300(300, QChar('a'));
    const QString errors =
        error(QString("IntCtrlNumber=\"000000123\" DocumentID=\"1\" ReferenceNumber=\"C1\" "
                      "ErrorCode=\"0\" ErrorMessage=\"claim is rejected as a duplicate claim\" "
                      "Name=\"n\" DataElement=\"d\" ErrorData=\"e\" ErrorLevel=\"Claim\"")) +
        // IntCtrlNumber, DocumentID and ErrorCode carry over from the row before.
        error(QString("ReferenceNumber=\"C2\" ErrorMessage=\"%1\" Name=\"O'Hara\" "
                      "DataElement=\"d\" ErrorData=\"e\" ErrorLevel=\"Claim\"")
                  .arg(long300)) +
        error(QString("ReferenceNumber=\"C3\" ErrorCode=\"1\" ") + kRequired);
    queue(notification(errors));
    Events events;
    int count = 0;
    EXPECT_TRUE(receive(events, count));
    EXPECT_TRUE(events.log.contains("file 800000001 QLV"));
    EXPECT_TRUE(events.log.contains("note 000000123 C1 2"));
    EXPECT_TRUE(events.log.contains("note 000000123 C2 1"));
    EXPECT_TRUE(events.log.contains("note 000000123 C3 0"));

    const auto rows = connection().query(
        "SELECT ReferenceNumber, IntCtrlNumber, ErrorCode, Message, Name FROM ErrorLog "
        "ORDER BY ErrorID");
    ASSERT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(rows.textAt(1, "IntCtrlNumber"), "000000123");
    EXPECT_EQ(rows.at(0, "ErrorCode").toInt(), 2);
    EXPECT_EQ(rows.at(1, "ErrorCode").toInt(), 1);
    EXPECT_EQ(rows.at(2, "ErrorCode").toInt(), 0);
    EXPECT_EQ(rows.textAt(1, "Message").size(), 255);
    EXPECT_EQ(rows.textAt(1, "Name"), "O'Hara");
}

TEST_F(ReceiveFiles, NotificationDeliveredAgainAddsNoRows)
{
    // Two identical rows inside one message are both kept; the same message again adds none.
    const QString errors =
        error(QString("IntCtrlNumber=\"000000123\" ReferenceNumber=\"C1\" ") + kRequired) +
        error(QString("ReferenceNumber=\"C1\" ") + kRequired);
    for (int delivery = 0; delivery < 2; ++delivery) {
        queue(notification(errors));
        Events events;
        int count = 0;
        EXPECT_TRUE(receive(events, count));
        EXPECT_TRUE(events.log.contains("note 000000123 C1 0")) << delivery;
    }
    EXPECT_EQ(connection().scalar("SELECT COUNT(*) FROM ErrorLog").toInt(), 2);
}

TEST_F(ReceiveFiles, MessagesThatCannotBeHandledAreSetAsideAndTheRestGoesOn)
{
    const QString deep = "<Envelope><Header DocID=\"0\"/><Report>" +
                         QString("<a>").repeated(40000) + QString("</a>").repeated(40000) +
                         "</Report></Envelope>";
    queue(notification(error("ReferenceNumber=\"C1\" Name=\"n\""))); // no ErrorMessage
    queue("<Envelope><Header DocID=\"0\" ControlNumber=\"1\"/><Body/></Envelope>"); // no ISA
    queue(deep);
    queue(ta1("000000555", "000000123"));
    Events events;
    int count = 0;
    EXPECT_TRUE(receive(events, count));

    EXPECT_TRUE(events.log.contains("ta1 000000555 000000123 0"))
        << events.log.join("|").toStdString();
    EXPECT_EQ(events.log.filter("aside ").size(), 3) << events.log.join("|").toStdString();
    ASSERT_EQ(events.reasons.size(), 3);
    EXPECT_TRUE(events.reasons[0].startsWith("The error row has no ErrorMessage"))
        << events.reasons[0].toStdString();
    EXPECT_TRUE(events.reasons[1].contains("no interchange header"))
        << events.reasons[1].toStdString();
    EXPECT_TRUE(events.reasons[2].startsWith("Invalid Envelope Info"))
        << events.reasons[2].toStdString();
    EXPECT_EQ(events.log.last(), "end");
    EXPECT_EQ(waiting(), 0) << "every message was acknowledged";
    EXPECT_EQ(connection().scalar("SELECT COUNT(*) FROM ErrorLog").toInt(), 0);

    // Each one kept for whoever looks into it, as the rest of the received files are.
    for (const QString& kept : events.keptAs) {
        EXPECT_TRUE(kept.startsWith(recFolder() + "/SetAside/Msg_")) << kept.toStdString();
        EXPECT_EQ(testsupport::fileMode(kept), 0600);
    }
    EXPECT_EQ(testsupport::fileMode(recFolder()), 0700);
    EXPECT_EQ(testsupport::fileMode(recFolder() + "/SetAside"), 0700);
    EXPECT_EQ(testsupport::fileMode(recFolder() + "/TA1_000000555.TXT"), 0600);

    // The next run finds nothing more.
    Events again;
    EXPECT_TRUE(receive(again, count));
    EXPECT_EQ(again.log, QStringList({"start", "data 0 0", "end"}));
}

TEST_F(ReceiveFiles, FileReportGoesToTheNewestBatchWithItsNumber)
{
    auto& c = connection();
    c.execute("INSERT INTO ClaimBatches (BatchNumber, InterchangeControlNumber) VALUES "
              "('B1', '000000123'), ('B2', '000000123'), ('B3', '')");
    queue(notification(QString(), "000000123"));
    queue(notification(QString(), "000000999"));
    Events events;
    int count = 0;
    EXPECT_TRUE(receive(events, count));
    const auto rows =
        connection().query("SELECT BatchNumber, FileReportXML FROM ClaimBatches ORDER BY BatchID");
    EXPECT_TRUE(rows.at(0, "FileReportXML").isNull());
    EXPECT_TRUE(rows.textAt(1, "FileReportXML").startsWith("<FileReport><FileInfo"));
    EXPECT_TRUE(rows.at(2, "FileReportXML").isNull());
}

TEST_F(ReceiveFiles, CancelStopsAtOnce)
{
    struct Case
    {
        const char* on;
        int requests;
    } cases[] = {{"start", 0}, {"ta1", 1}, {"marked", 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(chsim->reset());
        queue(ta1("000000555", "000000123"));
        Events events;
        events.cancelOn = c.on;
        int count = 0;
        EXPECT_FALSE(receive(events, count)) << c.on;
        EXPECT_FALSE(events.log.contains("end")) << c.on;
        EXPECT_EQ(listRequests().size(), c.requests) << c.on;
        ASSERT_TRUE(chsim->controlPost("messages", "clear=1"));
    }
}

TEST_F(ReceiveFiles, RefusedAccountKeepsItsNumberAndNamesTheOperation)
{
    ASSERT_TRUE(chsim->setFault("/qlvhipaaeng/QlvDirList.asp", "401", 0, 1));
    Events events;
    int count = 0;
    try {
        receive(events, count);
        ADD_FAILURE() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + 101);
        EXPECT_EQ(e.source(), "CReceiveFiles->ReceiveFiles");
        EXPECT_EQ(e.description(), "Error receiving files from Server!");
    }
}
