/*
 * Drives TrackingView through its grid signals, popup and public commands, then checks the grid,
 * the database rows, the recorded boxes and the fake main window. Rows are normally inserted
 * before makeView, which loads the grid once; later database changes show only after another load.
 * The fake main window's switch handler stands for the real reload sequence, so
 * SetItemType(kViewTracking) is how a test refreshes the view. Message box answers and the popup
 * choice have to be queued before the action that asks for them.
 */
#include "app/AppContext.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/tracking/TrackingRegistration.h"
#include "app/claims/tracking/TrackingView.h"
#include "app/claims/tracking/frmStatusDesc.h"
#include "app/claims/tracking/frmViewError.h"
#include "app/claims/tracking/mTracking.h"
#include "app/claims/tracking/tests/TrackingFixture.h"
#include "errviewer/ICErrViewer.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTreeView>

namespace {

// Stands in for the report viewer: remembers the element it was given.
class FakeViewer : public ICErrViewer
{
public:
    // Static because the registry's factory makes a new viewer on each call; the names must
    // outlive them. SetUp clears the list between tests.
    static inline QStringList shown;
    void ViewErrors() override {}
    void SaveErrorFile(const ReportEnvelope&, const QString&) override {}
    void CreateNotifFile(const ReportEnvelope&, const QString&, const QString&, int) override {}
    QString ViewErrorFile(const pugi::xml_node& node, bool show) override
    {
        // An empty node raises an error as the viewer's own failure, which lets a test follow that
        // text into the error box.
        if (!node)
            throw MvError(424, "Skelmor", "Object required, line: 1");
        // The suffix records the show flag, so "FileReport+window" means the FileReport element
        // was passed with show set to true.
        shown << QString::fromUtf8(node.name()) + (show ? "+window" : "");
        return "ErrRep.htm";
    }
};

} // namespace

// Adds a view, a fake report viewer and a scripted popup to the database fixture. The view is not
// built in SetUp, so that each test can insert its rows first.
class TrackingViewTest : public TrackingTest
{
protected:
    void SetUp() override
    {
        TrackingTest::SetUp();
        // Amounts in the captions are checked as US currency text, such as "$1,123.45", so the
        // default locale must not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        FakeViewer::shown.clear();
        ObjectRegistry::instance().add("Skelmor.CErrViewer", typeid(ICErrViewer),
                                       [] { return std::make_shared<FakeViewer>(); });
        // The main window reloads the view on every switch to it.
        main.onSetItemType = [this](qint32 type) {
            // A switch can be reported before makeView has run, hence the check on view.
            if (type == app::kViewTracking && view) {
                // The order matters: the open groups are read from the grid while it still has
                // rows, and can be put back only once the new rows are loaded.
                view->SaveExpandedGroups();
                view->ClearTrackingGrid();
                view->LoadTrackingGrid();
                view->RestoreExpandedGroups();
            }
        };
        mTracking::RebuildProcessedView(conn, 0);
    }
    void TearDown() override
    {
        // The view was built on the context, so it goes before the base class takes the fixture
        // down.
        view.reset();
        ObjectRegistry::instance().remove("Skelmor.CErrViewer");
        QLocale::setDefault(QLocale::c());
        TrackingTest::TearDown();
    }
    // Builds the view and loads it once from what the database holds at that moment. The fixed
    // size gives the tree an area to lay rows out in; tests that measure rows also call show().
    void makeView()
    {
        view = std::make_unique<TrackingView>(context);
        view->resize(900, 400);
        view->LoadTrackingGrid();
    }
    grid::DataGrid* grid() { return view->grid(); }
    // Looks the row up afresh by claim id, since a reload can move it; the result is -1 when the
    // claim is not in the grid.
    int rowOf(qint32 claimId) { return grid()->findRow(TrackingView::colClaimID, claimId); }
    // Answers the popup with the entry of the given id, remembering what it offered.
    void choose(int id)
    {
        // Replaces the blocking menu: it notes each entry's id and enabled state, then returns the
        // wanted action, or null if the menu has no such id. The enabled state does not influence
        // the choice, so a disabled entry can be returned too.
        offeredRunner = [this, id](QMenu& menu, const QPoint&) -> QAction* {
            offered.clear();
            QAction* pick = nullptr;
            for (QAction* a : menu.actions()) {
                offered[a->data().toInt()] = a->isEnabled();
                if (a->data().toInt() == id)
                    pick = a;
            }
            return pick;
        };
        TrackingView::setPopupRunner(offeredRunner);
    }
    void rightClick(int row)
    {
        // Emits the grid's signal directly, without a mouse event, so the current row stays where
        // the test put it.
        emit grid()->rowRightClicked(row, grid()->key(row), QPoint(10, 10));
    }

