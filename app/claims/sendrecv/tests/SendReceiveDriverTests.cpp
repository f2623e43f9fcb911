// The Send/Receive command against the loopback clearinghouse, with the transmission
// library's progress window recorded and every box answered from a script.
#include "app/claims/sendrecv/mSendReceive.h"

#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"
#include "app/testsupport/FakeMainWindow.h"
#include "app/testsupport/TestContext.h"
#include "claimfile/CUtils.h"
#include "claimfile/tests/ClaimFixture.h"
#include "connector/CSettings.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "platform/net/Connectivity.h"
#include "services/AccountPassword.h"
#include "services/SettingsBracket.h"
#include "sync/CReceiveFiles.h"
#include "tools/chsim/ChsimProcess.h"

#include <QJsonObject>
#include <QTemporaryDir>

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

using testsupport::FakeMainWindow;

class SendReceiveDriver : public ClaimFixture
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
        ASSERT_TRUE(simulator->controlPost("messages", "clear=1"));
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

        boxes = std::make_shared<msgbox::Recorder>();
        msgbox::setService(boxes);
        context.connection = std::make_unique<db::Connection>();
        context.connection->openFile(dbPath_);
        context.claim.reset();
        window.saveResult = true;
        app::setMainWindow(&window);
        mSendReceive::install(context); // as the composition root does
        context.web.confirmAccountPassword = [this](QWidget*) {
            ++confirmations;
            return confirmResult;
        };
    }

    void TearDown() override
    {
        app::setMainWindow(nullptr);
        context.claim.reset();
        context.connection.reset();
        msgbox::setService(nullptr);
        net::setConnectedStateProbe({});
        CReceiveFiles::setRecFilesFolder(QString());
        services::resetAccountKeyFolder();
        ClaimFixture::TearDown();
    }

    void saved(int batch, const QString& batchNumber, const QString& claim,
               const QString& status = "S")
    {
        batchID_ = batch;
        addLine(
            addClaim({{"ClaimNumber", claim}, {"BatchNumber", batchNumber}, {"Status", status}}),
            1);
    }
    int newBatch(const QString& number)
    {
        return int(insert("ClaimBatches", {{"BatchNumber", number}, {"Status", "S"}}));
    }
    QString status(const QString& claim)
    {
        return scalar("SELECT Status FROM Claims WHERE ClaimNumber = ?", {claim}).toString();
    }
    int posts()
    {
        int n = 0;
        for (const auto& r : simulator->requests())
            if (r.toObject().value("path").toString().compare(kDocumentPage, Qt::CaseInsensitive) ==
                    0 &&
                r.toObject().value("status").toInt() == 200)
                ++n;
        return n;
    }

    testsupport::TestContext context;
    FakeMainWindow& window = context.main;
    std::shared_ptr<msgbox::Recorder>& boxes = context.boxes;
    int confirmations = 0;
    bool confirmResult = true;
};

} // namespace

TEST_F(SendReceiveDriver, InstalledIntoTheMainWindowsRoutines)
{
    EXPECT_TRUE(context.transfers.sendReceiveBatches);
    EXPECT_TRUE(context.transfers.isScheduleDue);
    EXPECT_TRUE(context.transfers.askSendPendingClaims);
}

TEST_F(SendReceiveDriver, RefusedPasswordIsConfirmedAndTheRunRepeated)
{
    ASSERT_TRUE(simulator->controlPost("documents", "rejected=CLM2"));
    ASSERT_TRUE(simulator->setFault(kDocumentPage, "401", 0, 1));
    saved(batchID_, "20261219001", "CLM1");
    const int second = newBatch("20261219002");
    saved(second, "20261219002", "CLM2");

    EXPECT_TRUE(mSendReceive::SendReceiveBatches(context, false));

    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(status("CLM1"), "P");
    EXPECT_EQ(status("CLM2"), "X");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox").toInt(), 0);
    EXPECT_EQ(window.log, QStringList({"view 2", "update check 0", "info bar"}));
    // Once a day: the next run leaves the update check alone.
    window.log.clear();
    EXPECT_TRUE(mSendReceive::SendReceiveBatches(context, false));
    EXPECT_EQ(window.log, QStringList({"view 2", "info bar"}));
}

