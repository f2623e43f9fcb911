#include "ui/wexlan/CMsgBox.h"
#include "ui/wexlan/MsgBoxServer.h"
#include "ui/wexlan/WexlanProtocol.h"
#include "ui/wexlan/frmMsgBox.h"

#include "platform/com/ObjectRegistry.h"
#include "platform/testsupport/FileSystem.h"
#include "platform/testsupport/TestPaths.h"

#include <QDeadlineTimer>
#include <QListWidget>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct CountingListener : CMsgBoxListener
{
    int count = 0;
    void CancelAction(int flag) override
    {
        EXPECT_EQ(flag, 1);
        ++count;
    }
};

// Waits, bounded, until `done` holds, letting the in-process server run.
template <class F> bool waitUntil(F done, int ms = 3000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(1);
    }
    return true;
}

// A server of our own in this process, on a socket in a private folder, with a short
// CloseWindow pause so tests run in parallel and quickly.
struct InProcess : ::testing::Test
{
    QTemporaryDir dir;
    QString name;
    std::unique_ptr<MsgBoxServer> server;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        name = dir.filePath("w");
        qputenv("WEXLAN_SERVER_NAME", name.toLocal8Bit());
        server = std::make_unique<MsgBoxServer>(name, 20);
        ASSERT_TRUE(server->listen()) << server->errorString().toStdString();
    }
    void TearDown() override
    {
        server.reset();
        qunsetenv("WEXLAN_SERVER_NAME");
    }

    frmMsgBox* window() { return server->window(); }
    QListWidget* lines() { return window()->findChild<QListWidget*>("lvMsgBox"); }
    QPushButton* button(const char* objectName)
    {
        return window()->findChild<QPushButton*>(objectName);
    }
    int bar() { return window()->findChild<QProgressBar*>("pbStatus")->value(); }
    int icon(int row) { return lines()->item(row)->data(Qt::UserRole).toInt(); }
    bool bold(int row) { return lines()->item(row)->font().bold(); }
};

} // namespace

TEST_F(InProcess, LinesIconsBoldAndBar)
{
    CMsgBox box;
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(box.AddMsg("Heading", icqNone, 0), 1);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(bold(0));
    EXPECT_EQ(icon(0), icqNone);

    const struct
    {
        const char* text;
        int qualifier;
        int position;
        int result;
        int lineCount;
        int bar;
    } cases[] = {
        {"Step", icqRun, 0, 2, 2, 5},
        {"Step done", icqOK, 2, 2, 2, 100}, // the last line replaced in place
        {"Waiting", icqTime, 9, 3, 3, 0},   // beyond the last line: appended
        {"Warned", icqWarn, 1, 1, 3, 5},    // replacing keeps the heading bold
        {"Stopped", icqStop, 0, 4, 4, 5},
        {"Odd", 9, 0, 5, 5, 5}, // an unknown kind leaves the bar alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box.AddMsg(c.text, c.qualifier, c.position), c.result) << c.text;
        ASSERT_EQ(lines()->count(), c.lineCount) << c.text;
        EXPECT_EQ(lines()->item(c.result - 1)->text(), c.text);
        EXPECT_EQ(icon(c.result - 1), c.qualifier) << c.text;
        EXPECT_EQ(bar(), c.bar) << c.text;
    }
    EXPECT_TRUE(bold(0));
    EXPECT_FALSE(bold(1));

    EXPECT_THROW(box.AddMsg("x", icqOK, -1), MvError);
    EXPECT_THROW(box.ChangeProgressBar(100.5), MvError);
    box.ChangeProgressBar(42.4);
    EXPECT_FLOAT_EQ(window()->barValue(), 42.4f);
}

// The window grows to its longest line instead of showing a sliver with a scroll bar, and
// the bar shows its percentage.
TEST_F(InProcess, WindowFitsItsLinesAndTheBarShowsItsPercentage)
{
    CMsgBox box;
    box.AddMsg("Start", icqNone, 0);
    const int before = window()->width();
    const QString line = "Receiving Message: 12 / 40 (notification of batch 20261219001)";
    box.AddMsg(line, icqRun, 0);
    EXPECT_GT(window()->width(), before);
    auto* list = lines();
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0)) << "no sideways scrolling";
    box.setManualProgressBar(true);
    box.ChangeProgressBar(42);
    auto* bar = window()->findChild<QProgressBar*>("pbStatus");
    EXPECT_TRUE(bar->isTextVisible());
    EXPECT_EQ(bar->text(), "42%");
}

