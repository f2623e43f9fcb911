// Send/receive against the loopback clearinghouse: queue, post, acknowledgements and
// notifications, and the statuses they leave.
#include "claimfile/CUtils.h"
#include "claimfile/ProgressWindow.h"
#include "claimfile/tests/ClaimFixture.h"

#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/net/Connectivity.h"
#include "services/AccountPassword.h"
#include "sync/CReceiveFiles.h"
#include "tools/chsim/ChsimProcess.h"
#include "ui/wexlan/IconQualifier.h"
#include "ui/wexlan/MsgBoxServer.h"
#include "ui/wexlan/frmMsgBox.h"

#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

chsimtest::ChsimProcess* simulator = nullptr;
QTemporaryDir* simulatorDir = nullptr;

struct StopSimulator : ::testing::Environment
{
    void TearDown() override
    {
        delete simulator;
        simulator = nullptr;
        delete simulatorDir;
        simulatorDir = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const stopSimulator =
    ::testing::AddGlobalTestEnvironment(new StopSimulator);

const char* kDocumentPage = "/QlvHIPAAEng/QlvDocFormSubmit.asp";

class SendReceive : public ClaimFixture
{
protected:
    static void SetUpTestSuite()
    {
        if (simulator)
            return;
        simulatorDir = new QTemporaryDir;
        const QString accounts = simulatorDir->filePath("accounts.json");
        chsimtest::ChsimProcess::writeAccounts(accounts, {{"jdoe", "Floss'Daily1"}});
        chsimtest::ChsimOptions options;
        options.accountsFile = accounts;
        simulator = new chsimtest::ChsimProcess(options);
    }

    void SetUp() override
    {
        ClaimFixture::SetUp();
        ASSERT_TRUE(simulator && simulator->isRunning());
        ASSERT_TRUE(simulator->reset());
        ASSERT_TRUE(simulator->controlPost("documents", "reset=1"));
        ASSERT_TRUE(simulator->controlPost("messages", "pageSize=0&alwaysMore=0&clear=1"));
        services::setAccountKeyFolder(database_->folder() + "/keys");
        CReceiveFiles::setRecFilesFolder(database_->folder() + "/RecFiles/");
        net::setConnectedStateProbe([] { return true; });
        auto settings = CreateObject<CSettings>("Trelkon.CSettings");
        settings->setServerName(simulator->serverName());
        settings->setSSL(false);
        settings->setUserName("jdoe");
        settings->setPassword("Floss'Daily1");
        setSetting(kFirstPollWaitKey, "0");
        setSetting(kNextPollWaitKey, "0");
        setSetting(kStatusUpdateWaitKey, "0");
        // Every status a claim takes, in order.
        exec("CREATE TABLE StatusTrail (ClaimID INTEGER, Status TEXT)");
        exec("CREATE TRIGGER ClaimStatusTrail AFTER UPDATE OF Status ON Claims "
             "BEGIN INSERT INTO StatusTrail VALUES (new.ClaimID, new.Status); END");
    }

    void TearDown() override
    {
        CUtils::setSynchronizer({});
        net::setConnectedStateProbe({});
        CReceiveFiles::setRecFilesFolder(QString());
        services::resetAccountKeyFolder();
        ClaimFixture::TearDown();
    }

    // A batch with one saved claim per claim number; returns the batch id.
    int batch(const QString& number, const QStringList& claims)
    {
        if (claimCounter_ > 0 || batchID_ != 1)
            batchID_ = int(insert("ClaimBatches", {{"BatchNumber", number}, {"Status", "S"}}));
        else
            exec("UPDATE ClaimBatches SET BatchNumber = ? WHERE BatchID = ?", {number, batchID_});
        for (const auto& c : claims)
            addLine(addClaim({{"ClaimNumber", c}, {"BatchNumber", number}}), 1);
        return batchID_;
    }

    bool run(const QList<QPair<int, QString>>& batches, bool sync = false)
    {
        CUtils utils;
        utils.setAppName("Molvara");
        utils.setAppVersion("1.0.0");
        for (const auto& b : batches)
            utils.GenerateXMLX12(b.first, b.second, int(batches.size()));
        return utils.SendAndReceive(sync);
    }

    QString status(const QString& claimNumber)
    {
        return scalar("SELECT Status FROM Claims WHERE ClaimNumber = ?", {claimNumber}).toString();
    }
    QString batchStatus(int id)
    {
        return scalar("SELECT Status FROM ClaimBatches WHERE BatchID = ?", {id}).toString();
    }
    QString trail(const QString& claimNumber)
    {
        QString out = "S";
        const auto rows = db_->query("SELECT t.Status FROM StatusTrail t JOIN Claims c ON "
                                     "c.ClaimID = t.ClaimID WHERE c.ClaimNumber = ? ORDER BY "
                                     "t.rowid",
                                     {claimNumber});
        for (int i = 0; i < rows.recordCount(); ++i)
            out += rows.textAt(i, "Status");
        return out;
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }
    int requestsTo(const QString& path)
    {
        int n = 0;
        for (const auto& r : simulator->requests())
            if (r.toObject().value("path").toString().compare(path, Qt::CaseInsensitive) == 0)
                ++n;
        return n;
    }
    bool windowSaid(const QString& text) const
    {
        for (const auto& l : window_.lines)
            if (l.text == text)
                return true;
        return false;
    }
    bool detailHas(const QString& text) const
    {
        for (const auto& c : window_.calls)
            if (c.startsWith("detail") && c.contains(text))
                return true;
        return false;
    }
};

} // namespace

TEST_F(SendReceive, TwoBatchesFromQueueToNotification)
{
    ASSERT_TRUE(simulator->controlPost("documents", "rejected=CLM2&duplicate=CLM3"));
    const int first = batch("B1", {"CLM1", "CLM2"});
    const int second = batch("B2", {"CLM3"});

    EXPECT_TRUE(run({{first, "B1"}, {second, "B2"}}));

    EXPECT_EQ(requestsTo(kDocumentPage), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Message WHERE StatusID = 2 AND IncMsg = 0 AND Body "
                    "LIKE '<DATA%'"),
              2);
    EXPECT_EQ(trail("CLM1"), "SWVP");
    EXPECT_EQ(trail("CLM2"), "SWVX");
    EXPECT_EQ(trail("CLM3"), "SWVD");
    EXPECT_EQ(batchStatus(first), "X");
    EXPECT_EQ(batchStatus(second), "P");