TEST_F(SendReceiveDriver, CancelledConfirmationSaysInvalidPassword)
{
    confirmResult = false;
    ASSERT_TRUE(simulator->setFault(kDocumentPage, "401"));
    saved(batchID_, "20261219001", "CLM1");
    EXPECT_FALSE(mSendReceive::SendReceiveBatches(context, false));
    EXPECT_EQ(confirmations, 1);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Source: Server authentication"));
    EXPECT_TRUE(boxes->boxes[0].text.contains("Description: Invalid password"));
    EXPECT_EQ(status("CLM1"), "W"); // queued, it goes out with the next run
    EXPECT_TRUE(window.log.isEmpty());
}

TEST_F(SendReceiveDriver, OpenedBatchIsLeftOutWhenTheUserGoesOn)
{
    saved(batchID_, "20261219001", "CLM1");
    saved(batchID_, "20261219001", "CLM2", "E");
    const int second = newBatch("20261219002");
    saved(second, "20261219002", "CLM3");
    boxes->answers = {msgbox::vbNo};

    EXPECT_TRUE(mSendReceive::SendReceiveBatches(context, false));

    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, "Opened Claims");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbQuestion | msgbox::vbYesNo);
    EXPECT_TRUE(
        boxes->boxes[0].text.contains("Batch:\t\t\tOpened Claim(s): \r\n20261219001\t\t1\r\n"));
    EXPECT_TRUE(
        boxes->boxes[0].text.contains("Batch:\t\t\tSaved Claim(s): \r\n20261219002\t\t1\r\n"));
    EXPECT_TRUE(boxes->boxes[0].text.endsWith("\r\n\r\nCancel Send/Receive?"));
    EXPECT_EQ(status("CLM1"), "S");
    EXPECT_EQ(status("CLM3"), "P");
    EXPECT_EQ(posts(), 1);
}

TEST_F(SendReceiveDriver, AnEmptyNewClaimDoesNotHoldItsBatchBack)
{
    saved(batchID_, "20261219001", "CLM1");
    // New Claim, then nothing typed: no member and no line.
    const auto empty = addClaim({{"ClaimNumber", "CLM2"},
                                 {"BatchNumber", "20261219001"},
                                 {"Status", "E"},
                                 {"InsuredID", 0},
                                 {"PatientID", 0}});
    ASSERT_GT(empty, 0);

    EXPECT_TRUE(mSendReceive::SendReceiveBatches(context, false));

    EXPECT_TRUE(boxes->boxes.empty()) << boxes->boxes[0].text.toStdString();
    EXPECT_EQ(status("CLM1"), "P");
    EXPECT_EQ(status("CLM2"), "E"); // left as it was, out of the document
    EXPECT_EQ(posts(), 1);
}

TEST_F(SendReceiveDriver, QuestionsThatStopTheRun)
{
    struct Case
    {
        bool changed;
        bool opened;
        int answer;
    } cases[] = {
        {true, false, msgbox::vbCancel}, // the unsaved-claim question
        {false, true, msgbox::vbYes},    // "Cancel Send/Receive?"
    };
    saved(batchID_, "20261219001", "CLM1");
    for (const auto& c : cases) {
        context.claim.blnClaimChanged = c.changed;
        exec("UPDATE Claims SET Status = ?", {c.opened ? "E" : "S"});
        boxes->boxes.clear();
        boxes->answers = {c.answer};
        EXPECT_FALSE(mSendReceive::SendReceiveBatches(context, false));
        EXPECT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox").toInt(), 0);
        EXPECT_EQ(posts(), 0);
    }
}

TEST_F(SendReceiveDriver, UnsavedClaimIsSavedFirst)
{
    saved(batchID_, "20261219001", "CLM1");
    context.claim.blnClaimChanged = true;
    boxes->answers = {msgbox::vbYes};
    window.saveResult = false;
    EXPECT_FALSE(mSendReceive::SendReceiveBatches(context, false));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Current claim is not saved. Would you like to save it now?");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbQuestion | msgbox::vbYesNoCancel);
    EXPECT_EQ(window.log, QStringList({"save"}));
    EXPECT_EQ(posts(), 0);
}