TEST_F(InProcess, ManualBarAndChangeLastTo)
{
    CMsgBox box;
    box.ChangeLastTo(icqOK); // no lines: nothing happens
    EXPECT_EQ(bar(), 0);
    EXPECT_EQ(lines()->count(), 0);

    box.setManualProgressBar(true);
    EXPECT_TRUE(box.ManualProgressBar());
    box.ChangeProgressBar(30);
    box.AddMsg("Heading", icqNone);
    box.AddMsg("Run", icqRun);
    EXPECT_EQ(bar(), 30);
    box.ChangeLastTo(icqOK); // moves the bar even when it is driven by hand
    EXPECT_EQ(bar(), 100);
    EXPECT_EQ(icon(1), icqOK);
    EXPECT_EQ(icon(0), icqNone);
}

TEST_F(InProcess, ClearDisablesCloseOnRequest)
{
    CMsgBox box;
    box.AddMsg("Working", icqRun);
    box.ChangeProgressBar(60);
    box.Clear(true);
    EXPECT_EQ(lines()->count(), 0);
    EXPECT_EQ(bar(), 0);
    EXPECT_FALSE(button("btnClose")->isEnabled());
    EXPECT_TRUE(window()->windowFlags() & Qt::WindowStaysOnTopHint);
    box.EnableClose();
    EXPECT_TRUE(button("btnClose")->isEnabled());
    box.DisableClose();
    EXPECT_FALSE(button("btnClose")->isEnabled());
    // Disabling the button leaves closing allowed.
    box.CloseWindow();
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(InProcess, WindowLeftByItsClientsCanBeClosed)
{
    {
        CMsgBox box;
        box.AddMsg("Working", icqRun);
        QTest::mouseClick(button("btnClose"), Qt::LeftButton);
        EXPECT_TRUE(window()->isVisible());
    }
    ASSERT_TRUE(waitUntil([&] { return server->clientCount() == 0; }));
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(InProcess, CancelReachesEveryClientAndCloseNeedsEnable)
{
    CMsgBox a, b;
    CountingListener la, lb;
    a.setListener(&la);
    b.setListener(&lb);
    a.AddMsg("Working", icqRun);

    a.CloseWindow();
    EXPECT_EQ(la.count, 1); // delivered with the call's own answer
    EXPECT_TRUE(waitUntil([&] {
        b.ProcessEvents();
        return lb.count == 1;
    }));
    EXPECT_TRUE(window()->isVisible());

    QPushButton* close = button("btnClose");
    EXPECT_EQ(close->text(), "&Cancel");
    QTest::mouseClick(close, Qt::LeftButton);
    a.ProcessEvents();
    EXPECT_TRUE(waitUntil([&] {
        b.ProcessEvents();
        return lb.count == 2;
    }));
    EXPECT_EQ(la.count, 2);
    EXPECT_TRUE(window()->isVisible());

    b.EnableClose();
    EXPECT_EQ(close->text(), "&Close");
    a.CloseWindow();
    EXPECT_EQ(la.count, 3);
    EXPECT_FALSE(window()->isVisible());
    // The controls start again from their design state; the flag stays.
    EXPECT_EQ(close->text(), "&Cancel");
    EXPECT_FALSE(button("btnDetails")->isEnabled());
    a.AddMsg("Again", icqRun);
    a.CloseWindow();
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(InProcess, CloseWindowPauseHoldsOnlyItsClient)
{
    server = std::make_unique<MsgBoxServer>(name, 60000);
    ASSERT_TRUE(server->listen());
    CMsgBox b;
    CountingListener lb;
    b.setListener(&lb);
    b.AddMsg("Working", icqRun);

    // Another client asks for the close and does not wait for it.
    QLocalSocket raw;
    raw.connectToServer(name);
    ASSERT_TRUE(raw.waitForConnected(1000));
    raw.write(wexlan::encodeLine({{"id", 1}, {"op", "CloseWindow"}, {"a", QJsonArray()}}));
    raw.flush();
    QCoreApplication::processEvents();

    EXPECT_EQ(b.AddMsg("Still served", icqOK), 2);
    b.ProcessEvents();
    EXPECT_EQ(lb.count, 0); // the close is still pending
}

TEST_F(InProcess, DetailsSurviveClear)
{
    CMsgBox box;
    QString shownTitle, shownText;
    int shownQualifier = -1;
    frmMsgBox::setInfoBoxHandler(
        [&](QWidget*, const QString& title, const QString& text, int qualifier) {
            shownTitle = title;
            shownText = text;
            shownQualifier = qualifier;
        });
    box.setFormTitle("Synchronization");
    box.AddMsg("Heading", icqNone);
    EXPECT_FALSE(button("btnDetails")->isEnabled());
    box.AddDetail("First", 0, true);
    box.AddDetail("Second");
    EXPECT_TRUE(button("btnDetails")->isEnabled());
    box.Clear();
    EXPECT_EQ(lines()->count(), 0);
    const QString expected = "First\r\n  Second\r\n";
    EXPECT_EQ(window()->detailsText(), expected);

    box.setDetailsAsMsgBox(true);
    QTest::mouseClick(button("btnDetails"), Qt::LeftButton);
    EXPECT_EQ(shownTitle, "Synchronization");
    EXPECT_EQ(shownText, expected);
    EXPECT_EQ(shownQualifier, 0); // plain details: an information box

    box.setDetailsAsMsgBox(false);
    QTest::mouseClick(button("btnDetails"), Qt::LeftButton);
    auto* text = QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmText")
                return w->findChild<QPlainTextEdit*>("txtText");
        return static_cast<QPlainTextEdit*>(nullptr);
    }();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), "First\n  Second\n");

    // An error among them makes the details box an error box.
    box.setDetailsAsMsgBox(true);
    box.AddDetail("ERROR: the server did not answer", icqStop, true);
    box.AddDetail("A warning after it", icqWarn);
    QTest::mouseClick(button("btnDetails"), Qt::LeftButton);
    EXPECT_EQ(shownQualifier, int(icqStop));
    frmMsgBox::setInfoBoxHandler(nullptr);
}