    std::unique_ptr<TrackingView> view;
    // Command id to enabled state for the last popup. Reading an id that was not in the menu
    // yields false, so an EXPECT_FALSE holds for a disabled entry and for an absent one.
    std::map<int, bool> offered;
    TrackingView::PopupRunner offeredRunner;
};

// Checks group order, the caption totals and the look of an error status, with the older batch
// inserted first so that insertion order alone cannot give the expected result.
TEST_F(TrackingViewTest, GroupsByBatchNewestFirstWithCaptions)
{
    const qint32 older = addBatch("20261130001", "P", "<FileReport/>");
    addClaim(older, "A1", "P", {}, 1000);
    const qint32 newer = addBatch("20261201001", "X");
    // Amounts are in cents: 12345 + 100000 = 112345, which the caption shows as $1,123.45.
    const qint32 x1 = addClaim(newer, "B1", "X", "000000777", 12345);
    addClaim(newer, "B2", "S", {}, 100000);
    // One error names no claim and the other names B1; both belong to the batch's interchange, so
    // the caption counts 2.
    addError("000000777", 1, QVariant());
    addError("000000777", 1, "B1");
    main.blnFiltered = true;
    makeView();

    ASSERT_EQ(grid()->groupCount(), 2);
    EXPECT_EQ(grid()->group(0).value.toString(), "20261201001");
    EXPECT_EQ(grid()->group(1).value.toString(), "20261130001");
    const QModelIndex caption = grid()->treeView()->model()->index(0, TrackingView::colBatchNumber);
    EXPECT_EQ(caption.data().toString(),
              "Batch: 20261201001, Claims: 2, Amount: $1,123.45, Errors: 2");
    // The pane counts claims over both batches, 1 + 2 = 3, and the filter flag set above adds the
    // remark.
    EXPECT_EQ(main.panes[app::pane::kClaimCount], "Claims count: 3 (filter is applied)");

    const int row = rowOf(x1);
    EXPECT_EQ(grid()->text(row, TrackingView::colStatus), "Errors");
    EXPECT_EQ(grid()->cellStyle(row, TrackingView::colStatus), "");
    // Within the batch the newest claim comes first: B2, then B1.
    const QAbstractItemModel* tree = grid()->treeView()->model();
    // The tree is addressed by parent: index(0, 0) is the newest batch's group row, and child 1 is
    // its second claim.
    const QModelIndex status = tree->index(1, TrackingView::colStatus, tree->index(0, 0));
    EXPECT_EQ(tree->index(1, TrackingView::colClaimNumber, tree->index(0, 0)).data().toString(),
              "B1");
    // The grid's own cell style is empty, yet the tree presents the status in red and underlined,
    // so the look is read from the model's roles.
    EXPECT_EQ(status.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_TRUE(status.data(Qt::FontRole).value<QFont>().underline());
    // B1's batch was added without a report, so its report flag reads as zero.
    EXPECT_FALSE(grid()->value(rowOf(x1), TrackingView::colHasFileReport).toInt());
    EXPECT_TRUE(grid()->value(0, TrackingView::colHasFileReport).isValid());
}

// Reloads twice, first with the current claim's group closed and then with it open, because the
// current position is restored differently: as the group row in the first case, as the claim in
// the second.
TEST_F(TrackingViewTest, ExpandedGroupsSurviveAReload)
{
    const qint32 a = addBatch("A", "N");
    addClaim(a, "A1", "N");
    const qint32 b = addBatch("B", "N");
    const qint32 b1 = addClaim(b, "B1", "N");
    makeView();
    // On screen, as in the program: a current row inside a closed group would open it.
    view->show();
    grid()->setCurrentCell(rowOf(b1), TrackingView::colClaimNumber);
    // The user closes B, which holds the current claim; nothing in it changes, so it stays
    // closed, and its group row is the current one.
    grid()->setGroupExpanded("B", false);
    // Runs the handler from SetUp: save the groups, clear, load, restore.
    main.SetItemType(app::kViewTracking);
    EXPECT_TRUE(grid()->isGroupExpanded("A"));
    EXPECT_FALSE(grid()->isGroupExpanded("B"));
    ASSERT_TRUE(grid()->isGroupRowCurrent());
    EXPECT_EQ(grid()->group(grid()->currentGroup()).value.toString(), "B");

    // Once it is opened again, the claim itself comes back as the current row.
    grid()->setGroupExpanded("B", true);
    grid()->setCurrentCell(rowOf(b1), TrackingView::colClaimNumber);
    main.SetItemType(app::kViewTracking);
    EXPECT_TRUE(grid()->isGroupExpanded("B"));
    // Compared by key, since the row number may differ after a reload.
    EXPECT_EQ(grid()->currentKey().toInt(), b1);
}

// Four batches cover the starting states: all claims processed stays closed, while a batch with a
// "V", "X" or "E" claim starts open. A processed claim beside the rejected one does not close that
// group.
TEST_F(TrackingViewTest, GroupsStartOpenWhereClaimsNeedTheUserOrJustChanged)
{
    const qint32 done = addBatch("20261101001", "P");
    addClaim(done, "P1", "P");
    const qint32 sent = addBatch("20261102001", "V", {}, "000000011");
    const qint32 v1 = addClaim(sent, "V1", "V", "000000011");
    const qint32 rejected = addBatch("20261103001", "X", {}, "000000012");
    addClaim(rejected, "X1", "X", "000000012");
    addClaim(rejected, "P2", "P", "000000012");
    const qint32 open = addBatch("20261104001", "N");
    addClaim(open, "E1", "E");
    makeView();
    EXPECT_FALSE(grid()->isGroupExpanded("20261101001"));
    EXPECT_TRUE(grid()->isGroupExpanded("20261102001"));
    EXPECT_TRUE(grid()->isGroupExpanded("20261103001"));
    EXPECT_TRUE(grid()->isGroupExpanded("20261104001"));
    // The claims of an open group are on screen, not only counted.
    view->show();
    // Group 0 is the batch with the highest number, 20261104001, whose only claim is E1.
    const QModelIndex claimCell = grid()->treeView()->model()->index(
        0, TrackingView::colClaimNumber, grid()->treeView()->model()->index(0, 0));
    EXPECT_EQ(claimCell.data().toString(), "E1");
    EXPECT_GT(grid()->treeView()->visualRect(claimCell).height(), 0);

    // The user closes the batch at the clearinghouse; its answer turns the claim processed,
    // and the changed group opens again at the next load. The untouched one stays shut.
    grid()->setGroupExpanded("20261102001", false);
    // With "P" the batch holds processed claims only, a kind that starts closed, as 20261101001
    // did. Its being open after the reload therefore comes from the changed status, not from the
    // starting rule.
    conn.execute("UPDATE Claims SET Status = 'P' WHERE ClaimID = ?", {v1});
    main.SetItemType(app::kViewTracking);
    EXPECT_TRUE(grid()->isGroupExpanded("20261102001"));
    EXPECT_FALSE(grid()->isGroupExpanded("20261101001"));
}

// Opening a claim while another has unsaved changes saves first, and that save reloads the grid.
// The claim to open must therefore be settled before the save, not read from a row number
// afterwards.
TEST_F(TrackingViewTest, OpenAfterSavingOpensTheClickedClaim)
{
    const qint32 batch = addBatch("B", "N");
    const qint32 editing = addClaim(batch, "CUR", "E");
    const qint32 clicked = addClaim(batch, "CLICKED", "S");
    makeView();
    context.claim.lngCurClaimID = editing;
    context.claim.blnClaimChanged = true;
    boxes->answers = {msgbox::vbYes};
    // The save adds a claim, so the rows shift under the grid when it reloads.
    main.onSaveClaim = [&] {
        // The newest claim sorts first within its batch, so this one pushes the clicked claim down
        // a row.
        addClaim(batch, "NEWER", "S");
        main.SetItemType(app::kViewTracking);
        return true;
    };
    const int row = rowOf(clicked);
    // The row and key are taken before the save runs; after it, only the key still identifies the
    // clicked claim.
    emit grid()->rowDoubleClicked(row, grid()->key(row));
    EXPECT_EQ(context.claim.lngCurClaimID, clicked);
    EXPECT_EQ(context.claim.lngCurBatchID, batch);
    EXPECT_FALSE(context.claim.blnClaimChanged);
    // The two statuses change in opposite directions: the clicked claim goes from "S" to "E", and
    // the claim that was being edited is released from "E" to "O".
    EXPECT_EQ(claimStatus(clicked), "E");
    EXPECT_EQ(claimStatus(editing), "O");
    ASSERT_FALSE(main.switches.empty());
    EXPECT_EQ(main.switches.back(), app::kViewClaimForm);
}

// Covers the ways in which the current claim stays current: the question is cancelled, the save
// fails after Yes, or the claim asked for is already the open one.
TEST_F(TrackingViewTest, OpenQuestionAnswers)
{
    const qint32 batch = addBatch("B", "N");
    const qint32 cur = addClaim(batch, "CUR", "E");
    const qint32 other = addClaim(batch, "OTHER", "S");
    makeView();
    context.claim.lngCurClaimID = cur;
    context.claim.blnClaimChanged = true;

    boxes->answers = {msgbox::vbCancel};
    grid()->setCurrentCell(rowOf(other), TrackingView::colClaimNumber);
    view->OpenTrackedClaim();
    EXPECT_EQ(context.claim.lngCurClaimID, cur);
    EXPECT_EQ(boxes->boxes.back().style, msgbox::vbYesNoCancel | msgbox::vbQuestion);

    boxes->answers = {msgbox::vbYes};
    // A save that returns false must stop the switch; otherwise the unsaved changes would be lost
    // when the other claim loads.
    main.onSaveClaim = [] { return false; };
    view->OpenTrackedClaim();
    EXPECT_EQ(context.claim.lngCurClaimID, cur);
    EXPECT_EQ(claimStatus(other), "S");

    // Opening the current claim again keeps the tabs as they are.
    grid()->setCurrentCell(rowOf(cur), TrackingView::colClaimNumber);
    // Remembers the number of boxes so far, to prove that reopening the current claim asks nothing
    // although it has unsaved changes.
    const size_t asked = boxes->boxes.size();
    view->OpenTrackedClaim();
    EXPECT_EQ(boxes->boxes.size(), asked);
    // The skip flag is true at the moment of the switch and false again afterwards, so a later
    // switch reloads normally.
    EXPECT_TRUE(main.skipReloadAtSwitch.back());
    EXPECT_FALSE(context.claim.blnSkipClaimReload);
    EXPECT_TRUE(context.claim.blnClaimChanged);
}

// Separates the clicked row from the current row: the mark command must act on the first even when
// the current row changes while the menu is open.
TEST_F(TrackingViewTest, PopupActsOnTheRightClickedRow)
{
    const qint32 batch = addBatch("20261201009", "P");
    const qint32 dup = addClaim(batch, "DUP", "D", "000000321");
    const qint32 open = addClaim(batch, "OPN", "O");
    // Refers to no claim by number, yet shares DUP's interchange, which is enough for the grid to
    // count it and enable the errors entry.
    addError("000000321", 2, "UNKNOWN");
    makeView();
    grid()->setCurrentCell(rowOf(open), TrackingView::colClaimNumber);

    choose(app::cmd::kMarkClaimSaved);
    // The cursor moves on while the menu is open: the command still takes the clicked row.
    auto chooser = std::exchange(offeredRunner, {});
    TrackingView::setPopupRunner([&](QMenu& menu, const QPoint& pos) {
        grid()->setCurrentCell(rowOf(open), TrackingView::colClaimNumber);
        return chooser(menu, pos);
    });
    rightClick(rowOf(dup));
    EXPECT_TRUE(offered[app::cmd::kClaimErrors]); // UNKNOWN counts in the grid
    EXPECT_TRUE(offered[app::cmd::kMarkClaimSaved]);
    EXPECT_EQ(claimStatus(dup), "S");
    EXPECT_EQ(claimStatus(open), "O");
    // Marking the claim takes its batch along, from "P" to "S".
    EXPECT_EQ(batchStatus(batch), "S");

    // Installs a new runner before the next click, so the one holding references to this test's
    // locals is not used again.
    choose(app::cmd::kPrintTrackedClaim);
    rightClick(rowOf(open));
    EXPECT_FALSE(offered[app::cmd::kClaimErrors]);
    EXPECT_FALSE(offered[app::cmd::kMarkClaimSaved]);
    // Exactly one print was requested, with the argument 0 rather than a claim id; the claim comes
    // from the current row, checked next.
    EXPECT_EQ(main.prints, std::vector<qint32>{0});
    EXPECT_EQ(grid()->currentKey().toInt(), open); // printing reads the current row

    choose(app::cmd::kBatchProperties);
    rightClick(rowOf(open));
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(boxes->boxes.back().title, "Batch Properties:");
    EXPECT_TRUE(boxes->boxes.back().text.startsWith("Batch: \t\t20261201009\r\n"));
}

// A claim the clearinghouse rejected: Mark as Saved is offered, turns the claim itself to
// "Saved" and shows it so, and its old errors no longer count once it is saved again.
TEST_F(TrackingViewTest, MarkAsSavedOnARejectedClaim)
{
    const qint32 batch = addBatch("20261201010", "X", {}, "000000444");
    const qint32 rejected = addClaim(batch, "REJ", "X", "000000444");
    const qint32 fine = addClaim(batch, "OK1", "P", "000000444");
    addError("000000444", 1, "REJ", "Subscriber's member number is missing");
    main.CurItemType = app::kViewTracking;
    makeView();
    EXPECT_EQ(grid()->value(rowOf(rejected), TrackingView::colErrors).toInt(), 1);
    // Closed on purpose, so that finding it open after the command shows that the view reopened
    // it.
    grid()->setGroupExpanded("20261201010", false);

    choose(app::cmd::kMarkClaimSaved);
    rightClick(rowOf(rejected));
    EXPECT_TRUE(offered[app::cmd::kMarkClaimSaved]);
    EXPECT_EQ(claimStatus(rejected), "S");
    // Only the chosen claim changes; its processed neighbour in the same batch keeps its status
    // although the batch itself becomes "S".
    EXPECT_EQ(claimStatus(fine), "P");
    EXPECT_EQ(batchStatus(batch), "S");
    // The view shows it: the claim's row is current, in its open group, saved, no errors.
    EXPECT_EQ(grid()->currentKey().toInt(), rejected);
    EXPECT_TRUE(grid()->isGroupExpanded("20261201010"));
    EXPECT_EQ(grid()->text(rowOf(rejected), TrackingView::colStatus), "Saved");
    EXPECT_EQ(grid()->value(rowOf(rejected), TrackingView::colErrors).toInt(), 0);

    // The scripted popup returns this entry even when it is disabled, so the boxes are cleared
    // before the menu command is tried on its own.
    choose(app::cmd::kClaimErrors);
    rightClick(rowOf(rejected));
    EXPECT_FALSE(offered[app::cmd::kClaimErrors]);
    // From the menu, where the command is always offered, a clean claim says so.
    boxes->boxes.clear();
    grid()->setCurrentCell(rowOf(rejected), TrackingView::colClaimNumber);
    view->ShowClaimErrors();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "The clearinghouse reported no errors for claim REJ.");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbInformation);
}