    // The rejected claim's error and both file reports are kept.
    const auto errors = db_->query("SELECT ReferenceNumber, ErrorCode, Message, IntCtrlNumber "
                                   "FROM ErrorLog ORDER BY ReferenceNumber");
    ASSERT_EQ(errors.recordCount(), 3);
    EXPECT_EQ(errors.at(1, "ErrorCode").toInt(), 1);
    EXPECT_EQ(errors.textAt(1, "Message"), "Subscriber's member number is not valid");
    EXPECT_EQ(errors.at(2, "ErrorCode").toInt(), 2);
    EXPECT_EQ(errors.textAt(0, "IntCtrlNumber"),
              scalar("SELECT InterchangeControlNumber FROM ClaimBatches WHERE BatchID = ?", {first})
                  .toString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ClaimBatches WHERE FileReportXML LIKE '<FileReport>%'"),
              2);

    EXPECT_TRUE(windowSaid("Transmission Completed."));
    EXPECT_TRUE(window_.calls.contains("close"));
}

TEST_F(SendReceive, RejectedInterchangeMarksTheBatchAndItsWaitingClaims)
{
    ASSERT_TRUE(simulator->controlPost("documents", "rejectInterchange=1"));
    const int b = batch("B1", {"CLM1"});
    addLine(addClaim({{"ClaimNumber", "CLM9"}, {"Status", "K"}}), 1); // a paper claim stays
    EXPECT_TRUE(run({{b, "B1"}}));
    EXPECT_EQ(trail("CLM1"), "SWX");
    EXPECT_EQ(status("CLM9"), "K");
    EXPECT_EQ(batchStatus(b), "X");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ErrorLog"), 1);
}

TEST_F(SendReceive, InterchangeThatBreaksTheGuideIsRejectedWithItsRule)
{
    const int b = batch("B1", {"CLM1"});
    CUtils utils;
    utils.setAppName("Molvara");
    utils.setAppVersion("1.0.0");
    utils.GenerateXMLX12(b, "B1", 1);
    // A document as the program once wrote it: an unknown relationship for a dependant.
    exec("UPDATE Outbox SET Body = REPLACE(Body, 'SBR02=\"18\"', 'SBR02=\"21\"')");
    EXPECT_TRUE(utils.SendAndReceive(false));
    EXPECT_EQ(trail("CLM1"), "SWX");
    EXPECT_EQ(batchStatus(b), "X");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ErrorLog WHERE Message LIKE 'Invalid interchange "
                    "content: segment %SBR02 of the subscriber is 18 or empty%'"),
              1);
}