TEST_F(InProcess, TwoClientsShareOneWindow)
{
    CMsgBox a;
    auto b = CreateObject<CMsgBox>("Wexlan.CMsgBox");
    EXPECT_EQ(a.AddMsg("From a", icqRun), 1);
    EXPECT_EQ(b->AddMsg("From b", icqRun), 2);
    b->setFormTitle("Shared");
    EXPECT_EQ(a.FormTitle(), "Shared");
    b->Clear();
    EXPECT_EQ(lines()->count(), 0);
    EXPECT_EQ(a.AddMsg("After clear", icqOK), 1);
    EXPECT_EQ(server->clientCount(), 2);
}

TEST_F(InProcess, LongTextsAreCutAndTheWindowKeepsItsLines)
{
    CMsgBox box;
    box.AddMsg("Heading", icqNone);
    box.AddMsg("Step", icqRun);
    // An error text of a hostile reply, far over what one request line may carry.
    const QString huge(5 * 1000 * 1000, QChar(0x263A));
    box.AddDetail("ERROR: " + huge, icqStop, true);
    EXPECT_EQ(box.AddMsg("After", icqStop), 3) << "the connection and the lines survive";
    EXPECT_EQ(lines()->count(), 3);
    const QString details = window()->detailsText();
    EXPECT_LT(details.size(), wexlan::kMaxTextChars + 100);
    EXPECT_TRUE(details.contains("(cut: 5000007 characters in all)"));

    box.AddMsg(huge, icqRun, 2);
    EXPECT_LT(lines()->item(1)->text().size(), wexlan::kMaxTextChars + 100);
}