// Goes through a refused question, a confirmed deletion that empties the batch, and a claim in
// status "W" that cannot be deleted.
TEST_F(TrackingViewTest, DeleteThroughTheView)
{
    const qint32 batch = addBatch("20261201005", "N");
    const qint32 only = addClaim(batch, "ONLY", "O");
    const qint32 sent = addClaim(addBatch("SENT", "W"), "SENT1", "W");
    makeView();
    context.claim.lngCurClaimID = only;
    context.claim.blnClaimChanged = true;

    boxes->answers = {msgbox::vbNo};
    grid()->setCurrentCell(rowOf(only), TrackingView::colClaimNumber);
    view->DeleteTrackedClaim();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Claims WHERE ClaimID = ?", {only}), 1);

    boxes->answers = {msgbox::vbYes};
    // No row is selected again: after the refusal the same claim is still current.
    view->DeleteTrackedClaim();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Claims WHERE ClaimID = ?", {only}), 0);
    // The notice comes after the question, so it is the last box recorded.
    EXPECT_EQ(boxes->boxes.back().text,
              "Batch Number: '20261201005' became empty and was removed.");
    EXPECT_EQ(rowOf(only), -1);
    // The deleted claim was the open one: its unsaved changes are dropped, so nothing will ask to
    // save them, while the current claim id is left as it was.
    EXPECT_FALSE(context.claim.blnClaimChanged);
    EXPECT_EQ(context.claim.lngCurClaimID, only);

    boxes->boxes.clear();
    // Yes is queued so that a confirmation, if one were asked, would go through. The single
    // exclamation box and the surviving row show that the deletion was refused.
    boxes->answers = {msgbox::vbYes};
    grid()->setCurrentCell(rowOf(sent), TrackingView::colClaimNumber);
    view->DeleteTrackedClaim();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Claims WHERE ClaimID = ?", {sent}), 1);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
}