TEST_F(SendReceive, NotificationBeforeItsAcknowledgementNeverGoesBack)
{
    ASSERT_TRUE(simulator->controlPost("documents", "notifyFirst=1"));
    const int b = batch("B1", {"CLM1", "CLM2"});
    EXPECT_TRUE(run({{b, "B1"}}));
    EXPECT_EQ(trail("CLM1"), "SWP");
    EXPECT_EQ(trail("CLM2"), "SWP");
    EXPECT_EQ(batchStatus(b), "P");
}

TEST_F(SendReceive, LateNotificationIsTakenByTheNextRun)
{
    ASSERT_TRUE(simulator->controlPost("documents", "notifyDelayMs=600000"));
    const int b = batch("B1", {"CLM1"});
    EXPECT_TRUE(run({{b, "B1"}}));
    EXPECT_EQ(status("CLM1"), "V");
    EXPECT_EQ(batchStatus(b), "V");

    ASSERT_TRUE(simulator->controlPost("messages", "release=1"));
    EXPECT_TRUE(run({}));
    EXPECT_EQ(trail("CLM1"), "SWVP");
    EXPECT_EQ(batchStatus(b), "P");
    EXPECT_EQ(requestsTo(kDocumentPage), 1);
}

TEST_F(SendReceive, MissingAcknowledgementsEndAfterFourExtraPolls)
{
    ASSERT_TRUE(simulator->controlPost("documents", "ack=0&notification=0"));
    const int b = batch("B1", {"CLM1"});
    CUtils utils;
    utils.GenerateXMLX12(b, "B1", 1);
    EXPECT_TRUE(utils.SendAndReceive(false));
    EXPECT_EQ(utils.docsPosted(), 1);
    EXPECT_EQ(utils.acksReceived(), 0);
    EXPECT_EQ(requestsTo("/qlvhipaaeng/QlvDirList.asp"), 5);
    EXPECT_EQ(batchStatus(b), "W");
}