TEST_F(SendReceiveDriver, UnsavedNewClaimAnsweredNoIsKeptAndNotAskedAgain)
{
    saved(batchID_, "20261219001", "CLM1");
    auto& claim = context.claim;
    claim.lngCurClaimID = claim.lngNewClaimID = 4711;
    claim.newClaimFields = {{QStringLiteral("Remarks"), QStringLiteral("as shown")}};
    claim.blnClaimChanged = true;
    boxes->answers = {msgbox::vbNo};
    EXPECT_TRUE(mSendReceive::SendReceiveBatches(context, false));
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(boxes->boxes[0].text, "Current claim is not saved. Would you like to save it now?");
    // Nothing is left unsaved for the view switch after the run to ask about or remove, and
    // the claim was not saved.
    EXPECT_FALSE(claim.blnClaimChanged);
    EXPECT_FALSE(window.log.contains("save"));
}

TEST_F(SendReceiveDriver, OtherErrorsShowTheirDescription)
{
    exec("UPDATE Claims SET Status = 'S'");
    saved(batchID_, "20261219001", "CLM1");
    net::setConnectedStateProbe([] { return false; });
    // A server elsewhere needs the Internet; the connector is set to a local network.
    auto settings = CreateObject<CSettings>("Trelkon.CSettings");
    settings->setServerName("clearinghouse.example");
    settings->setLAN(true);
    EXPECT_FALSE(mSendReceive::SendReceiveBatches(context, false));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Description: No LAN Internet connection found"));
    EXPECT_EQ(boxes->boxes[0].style & msgbox::vbCritical, msgbox::vbCritical);
}

TEST(ScheduleDue, Options)
{
    const QDateTime now(QDate(2026, 12, 19), QTime(0, 1));
    struct Case
    {
        int option;
        const char* last;
        QDateTime at;
        bool due;
    } cases[] = {
        {0, "", now, false},
        {1, "2026-12-19 00:00:00", now, true},
        {2, "2026-12-18 23:59:00", now, true},
        {2, "2026-12-19 00:00:30", now, false},
        {2, "2026-12-20 10:00:00", now, true}, // in the future: another day
        {3, "2026-12-19 10:59:00", QDateTime(QDate(2026, 12, 19), QTime(12, 0)), true},
        {3, "2026-12-19 10:01:00", QDateTime(QDate(2026, 12, 19), QTime(11, 59)), false},
        {4, "2026-12-19 10:59:00", QDateTime(QDate(2026, 12, 19), QTime(14, 0)), true},
        {4, "2026-12-19 10:59:00", QDateTime(QDate(2026, 12, 19), QTime(13, 59)), false},
        {3, "2026-12-20 10:00:00", now, false},
        {3, "", now, true}, // never synchronised counts as 1 January 2001
        {7, "", now, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mSendReceive::ScheduleDueAt(c.option, c.last, c.at), c.due)
            << c.option << " " << c.last;
    bool ok = true;
    EXPECT_FALSE(mSendReceive::ScheduleDueAt(2, "yesterday", now, &ok));
    EXPECT_FALSE(ok);
}

TEST_F(SendReceiveDriver, AskSendPendingClaims)
{
    bool due = true;
    EXPECT_FALSE(mSendReceive::AskSendPendingClaims(context, 0, due));
    EXPECT_FALSE(mSendReceive::AskSendPendingClaims(context, 1, due)); // no claim waits
    EXPECT_TRUE(due);
    EXPECT_TRUE(boxes->boxes.empty());

    saved(batchID_, "20261219001", "CLM1", "W");
    boxes->answers = {msgbox::vbYes, msgbox::vbNo};
    EXPECT_TRUE(mSendReceive::AskSendPendingClaims(context, 1, due));
    EXPECT_TRUE(due);
    EXPECT_FALSE(mSendReceive::AskSendPendingClaims(context, 1, due));
    EXPECT_FALSE(due);
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_EQ(boxes->boxes[0].title, "Send and Receive");
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("You have 'Saved' claim(s) waiting to be "
                                                "transmitted or \r\nclaim(s) with"));
}