// A "Batch: ..." row names no claim, so the claim commands leave it alone; the batch
// properties are those of its batch.
TEST_F(TrackingViewTest, GroupRowActsOnlyOnItsBatch)
{
    addClaim(addBatch("B1", "N"), "C1", "O");
    addClaim(addBatch("B2", "N"), "C2", "O");
    makeView();
    // An index without a parent addresses the top level, so row 1 is the second group row and not
    // a claim.
    grid()->treeView()->setCurrentIndex(grid()->treeView()->model()->index(1, 2));
    ASSERT_TRUE(grid()->isGroupRowCurrent());
    ASSERT_EQ(grid()->currentGroup(), 1);
    view->OpenTrackedClaim();
    view->DeleteTrackedClaim();
    view->MarkClaimSaved();
    // Silence is part of the rule: on a group row the claim commands neither ask, warn, switch the
    // view nor delete.
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(main.switches.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Claims"), 2);

    view->ShowBatchProperties();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, "Batch Properties:");
    // The expected number is read from the group itself, so the test does not depend on which
    // batch comes second.
    const QString batch = grid()->group(1).text;
    EXPECT_TRUE(batch == "B1" || batch == "B2") << batch.toStdString();
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("Batch: \t\t" + batch + "\r\n"))
        << boxes->boxes[0].text.toStdString();
}