TEST_F(SendReceive, RefusedDocumentStaysQueuedAndTheOtherIsAnswered)
{
    ASSERT_TRUE(simulator->controlPost("documents", "refuse=1&refuseText=Payer%20not%20enrolled"));
    const int first = batch("B1", {"CLM1"});
    const int second = batch("B2", {"CLM2"});

    EXPECT_FALSE(run({{first, "B1"}, {second, "B2"}}));

    EXPECT_EQ(batchStatus(first), "W");
    EXPECT_EQ(status("CLM1"), "W");
    const auto queued = db_->query("SELECT DocNo, Errors FROM Outbox");
    ASSERT_EQ(queued.recordCount(), 1);
    EXPECT_EQ(queued.textAt(0, "DocNo"), "B1");
    EXPECT_EQ(queued.at(0, "Errors").toInt(), 1);
    EXPECT_TRUE(windowSaid("Error sending message: 1"));
    EXPECT_TRUE(detailHas("Error sending messages. Document No.: B1\nDescription: Payer not "
                          "enrolled"));
    // Receiving still ran: the accepted batch has its answers.
    EXPECT_EQ(batchStatus(second), "P");
    EXPECT_FALSE(window_.calls.contains("close"));

    // The next run sends it again.
    EXPECT_TRUE(run({}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 0);
    EXPECT_EQ(batchStatus(first), "P");
}

TEST_F(SendReceive, DocumentRefusedTooOftenIsNoLongerSent)
{
    ASSERT_TRUE(simulator->controlPost("documents", "refuse=-1&refuseText=Payer%20not%20enrolled"));
    const int b = batch("B1", {"CLM1"});
    EXPECT_FALSE(run({{b, "B1"}}));
    EXPECT_FALSE(run({}));
    EXPECT_FALSE(run({}));
    EXPECT_EQ(scalar("SELECT Errors FROM Outbox").toInt(), 3);
    EXPECT_EQ(requestsTo(kDocumentPage), 3);

    window_ = RecordedWindow{};
    EXPECT_TRUE(run({}));
    EXPECT_EQ(requestsTo(kDocumentPage), 3);
    EXPECT_EQ(requestsTo("/qlvhipaaeng/QlvDirList.asp"), 4);
    EXPECT_TRUE(windowSaid("Message not sent: Document No. B1"));
    EXPECT_TRUE(detailHas("refused by the clearinghouse 3 times"));
    EXPECT_TRUE(detailHas("Mark as Saved"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 1);
    // The run ends on the warning, and the window waits for the user.
    EXPECT_TRUE(windowSaid("Transmission Completed."));
    ASSERT_FALSE(window_.lines.empty());
    EXPECT_EQ(window_.lines.back().text, "1 queued document was not sent: see View Detail...");
    EXPECT_EQ(window_.lines.back().icon, icqWarn);
    EXPECT_FALSE(window_.calls.contains("close"));
}

TEST_F(SendReceive, TransportFailuresDoNotCountAsRefusals)
{
    const char* kinds[] = {"500", "drop", "badbody"};
    for (const char* kind : kinds) {
        ASSERT_TRUE(simulator->reset());
        exec("DELETE FROM Outbox");
        const QString no = QString("T%1").arg(claimCounter_);
        const int b = batch(no, {QString("TC%1").arg(claimCounter_)});
        ASSERT_TRUE(simulator->setFault(kDocumentPage, kind, 0, 4));
        EXPECT_FALSE(run({{b, no}})) << kind;
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(run({})) << kind;
        EXPECT_EQ(scalar("SELECT Errors FROM Outbox").toInt(), 0) << kind;

        // Four failed posts later the document still goes out.
        EXPECT_TRUE(run({})) << kind;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 0) << kind;
        EXPECT_EQ(batchStatus(b), "P") << kind;
    }
}

TEST_F(SendReceive, PostOfUnknownOutcomeEndsWithTheDocumentOnce)
{
    struct Case
    {
        const char* name;
        const char* fault; // of the first post; empty: the program died before it
    } cases[] = {
        {"the server took it, the reply was lost", "takedrop"},
        {"the connection dropped before the server took it", "drop"},
        {"the program died between the marker and the post", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(simulator->reset());
        ASSERT_TRUE(simulator->controlPost("documents", "reset=1"));
        exec("DELETE FROM Outbox");
        exec("DELETE FROM Message");
        const QString no = QString("U%1").arg(claimCounter_);
        const QString claim = QString("UC%1").arg(claimCounter_);
        const int b = batch(no, {claim});
        if (*c.fault) {
            ASSERT_TRUE(simulator->setFault(kDocumentPage, c.fault, 0, 1));
            EXPECT_FALSE(run({{b, no}})) << c.name;
            EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 1) << c.name;
        } else {
            CUtils utils;
            utils.GenerateXMLX12(b, no, 1);
            exec("INSERT INTO Message (Username, DocNo, DocID, StatusID, IncMsg) SELECT "
                 "Username, DocNo, DocID, 1, MsgID FROM Outbox");
        }

        EXPECT_TRUE(run({})) << c.name;
        QByteArray held;
        ASSERT_TRUE(simulator->controlPost("documents", "held=1", {}, &held));
        EXPECT_EQ(held, "held 1") << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 0) << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Message WHERE StatusID = 2 AND Body LIKE '<DATA%'"),
                  1)
            << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Message WHERE StatusID <> 2"), 0) << c.name;
        EXPECT_EQ(status(claim), "P") << c.name;
        // One notification: the claim's one row in the error log.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ErrorLog WHERE ReferenceNumber = '" + claim + "'"), 1)
            << c.name;
    }
}