TEST_F(InProcess, DetailsKeepTheNewestWithinTheirBound)
{
    CMsgBox box;
    box.AddMsg("Heading", icqNone);
    const QString block(20000, 'd');
    for (int i = 0; i < 80; ++i)
        box.AddDetail(QString("detail %1 ").arg(i) + block, icqWarn, true);
    const QString details = window()->detailsText();
    EXPECT_LE(details.size(), wexlan::kMaxDetailsChars + 100);
    EXPECT_TRUE(details.startsWith("(earlier details left out)\r\ndetail "));
    EXPECT_TRUE(details.contains("detail 79 "));
    EXPECT_FALSE(details.contains("detail 0 "));
}

TEST(WexlanSocket, NeverInASharedFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", dir.filePath("state").toLocal8Bit());
    const QString own = dir.filePath("state/wexlan/w");

    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(wexlan::resolveServerName("w"), own);
    EXPECT_EQ(testsupport::fileMode(dir.filePath("state/wexlan")), 0700);

    // A runtime folder that others may enter is no runtime folder of ours.
    QDir().mkpath(dir.filePath("shared"));
    QFile::setPermissions(dir.filePath("shared"), QFileDevice::Permissions(0x7777));
    qputenv("XDG_RUNTIME_DIR", dir.filePath("shared").toLocal8Bit());
    EXPECT_EQ(wexlan::resolveServerName("w"), own);

    QDir().mkpath(dir.filePath("run"));
    QFile::setPermissions(dir.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toLocal8Bit());
    EXPECT_EQ(wexlan::resolveServerName("w"), dir.filePath("run/w"));
    EXPECT_EQ(wexlan::resolveServerName("/abs/name"), "/abs/name");

    // A private folder that is a link to somewhere else is refused too.
    QDir().mkpath(dir.filePath("elsewhere"));
    QFile::remove(dir.filePath("state/wexlan/w"));
    QDir(dir.filePath("state/wexlan")).removeRecursively();
    QFile::link(dir.filePath("elsewhere"), dir.filePath("state/wexlan"));
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(wexlan::resolveServerName("w").startsWith(dir.path()));

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedState.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", savedState);
}

// The real program, started beside the tests' build tree.
TEST(OutOfProcess, DeadServerGivesClearErrorAndAFreshOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("w");
    const QString program = testsupport::binaryDir() + "/bin/wexlan";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    qputenv("WEXLAN_SERVER_NAME", name.toLocal8Bit());
    qputenv("WEXLAN_CLOSE_DELAY_MS", "10");
    qputenv("WEXLAN_IDLE_MS", "20");

    QProcess first;
    first.start(program, {"--server-name", name, "--idle-ms", "60000"});
    ASSERT_TRUE(first.waitForStarted(5000));
    // Until it listens, a client would start a server of its own.
    ASSERT_TRUE(waitUntil(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(name);
            return probe.waitForConnected(100);
        },
        10000));
    {
        CMsgBox box;
        CountingListener listener;
        box.setListener(&listener);
        EXPECT_EQ(box.AddMsg("Working", icqRun), 1);
        EXPECT_EQ(box.AddMsg("More", icqRun), 2);

        first.kill();
        ASSERT_TRUE(first.waitForFinished(5000));
        try {
            box.AddMsg("Lost", icqRun);
            ADD_FAILURE() << "no error after the server died";
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), wexlan::kErrServerLost);
            EXPECT_EQ(e.source(), "Wexlan.CMsgBox");
        }
        // The client started a new server of its own; its window starts empty.
        EXPECT_EQ(box.AddMsg("Fresh", icqRun, 2), 1);
        box.EnableClose();
        box.CloseWindow();
        EXPECT_EQ(listener.count, 1);
    }
    // With no client and no window the new server ends by itself.
    QLocalSocket probe;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Each probe is a client of its own; leave the server time to see none.
            QTest::qWait(100);
            probe.connectToServer(name);
            const bool up = probe.waitForConnected(100);
            probe.abort();
            return !up;
        },
        10000));
    qunsetenv("WEXLAN_SERVER_NAME");
    qunsetenv("WEXLAN_CLOSE_DELAY_MS");
    qunsetenv("WEXLAN_IDLE_MS");
}