// Follows the report click through its outcomes: a usable report, text that is not well-formed
// XML, XML without the expected element, and a batch that no longer exists.
TEST_F(TrackingViewTest, CellClicksOpenStatusAndReport)
{
    const qint32 withReport =
        addBatch("R", "P", "<Envelope><FileReport><FileInfo/></FileReport></Envelope>");
    const qint32 claim = addClaim(withReport, "C", "P");
    // The element is never closed, so parsing fails before the viewer is reached.
    const qint32 bad = addBatch("BAD", "X", "<FileReport>");
    const qint32 badClaim = addClaim(bad, "D", "X");
    makeView();
    QString shownStatus;
    // The hook sees each dialog that is opened, and the label check lets it ignore those without a
    // status name.
    context.dialogs.set([&](QDialog& d) {
        if (auto* label = d.findChild<QLabel*>("lblStatusName"))
            shownStatus = label->text();
    });
    emit grid()->cellClicked(rowOf(claim), TrackingView::colStatus);
    EXPECT_EQ(shownStatus, "Processed by CH");

    emit grid()->cellClicked(rowOf(claim), TrackingView::colHasFileReport);
    EXPECT_EQ(FakeViewer::shown, QStringList{"FileReport+window"});

    emit grid()->cellClicked(rowOf(badClaim), TrackingView::colHasFileReport);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Invalid File Report Text"));

    // A report without its element: the viewer's own error reaches the box.
    conn.execute("UPDATE ClaimBatches SET FileReportXML = '<Other/>' WHERE BatchID = ?", {bad});
    // This text parses, but it has no FileReport element, so the viewer gets an empty node and
    // throws; the second error box carries its words.
    view->ShowBatchFileReport(bad);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains("Object required, line: 1"));

    // Deleted after the icon was drawn: nothing at all.
    conn.execute("DELETE FROM ClaimBatches WHERE BatchID = ?", {bad});
    view->ShowBatchFileReport(bad);
    EXPECT_EQ(errors.size(), 2);
    // Still the one successful report from the start; the failed attempts added nothing.
    EXPECT_EQ(FakeViewer::shown.size(), 1);
}

