// The view inside the real main window, reached only through the view registry.
#include "app/claims/CurrentClaim.h"
#include "app/claims/tracking/TrackingRegistration.h"
#include "app/claims/tracking/TrackingView.h"
#include "app/claims/tracking/tests/TrackingFixture.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/frmMain.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/testsupport/TestPaths.h"
#include "settings/CArdlow.h"

#include <QFile>
#include <QSettings>
#include <QTreeView>

// Runs the real frmMain against a throwaway program folder. The base SetUp has to come first,
// because dir and db are used here. The fake main window is unset as the app's main window before
// a real one is built.
class HostedTrackingTest : public TrackingTest
{
protected:
    void SetUp() override
    {
        TrackingTest::SetUp();
        app::setMainWindow(nullptr);
        QDir().mkpath(dir.filePath("prog/bin"));
        QDir().mkpath(dir.filePath("qsettings"));
        setExecutableFolder(dir.filePath("prog/bin"));
        // QSettings applies a path only to objects created later, so both formats are redirected
        // before the connection string is stored below.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dir.filePath("qsettings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("qsettings"));
        ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/app/shell/main/Dental.xcb",
                                dir.filePath("prog/Dental.xcb")));
        CArdlow().SetMvSetting("ConnectionString", db->connectionString());
        // Only the tracking view is installed: the window hosts it alone.
        context.batches.markClaimForResend = nullptr;
        tracking::install(context);
    }
    void TearDown() override
    {
        // Puts back the process-wide folder override, which would otherwise still point into this
        // test's temporary directory.
        setExecutableFolder(QString());
        TrackingTest::TearDown();
    }
};

TEST_F(HostedTrackingTest, MainWindowShowsAndRefreshesTheView)
{
    const qint32 batch = addBatch("20261201001", "N");
    addClaim(batch, "C1", "O");
    addClaim(batch, "C2", "S");
    frmMain window(context);
    ASSERT_TRUE(window.PrepareForm());
    auto* grid = window.findChild<grid::DataGrid*>("jsBatches");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_TRUE(window.StatusPaneText(app::pane::kClaimCount).startsWith("Claims count: 2 "));
    // At start-up the batch of unsent claims is open, its claims on screen.
    window.show();
    EXPECT_TRUE(grid->isGroupExpanded("20261201001"));
    const QAbstractItemModel* tree = grid->treeView()->model();
    // A row inside a closed group has an empty visual rectangle, so a height above zero proves the
    // claim is really laid out.
    EXPECT_GT(grid->treeView()
                  ->visualRect(tree->index(0, TrackingView::colClaimNumber, tree->index(0, 0)))
                  .height(),
              0);

    grid->setGroupExpanded("20261201001", true);
    // The row goes straight into the database, so the grid holds two rows until the command
    // reloads it.
    addClaim(batch, "C3", "S");
    window.HandleMainCommand(app::cmd::kTrackingView);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(grid->isGroupExpanded("20261201001"));

    // Leaving the view empties the grid; opening a claim switches to the claim form.
    const int row = grid->findRow(TrackingView::colClaimNumber, "C1");
    // Read now, because the open command empties the grid and the row number means nothing
    // afterwards.
    const qint32 claim = grid->value(row, TrackingView::colClaimID).toInt();
    grid->setCurrentCell(row, TrackingView::colClaimNumber);
    window.HandleMainCommand(app::cmd::kOpenTrackedClaim);
    EXPECT_EQ(window.CurItemType, app::kViewClaimForm);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(context.claim.lngCurClaimID, claim);
    // Opening moves C1 from "O" to "E", the status of a claim being edited.
    EXPECT_EQ(claimStatus(claim), "E");
}