TEST_F(SendReceive, DuplicateAnswerWithoutAnEarlierPostIsARefusal)
{
    ASSERT_TRUE(simulator->controlPost("documents", "replyNext=1",
                                       "<Reply EC=\"25\" ED=\"Duplicate interchange\"/>"));
    const int b = batch("B1", {"CLM1"});
    EXPECT_FALSE(run({{b, "B1"}}));
    EXPECT_EQ(scalar("SELECT Errors FROM Outbox").toInt(), 1);
    EXPECT_TRUE(detailHas("Description: Duplicate interchange"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Message"), 0);
}

TEST_F(SendReceive, AcceptedDocumentIsLoggedOnceWhenLoggingFailed)
{
    const int b = batch("B1", {"CLM1"});
    // Logging the acceptance fails once, after the clearinghouse took the document.
    exec("CREATE TRIGGER OutboxLocked BEFORE DELETE ON Outbox BEGIN SELECT RAISE(ABORT, 'disk "
         "full'); END");
    EXPECT_FALSE(run({{b, "B1"}}));
    EXPECT_TRUE(detailHas("Message was sent successfully, but there was an error"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 1);
    exec("DROP TRIGGER OutboxLocked");

    // Posted again with the same interchange, it is answered as a duplicate: its acceptance.
    EXPECT_TRUE(run({}));
    EXPECT_EQ(requestsTo(kDocumentPage), 2);
    QByteArray held;
    ASSERT_TRUE(simulator->controlPost("documents", "held=1", {}, &held));
    EXPECT_EQ(held, "held 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Message WHERE StatusID = 2 AND Body LIKE '<DATA%'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Message WHERE StatusID <> 2"), 0);
    EXPECT_EQ(batchStatus(b), "P");
}

TEST_F(SendReceive, RefusedAccountStopsThePostingAndKeepsTheQueue)
{
    ASSERT_TRUE(simulator->setFault(kDocumentPage, "401", 0, 1));
    const int first = batch("B1", {"CLM1"});
    const int second = batch("B2", {"CLM2"});
    try {
        run({{first, "B1"}, {second, "B2"}});
        ADD_FAILURE() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), 401);
        EXPECT_EQ(e.source(), "MvBrkComService");
        EXPECT_EQ(e.description(), "ErrNo: 401");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Message"), 0);
    EXPECT_TRUE(window_.calls.contains("close"));
    EXPECT_EQ(requestsTo("/qlvhipaaeng/QlvDirList.asp"), 0);
}

TEST_F(SendReceive, DocumentsOfAnotherAccountAreLeftForIt)
{
    exec("INSERT INTO Outbox (Username, DocNo, DocID, Body, CreationDate, Errors) VALUES "
         "('OTHER', 'B7', 1, '<DATA/>', '2026-12-19 10:00:00', 0)");
    EXPECT_TRUE(run({}));
    EXPECT_EQ(requestsTo(kDocumentPage), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 1);
    EXPECT_TRUE(windowSaid("Message not sent: Document No. B7"));
    EXPECT_TRUE(detailHas("queued by the clearinghouse account OTHER"));
    EXPECT_EQ(window_.lines.back().text, "1 queued document was not sent: see View Detail...");
    EXPECT_FALSE(window_.calls.contains("close"));
}

TEST_F(SendReceive, RepliesThatAreNoAcceptance)
{
    struct Case
    {
        const char* reply;
        const char* detail; // empty: accepted
        bool postingGoesOn;
    } cases[] = {
        {"<Anything EC=\"0\" ED=\"Received\"/>", "", true},
        {"", "Description: Blank Server Response.", true},
        {"<R EC=\" 0\" ED=\"Spaced zero\"/>", "Description: Spaced zero", true},
        {"<R EC=\"00\" ED=\"Two zeros\"/>", "Description: Two zeros", true},
        {"not a document", "Description: ", true},
        {"<R ED=\"No code\"/>", "Description: Invalid Server Response", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(simulator->reset());
        ASSERT_TRUE(simulator->controlPost("documents", "replyNext=1", c.reply));
        exec("DELETE FROM Outbox");
        const int first =
            batch(QString("A%1").arg(claimCounter_), {QString("C%1").arg(claimCounter_)});
        const int second =
            batch(QString("B%1").arg(claimCounter_), {QString("D%1").arg(claimCounter_)});
        window_ = RecordedWindow{};
        const bool ok = run({{first, "first"}, {second, "second"}});
        const bool accepted = QByteArray(c.detail).isEmpty();
        EXPECT_EQ(ok, accepted) << c.reply;
        if (!accepted) {
            EXPECT_TRUE(detailHas("Document No.: first\n" + QString(c.detail))) << c.reply;
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox WHERE DocNo = 'first'"), accepted ? 0 : 1)
            << c.reply;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox WHERE DocNo = 'second'"),
                  c.postingGoesOn ? 0 : 1)
            << c.reply;
    }
}

TEST_F(SendReceive, QueueingIsAllOrNothing)
{
    const int b = batch("B1", {"CLM1"});
    exec("CREATE TRIGGER BatchLocked BEFORE UPDATE ON ClaimBatches BEGIN SELECT RAISE(ABORT, "
         "'locked'); END");
    CUtils utils;
    EXPECT_THROW(utils.GenerateXMLX12(b, "B1", 1), MvError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Outbox"), 0);
    EXPECT_EQ(status("CLM1"), "S");
}

TEST_F(SendReceive, SynchronisationFollowsAndItsFailureIsShownOnce)
{
    struct Case
    {
        bool synced;
        bool result;
    } cases[] = {{true, true}, {false, true}};
    for (const auto& c : cases) {
        int calls = 0;
        CUtils::setSynchronizer([&] {
            ++calls;
            return c.synced;
        });
        window_ = RecordedWindow{};
        EXPECT_EQ(run({}, true), c.result);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(windowSaid("Synchronization completed."), c.synced);
        EXPECT_EQ(windowSaid("Synchronization did not complete: see View Detail..."), !c.synced);
        EXPECT_EQ(window_.calls.contains("close"), c.synced);
    }
}

TEST_F(SendReceive, EmptyQueueStillReceives)
{
    EXPECT_TRUE(run({}));
    EXPECT_TRUE(windowSaid("Preparing Batch:  0 / 0"));
    EXPECT_TRUE(windowSaid("Sending Message:  0 / 0"));
    EXPECT_EQ(requestsTo("/qlvhipaaeng/QlvDirList.asp"), 1);
}

TEST_F(SendReceive, OneStatusPausePerMessageNotPerErrorRow)
{
    setSetting(kStatusUpdateWaitKey, "7");
    ASSERT_TRUE(simulator->controlPost("documents", "rejected=CLM1,CLM2,CLM3,CLM4,CLM5"));
    const int b = batch("B1", {"CLM1", "CLM2", "CLM3", "CLM4", "CLM5"});
    EXPECT_TRUE(run({{b, "B1"}}));
    EXPECT_EQ(trail("CLM5"), "SWVX");
    // The acknowledgement and the notification of five error rows.
    EXPECT_EQ(window_.calls.count("pause 7"), 2) << window_.calls.join("|").toStdString();
}

TEST_F(SendReceive, AMessageThatCannotBeHandledIsSetAsideAndTheAcknowledgementApplied)
{
    // Ahead of the batch's acknowledgement: an interchange without its header.
    ASSERT_TRUE(simulator->controlPost(
        "messages", "user=jdoe",
        "<Envelope><Header DocID=\"0\" ControlNumber=\"1\"/><Body/><Errors/></Envelope>"));
    const int b = batch("B1", {"CLM1"});
    EXPECT_TRUE(run({{b, "B1"}}));
    EXPECT_EQ(trail("CLM1"), "SWVP");
    EXPECT_EQ(batchStatus(b), "P");
    bool warned = false;
    for (const auto& l : window_.lines)
        warned = warned || (l.text.endsWith(" set aside") && l.icon == icqWarn);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(detailHas("no interchange header"));
    EXPECT_TRUE(detailHas("/RecFiles/SetAside/Msg_"));
    QByteArray waiting;
    ASSERT_TRUE(simulator->controlPost("messages", {}, {}, &waiting));
    EXPECT_EQ(waiting, "count 0");
}

TEST_F(SendReceive, FailedSynchronisationAfterATransferEndsItsLinesAndWaits)
{
    // The real progress window, served in this process under a private name.
    const QString name = database_->folder() + "/w";
    qputenv("WEXLAN_SERVER_NAME", name.toLocal8Bit());
    MsgBoxServer server(name, 10);
    ASSERT_TRUE(server.listen());
    ProgressWindow::setFactory({});
    ASSERT_TRUE(simulator->setFault("/qlvhipaaeng/Nuvrel.asp", "500"));

    const int b = batch("B1", {"CLM1"});
    // The transfer went through, so the run counts as done (the tracking view follows).
    EXPECT_TRUE(run({{b, "B1"}}, true));
    EXPECT_EQ(batchStatus(b), "P");

    frmMsgBox* window = server.window();
    auto* list = window->findChild<QListWidget*>("lvMsgBox");
    ASSERT_TRUE(list && list->count() > 0);
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    // The synchronisation's own lines, every task ended, then one closing line.
    ASSERT_EQ(texts.size(), 13) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.first().startsWith("Downloading Data... "));
    for (int row = 1; row < 12; ++row) {
        const int icon = list->item(row)->data(Qt::UserRole).toInt();
        EXPECT_TRUE(icon == icqStop || icon == icqNone) << texts[row].toStdString();
    }
    EXPECT_EQ(texts.last(), "Synchronization did not complete: see View Detail...");
    EXPECT_EQ(list->item(12)->data(Qt::UserRole).toInt(), icqStop);
    EXPECT_FALSE(texts.contains("Synchronization completed."));
    // Reported once, and the window waits for the user to read it.
    const QString details = window->detailsText();
    EXPECT_EQ(details.count("Error during Synchronization:"), 2) << details.toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->findChild<QPushButton*>("btnClose")->isEnabled());
    qunsetenv("WEXLAN_SERVER_NAME");
}