// Removing the database view makes the load fail. The rows already on screen must survive, and the
// wait cursor must be gone before the error box appears.
TEST_F(TrackingViewTest, FailedLoadKeepsTheRowsAndSaysWhy)
{
    addClaim(addBatch("B", "N"), "C", "O");
    makeView();
    ASSERT_EQ(grid()->rowCount(), 1);
    conn.execute("DROP VIEW ViewClaims2");
    bool hourglassOverBox = false;
    // The handler already in place is kept and called from the new one, so that the box is still
    // recorded in errors.
    auto record = boxes->onShow;
    boxes->onShow = [&](const msgbox::Recorder::Box& box) {
        hourglassOverBox = QApplication::overrideCursor() != nullptr;
        record(box);
    };
    view->LoadTrackingGrid();
    // This alone would also hold if no box had been shown; the check on errors.size() below proves
    // that one was.
    EXPECT_FALSE(hourglassOverBox);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(grid()->rowCount(), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Source: Preparing Batches"));
}

TEST_F(TrackingViewTest, RegistersItsSlots)
{
    // The composition root's call fills the context's slots.
    tracking::install(context);
    const app::Tracking& views = context.tracking;
    ASSERT_TRUE(views.trackingView);
    ASSERT_TRUE(views.loadTrackingGrid && views.openTrackedClaim && views.showViewOptions);
    addClaim(addBatch("B", "N"), "C", "O");
    // Made without a parent, so the test owns the widget and has to delete it.
    std::unique_ptr<QWidget> hosted(views.trackingView(nullptr));
    auto* hostedGrid = hosted->findChild<grid::DataGrid*>("jsBatches");
    ASSERT_NE(hostedGrid, nullptr);
    // The slots work on the view the factory made.
    views.loadTrackingGrid();
    // The row can only have arrived through loadTrackingGrid, which takes no view argument and so
    // has to find the view made by the factory.
    EXPECT_EQ(hostedGrid->rowCount(), 1);
}

// Both claims are stored with status "W". What tells them apart is an Outbox row whose DocNo
// equals the batch number, so "Queued" is derived at load time and is not a stored claim status.
TEST_F(TrackingViewTest, AClaimWhoseDocumentIsStillQueuedSaysSo)
{
    const qint32 queued = addBatch("Q1", "W");
    const qint32 queuedClaim = addClaim(queued, "C1", "W");
    const qint32 sent = addBatch("S1", "W");
    const qint32 sentClaim = addClaim(sent, "C2", "W");
    // The post of Q1's document failed: it is still in the outbox.
    conn.execute("INSERT INTO Outbox (Username, DocNo, DocID, Body, Errors) VALUES "
                 "('U', 'Q1', 1, '<x/>', 1)");
    makeView();
    EXPECT_EQ(grid()->text(rowOf(queuedClaim), TrackingView::colStatus), "Queued");
    EXPECT_EQ(grid()->text(rowOf(sentClaim), TrackingView::colStatus), "Waiting Ack");

    QString name;
    // The dialog must give the same derived name as the grid cell, not the name belonging to the
    // stored "W".
    context.dialogs.set([&](QDialog& d) { name = d.findChild<QLabel*>("lblStatusName")->text(); });
    emit grid()->cellClicked(rowOf(queuedClaim), TrackingView::colStatus);
    EXPECT_EQ(name, "Queued");

    // Once the document is accepted the same claim waits for its acknowledgement.
    conn.execute("DELETE FROM Outbox");
    // Claims was not touched; emptying the outbox and loading again is enough to change the text.
    view->LoadTrackingGrid();
    EXPECT_EQ(grid()->text(rowOf(queuedClaim), TrackingView::colStatus), "Waiting Ack");
}
