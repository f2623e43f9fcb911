#include "app/shell/main/tests/MainWindowFixture.h"

#include "app/shell/main/frmMain.h"
#include "platform/com/MvError.h"

#include <QAction>
#include <QSettings>

namespace {

bool layoutSaved()
{
    return QSettings(QStringLiteral("Marvoss EDI"), QStringLiteral("Molvara"))
        .contains(QStringLiteral("MainToolbar"));
}

} // namespace

class ExitTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        fakeParts();
        set("SyncAtExiting", "2");
        set("SendRecvAtExiting", "1");
        w = preparedWindow();
        calls.clear();
    }
    std::unique_ptr<frmMain> w;
};

TEST_F(ExitTest, CancelKeepsTheProgramOpen)
{
    context.claimForm.confirmDiscardClaim = [this] {
        calls.emplace_back("confirmDiscardClaim");
        return false;
    };
    w->show();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(calls, std::vector<std::string>{"confirmDiscardClaim"});
    EXPECT_FALSE(layoutSaved());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ExitTest, ExitAsksSavesLayoutRunsScheduleAndEnds)
{
    bool savedBeforeSchedule = false;
    context.transfers.runScheduledTransfers = [&](qint32 sync, qint32 sendRecv) {
        calls.push_back("runScheduledTransfers " + std::to_string(sync) + " " +
                        std::to_string(sendRecv));
        savedBeforeSchedule = layoutSaved();
    };
    w->command(app::cmd::kExit)->trigger();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"confirmDiscardClaim", "runScheduledTransfers 2 1"}));
    EXPECT_TRUE(savedBeforeSchedule);
    EXPECT_EQ(ended, 1);
}

TEST_F(ExitTest, OptionsChangedInTheRunDecideTheExitSchedule)
{
    w->lngSyncAtExiting = 1;
    w->lngSendRecvAtExiting = 0;
    w->close();
    EXPECT_EQ(count("runScheduledTransfers 1 0"), 1);
}

TEST_F(ExitTest, FailingScheduleStillEndsTheProgram)
{
    context.transfers.runScheduledTransfers = [](qint32, qint32) {
        throw MvError(kObjectErrorBase + 1, "RunScheduledTransfers", "No connection");
    };
    w->close();
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0], "No connection");
    EXPECT_EQ(ended, 1);
}
