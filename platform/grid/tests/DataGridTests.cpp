#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace grid;

namespace {

class DataGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        grid.setObjectName("jsDetail");
        grid.setWarningHandler([this](QWidget*, const QString& m) { warnings.append(m); });
        grid.resize(600, 300);
    }

    // The open editor of a column; closed ones linger until deferred deletes run.
    template <class T = QWidget> T* openEditor(const QString& key)
    {
        for (T* w : grid.view()->viewport()->findChildren<T*>("editor_" + key))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    void show()
    {
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Types into the cell as a user does: open the editor, set its text, press Enter.
    void typeInto(int row, int column, const QString& text)
    {
        ASSERT_TRUE(grid.setCurrentCell(row, column));
        QAbstractItemView* v = grid.view();
        v->edit(v->currentIndex());
        QWidget* editor = openEditor(grid.model()->column(column).key);
        ASSERT_NE(editor, nullptr);
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        else
            static_cast<QLineEdit*>(editor)->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // Enter commits through a queued call
    }

    DataGrid grid;
    QStringList warnings;
};

} // namespace

TEST_F(DataGridTest, DelegateEditsEachKind)
{
    grid.setColumns({
        {.key = "Code", .caption = "Code", .upperCase = true},
        {.key = "Qty", .caption = "Qty", .kind = ColumnKind::Number},
        {.key = "Rate", .caption = "Rate", .kind = ColumnKind::Money},
        {.key = "When", .caption = "When", .kind = ColumnKind::Date},
        {.key = "Area",
         .caption = "Area",
         .dropDown = DropDown::ListOnly,
         .valueList = {{"01", "Maxillary"}, {"02", "Mandibular"}}},
        {.key = "Done", .caption = "Done", .kind = ColumnKind::Check},
    });
    grid.setRows({{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0}});
    show();
    typeInto(0, 0, "d0120");
    typeInto(0, 1, "2");
    typeInto(0, 2, "12.5");
    typeInto(0, 3, "03/07/2024");
    typeInto(0, 4, "Mandibular");
    ASSERT_TRUE(grid.setCurrentCell(0, 5));
    QTest::keyClick(grid.view(), Qt::Key_Space);

    EXPECT_EQ(grid.value(0, 0), "D0120");
    EXPECT_EQ(grid.value(0, 1), qlonglong(2));
    EXPECT_EQ(grid.value(0, 2), qint64(125000));
    EXPECT_EQ(grid.text(0, 2), "12.50");
    EXPECT_EQ(grid.value(0, 3), QDate(2024, 3, 7));
    EXPECT_EQ(grid.value(0, 4), "02");
    EXPECT_EQ(grid.text(0, 4), "Mandibular");
    EXPECT_EQ(grid.value(0, 5), 1);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(DataGridTest, RefusedCellKeepsOldValueAndCursor)
{
    grid.setColumns({{.key = "A", .caption = "A"}, {.key = "B", .caption = "B"}});
    grid.setRows({{"old", "x"}});
    grid.setCellCheck([](CellUpdate& u) {
        if (u.column == 0 && u.value.toString() == "bad") {
            u.cancel = true;
            u.message = "Please type a valid Procedure Code.";
        }
    });
    show();
    ASSERT_TRUE(grid.setCurrentCell(0, 0));
    QAbstractItemView* v = grid.view();
    v->edit(v->currentIndex());
    auto* editor = openEditor<QLineEdit>("A");
    ASSERT_NE(editor, nullptr);
    editor->setText("bad");
    QTest::keyClick(editor, Qt::Key_Tab); // Tab would move on to column B
    EXPECT_EQ(grid.value(0, 0), "old");
    EXPECT_EQ(warnings, QStringList{"Please type a valid Procedure Code."});
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentColumn(), 0);
}

TEST_F(DataGridTest, OwnerKeepsTheCursorOnAMarkedCell)
{
    grid.setColumns({{.key = "A", .caption = "A"}, {.key = "B", .caption = "B"}});
    grid.setRows({{"", ""}});
    grid.addStyle("Red", {.foreground = Qt::red});
    QObject::connect(&grid, &DataGrid::cellChanged, &grid, [this](int row, int c) {
        grid.setCellStyle(row, c, "Red");
        grid.setCurrentColumn(c);
    });
    show();
    ASSERT_TRUE(grid.setCurrentCell(0, 0));
    QAbstractItemView* v = grid.view();
    v->edit(v->currentIndex());
    auto* editor = openEditor<QLineEdit>("A");
    ASSERT_NE(editor, nullptr);
    editor->setText("warned");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid.value(0, 0), "warned"); // a warning keeps the value
    EXPECT_EQ(grid.currentColumn(), 0);
}

TEST_F(DataGridTest, RowCheckKeepsTheCursorInTheRow)
{
    grid.setColumns({{.key = "A", .caption = "A"}, {.key = "B", .caption = "B"}});
    grid.setRows({{"1", ""}, {"2", ""}});
    grid.setRowCheck([this](RowUpdate& u) {
        if (grid.value(u.row, 1).toString().isEmpty()) {
            u.cancel = true;
            u.message = "Please type a Procedure Code";
        }
    });
    QSignalSpy rowChanged(&grid, &DataGrid::rowChanged);
    show();
    typeInto(0, 0, "1b");
    ASSERT_EQ(grid.value(0, 0).toString().toStdString(), "1b");
    ASSERT_EQ(grid.editRow(), 0);
    ASSERT_TRUE(grid.setCurrentCell(0, 0));
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(warnings, QStringList{"Please type a Procedure Code"});

    // A click on the other row is refused the same way.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(grid.view()->model()->index(1, 1)).center());
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(warnings.size(), 2);

    // The value typed in the open editor counts before the row is judged.
    ASSERT_TRUE(grid.setCurrentCell(0, 1));
    QAbstractItemView* v = grid.view();
    v->edit(v->currentIndex());
    auto* editor = openEditor<QLineEdit>("B");
    ASSERT_NE(editor, nullptr);
    editor->setText("D0120");
    EXPECT_TRUE(grid.commitRow());
    EXPECT_EQ(grid.value(0, 1), "D0120");
    EXPECT_EQ(rowChanged.count(), 1);
    EXPECT_EQ(grid.editRow(), -1);
}

TEST_F(DataGridTest, NewLineTakesRowsUpToTheLimit)
{
    grid.setColumns({{.key = "A", .caption = "A"}});
    grid.setAllowAddNew(true);
    grid.setRowLimit(2, "HIPAA standard allows only 50 service lines per claim.\r\n"
                        "Please create a new claim.");
    grid.setRows({{"1"}});
    show();
    typeInto(1, 0, "2");
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(grid.commitRow());
    grid.setCurrentNewRow(0);
    ASSERT_TRUE(grid.isNewRowCurrent());
    QAbstractItemView* v = grid.view();
    v->edit(v->currentIndex());
    auto* editor = openEditor<QLineEdit>("A");
    ASSERT_NE(editor, nullptr);
    editor->setText("3");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(warnings, QStringList{"HIPAA standard allows only 50 service lines per claim.\r\n"
                                    "Please create a new claim."});
    EXPECT_EQ(grid.pendingChanges().added.size(), 1u);
}

TEST_F(DataGridTest, DeleteKeyAsksFirstAndKeepsTheDeletePending)
{
    grid.setColumns({{.key = "ID", .caption = "ID"}});
    grid.setAllowDelete(true);
    grid.setRows({{"1"}, {"2"}});
    bool cancel = true;
    grid.setBeforeDelete([&](const QList<int>&, bool& c) { c = cancel; });
    QSignalSpy deleted(&grid, &DataGrid::rowsDeleted);
    show();
    ASSERT_TRUE(grid.setCurrentCell(1, 0));
    QTest::keyClick(grid.view(), Qt::Key_Delete);
    EXPECT_EQ(grid.rowCount(), 2);
    cancel = false;
    QTest::keyClick(grid.view(), Qt::Key_Delete);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(deleted.count(), 1);
    ASSERT_EQ(grid.pendingChanges().deleted.size(), 1u);
    EXPECT_EQ(grid.pendingChanges().deleted[0][0], "2");
    grid.cancelPendingChanges();
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(DataGridTest, RightClickAfterSortingNamesTheRowUnderThePointer)
{
    grid.setColumns({{.key = "ClaimID", .caption = "ClaimID", .visible = false},
                     {.key = "Patient", .caption = "Patient"}});
    grid.setReadOnly(true);
    grid.setSortable(true);
    grid.setKeyColumn(0);
    grid.setRows({{10, "CARLA"}, {11, "ANNA"}, {12, "BEN"}});
    grid.sortBy(1, Qt::AscendingOrder);
    QSignalSpy right(&grid, &DataGrid::rowRightClicked);
    QSignalSpy dbl(&grid, &DataGrid::rowDoubleClicked);
    show();
    QAbstractItemView* v = grid.view();
    const QPoint top = v->visualRect(v->model()->index(0, 1)).center();
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, top);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.at(0).at(0).toInt(), 1);
    EXPECT_EQ(right.at(0).at(1).toInt(), 11); // ANNA sorts first
    EXPECT_EQ(grid.currentKey().toInt(), 11);

    // The order survives a reload.
    grid.setRows({{20, "ZED"}, {21, "ADA"}});
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, top);
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl.at(0).at(1).toInt(), 21);
}

TEST_F(DataGridTest, GroupsInTheAskedOrderWithCaptionsAndCounts)
{
    grid.setColumns({{.key = "BatchID", .caption = "BatchID", .visible = false},
                     {.key = "BatchNumber", .caption = "Batch"},
                     {.key = "ClaimTotal", .caption = "Charges", .kind = ColumnKind::Money}});
    grid.setReadOnly(true);
    grid.setGroupCaption([this](const GroupInfo& g) {
        qint64 sum = 0;
        for (int r : g.rows)
            sum += grid.value(r, 2).toLongLong();
        return g.caption + ", Claims: " + QString::number(g.rows.size()) +
               ", Amount: " + QString::number(sum / 10000.0, 'f', 2);
    });
    grid.setGroupBy(1, Qt::DescendingOrder);
    grid.setRows({{1, "B-1", qint64(100000)},
                  {2, "B-3", qint64(5000)},
                  {1, "B-1", qint64(25000)},
                  {3, "B-2", qint64(0)}});
    show();
    ASSERT_EQ(grid.groupCount(), 3);
    EXPECT_EQ(grid.group(0).value, "B-3");
    EXPECT_EQ(grid.group(1).value, "B-2");
    EXPECT_EQ(grid.group(2).value, "B-1");
    EXPECT_EQ(grid.group(2).rows, (QList<int>{0, 2}));
    QAbstractItemModel* m = grid.view()->model();
    EXPECT_EQ(m->index(2, 1).data().toString(), "Batch: B-1, Claims: 2, Amount: 12.50");
    EXPECT_EQ(m->rowCount(m->index(2, 0)), 2);

    // Expanded groups stay expanded across a reload; a group row is no data row.
    grid.setGroupExpanded("B-1", true);
    grid.setRows({{1, "B-1", qint64(1)}, {4, "B-4", qint64(2)}});
    EXPECT_EQ(grid.expandedGroups(), QVariantList{"B-1"});
    grid.view()->setCurrentIndex(m->index(0, 1));
    EXPECT_TRUE(grid.isGroupRowCurrent());
    EXPECT_EQ(grid.currentRow(), -1);
    QSignalSpy right(&grid, &DataGrid::rowRightClicked);
    QTest::mouseClick(grid.view()->viewport(), Qt::RightButton, {},
                      grid.view()->visualRect(m->index(0, 1)).center());
    EXPECT_EQ(right.count(), 0);
}

TEST_F(DataGridTest, CellButtonAndIconColumns)
{
    grid.setColumns({{.key = "Replacement", .caption = "", .width = 40, .cellButton = true},
                     {.key = "HasFileReport",
                      .caption = "",
                      .kind = ColumnKind::Icon,
                      .icon = [](int, const QVariant& v) {
                          QPixmap p(16, 16);
                          p.fill(Qt::blue);
                          return v.toInt() != 0 ? QIcon(p) : QIcon();
                      }}});
    grid.setRows({{"R", 1}, {"", 0}});
    QSignalSpy button(&grid, &DataGrid::cellButtonClicked);
    show();
    QAbstractItemView* v = grid.view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(1, 0)).center());
    ASSERT_EQ(button.count(), 1);
    EXPECT_EQ(button.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(v->model()->index(0, 1).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(v->model()->index(1, 1).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(v->model()->flags(v->model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(DataGridTest, ColumnsFitTheWidthInProportionAndCannotBeResized)
{
    grid.setColumns({{.key = "A", .caption = "A", .width = 30},
                     {.key = "H", .caption = "H", .visible = false},
                     {.key = "B", .caption = "B", .width = 30},
                     {.key = "C", .caption = "C", .width = 60}});
    grid.setFitColumns(true);
    show();
    const int available = grid.tableView()->viewport()->width();
    EXPECT_EQ(grid.columnWidth(0) + grid.columnWidth(2) + grid.columnWidth(3), available);
    EXPECT_EQ(grid.columnWidth(0), grid.columnWidth(2));
    EXPECT_NEAR(grid.columnWidth(3), 2 * grid.columnWidth(0), 3); // the rest goes to the last
    EXPECT_EQ(grid.tableView()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_FALSE(grid.tableView()->horizontalHeader()->sectionsMovable());
}

TEST_F(DataGridTest, EveryKeyIsReportedOnce)
{
    grid.setColumns(
        {{.key = "Payer", .caption = "Payer", .upperCase = true}, {.key = "No", .caption = "No"}});
    grid.setRows({{"", ""}});
    QStringList keys;
    QObject::connect(&grid, &DataGrid::keyDown, &grid,
                     [&](int key, Qt::KeyboardModifiers, const QString& text) {
                         keys << (key == Qt::Key_F5 ? QString("F5") : text);
                     });
    show();
    ASSERT_TRUE(grid.setCurrentCell(0, 0));
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_A); // opens the editor with this key
    auto* editor = openEditor<QLineEdit>("Payer");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_B);
    QTest::keyClick(editor, Qt::Key_F5); // not the editor's key: it travels up to the view
    EXPECT_EQ(keys, (QStringList{"a", "b", "F5"}));
    EXPECT_EQ(editor->text(), "AB");
}

TEST_F(DataGridTest, ColumnChosenByAPassingRowCheckAppliesToTheNextRow)
{
    grid.setColumns(
        {{.key = "A", .caption = "A"}, {.key = "B", .caption = "B"}, {.key = "C", .caption = "C"}});
    grid.setRows({{"1", "", ""}, {"2", "", ""}});
    grid.setRowCheck([this](RowUpdate&) { grid.setCurrentColumn(0); });
    show();
    typeInto(0, 2, "x");
    ASSERT_TRUE(grid.setCurrentCell(0, 2));
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 0);
}

TEST_F(DataGridTest, PickedValueGoesInLikeATypedOneOverAnOpenEditor)
{
    grid.setColumns({{.key = "ProcedureCode", .caption = "Code"}});
    grid.setRows({{"D0120"}});
    QStringList checked;
    grid.setCellCheck([&](CellUpdate& u) { checked << u.value.toString(); });
    QSignalSpy changed(&grid, &DataGrid::cellChanged);
    show();
    ASSERT_TRUE(grid.setCurrentCell(0, 0));
    grid.view()->edit(grid.view()->currentIndex());
    auto* editor = openEditor<QLineEdit>("ProcedureCode");
    ASSERT_NE(editor, nullptr);
    editor->setText("D01");
    EXPECT_TRUE(grid.editCell(0, 0, "D0150"));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.value(0, 0), "D0150");
    EXPECT_EQ(checked, QStringList{"D0150"});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(openEditor("ProcedureCode"), nullptr);
}

TEST_F(DataGridTest, DateCellOffersACalendar)
{
    grid.setColumns({{.key = "ServiceDate", .caption = "Date", .kind = ColumnKind::Date}});
    grid.setRows({{QDate(2024, 3, 7)}});
    show();
    ASSERT_TRUE(grid.setCurrentCell(0, 0));
    grid.view()->edit(grid.view()->currentIndex());
    auto* editor = openEditor<QLineEdit>("ServiceDate");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "03/07/2024");
    auto* pick = editor->findChild<QAction*>("pickDate");
    ASSERT_NE(pick, nullptr);
    pick->trigger();
    auto* calendar = editor->findChild<QCalendarWidget*>("calendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 7));
    emit calendar->clicked(QDate(2024, 4, 1));
    EXPECT_EQ(editor->text(), "04/01/2024");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.value(0, 0), QDate(2024, 4, 1));
}

TEST_F(DataGridTest, EscapeTakesBackANewRowAndSortingKeepsGroups)
{
    grid.setColumns({{.key = "A", .caption = "A"}, {.key = "B", .caption = "B"}});
    grid.setAllowAddNew(true);
    grid.setAllowDelete(true);
    grid.setRows({{"1", "x"}});
    show();
    typeInto(1, 0, "2");
    ASSERT_EQ(grid.rowCount(), 2);
    ASSERT_TRUE(grid.setCurrentCell(1, 1));
    grid.view()->edit(grid.view()->currentIndex());
    auto* editor = openEditor<QLineEdit>("B");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);      // the editor goes
    QTest::keyClick(grid.view(), Qt::Key_Escape); // then the new row
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_FALSE(grid.hasPendingChanges());

    // Deleting the row in edit writes it off as it was loaded.
    typeInto(0, 1, "y");
    ASSERT_TRUE(grid.setCurrentCell(0, 0));
    QTest::keyClick(grid.view(), Qt::Key_Delete);
    ASSERT_EQ(grid.pendingChanges().deleted.size(), 1u);
    EXPECT_EQ(grid.pendingChanges().deleted[0][1], "x");

    grid.setAllowAddNew(false);
    grid.setRows({{"b", "2"}, {"a", "9"}, {"b", "1"}});
    grid.setSortable(true);
    grid.setGroupBy(0, Qt::AscendingOrder);
    grid.sortBy(1, Qt::DescendingOrder);
    ASSERT_EQ(grid.groupCount(), 2);
    EXPECT_EQ(grid.group(0).value, "a");
    EXPECT_EQ(grid.group(1).rows, (QList<int>{0, 2}));
    grid.sortBy(1, Qt::AscendingOrder);
    EXPECT_EQ(grid.group(1).rows, (QList<int>{2, 0}));
}

TEST_F(DataGridTest, NarrowingTheChoicesRefreshesTheOpenDropDown)
{
    const ValueList payers{{1, "ACME DENTAL"}, {2, "BETA CARE"}, {3, "ACORN PLAN"}};
    grid.setColumns({{.key = "PayerID",
                      .caption = "Payer",
                      .dropDown = DropDown::ListOnly,
                      .valueList = payers,
                      .upperCase = true}});
    grid.setRows({{2}});
    QSignalSpy notInList(&grid, &DataGrid::notInList);
    show();
    EXPECT_EQ(grid.text(0, 0), "BETA CARE");
    ASSERT_TRUE(grid.setCurrentCell(0, 0));
    grid.view()->edit(grid.view()->currentIndex());
    auto* combo = openEditor<QComboBox>("PayerID");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    combo->setEditText("AC");
    grid.setChoiceList(0, {payers[0], payers[2]});
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "AC");
    EXPECT_EQ(grid.text(0, 0), "BETA CARE"); // other rows keep their names
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(notInList.count(), 1);
    EXPECT_EQ(grid.value(0, 0), 2);
    EXPECT_TRUE(grid.editCell(0, 0, "acorn plan"));
    EXPECT_EQ(grid.value(0, 0), 3);
}

// Group rows of a grid whose key columns come first and are hidden, as the tracking
// view's: drawn as tall as a claim row, with their caption and an expand mark that works.
TEST_F(DataGridTest, GroupRowsShowCaptionAndAnExpandMarkBehindHiddenKeyColumns)
{
    grid.setColumns({{.key = "BatchID", .caption = "BatchID", .visible = false},
                     {.key = "ClaimID", .caption = "ClaimID", .visible = false},
                     {.key = "BatchNumber", .caption = "Batch", .width = 60},
                     {.key = "ClaimTotal", .caption = "Charges", .kind = ColumnKind::Money}});
    grid.setReadOnly(true);
    grid.setGroupBy(2, Qt::DescendingOrder);
    grid.setGroupCaption([](const GroupInfo& g) {
        return g.caption + ", Claims: " + QString::number(g.rows.size());
    });
    grid.setRows({{1, 1, "B-1", qint64(100000)}, {2, 2, "B-3", qint64(5000)}});
    show();
    auto* tree = grid.treeView();
    QAbstractItemModel* m = tree->model();
    grid.setGroupExpanded("B-1", true);
    const QRect child = tree->visualRect(m->index(0, 2, m->index(1, 0)));
    ASSERT_FALSE(child.isEmpty());
    const QImage image = tree->viewport()->grab().toImage();
    const QColor base = tree->palette().color(QPalette::Base);
    const auto inked = [&](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(image.pixel(x, y)) != base)
                    ++count;
        return count;
    };
    const int markLeft = tree->header()->sectionViewportPosition(2);
    for (int g = 0; g < 2; ++g) {
        const QRect row = tree->visualRect(m->index(g, 2));
        EXPECT_GE(row.height(), child.height()) << g;
        const QRect mark(markLeft, row.top(), tree->indentation(), row.height());
        EXPECT_GT(inked(mark), 4) << g;
        // The caption runs on past the narrow batch column.
        EXPECT_GT(inked(QRect(row.right() + 1, row.top(), 100, row.height())), 4)
            << "caption cut at the batch column, group " << g;
    }
    // A click on the mark opens the group.
    EXPECT_FALSE(grid.isGroupExpanded("B-3"));
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, {},
        QPoint(markLeft + tree->indentation() / 2, tree->visualRect(m->index(0, 2)).center().y()));
    EXPECT_TRUE(grid.isGroupExpanded("B-3"));
}

TEST(DataGridKeys, TabLeavesTheGridAfterItsLastCell)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* g = new DataGrid(&window);
    auto* after = new QLineEdit(&window);
    before->setObjectName("before");
    after->setObjectName("after");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(g);
    layout->addWidget(after);
    g->setColumns(
        {Column{.key = "A"}, Column{.key = "B"}, Column{.key = "Hidden", .visible = false}});
    g->setRows({{"a1", "b1", "h1"}, {"a2", "b2", "h2"}});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Inside the grid Tab moves from cell to cell.
    ASSERT_TRUE(g->setCurrentCell(0, 1));
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_Tab);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 0);
    EXPECT_TRUE(g->view()->hasFocus());

    // After the last cell it leaves the grid, and Shift+Tab before the first does too.
    ASSERT_TRUE(g->setCurrentCell(1, 1));
    QTest::keyClick(g->view(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    g->view()->setFocus();
    ASSERT_TRUE(g->setCurrentCell(0, 0));
    QTest::keyClick(g->view(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());

    // An editor open on the last cell: Tab commits it and leaves the grid.
    g->view()->setFocus();
    ASSERT_TRUE(g->setCurrentCell(1, 1));
    g->view()->edit(g->view()->currentIndex());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    static_cast<QLineEdit*>(editor)->setText("b2x");
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->value(1, 1).toString(), "b2x");
    EXPECT_TRUE(after->hasFocus());
}

TEST(DataGridKeys, TabLeavesFromTheUntouchedNewLine)
{
    QWidget window;
    auto* g = new DataGrid(&window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(g);
    layout->addWidget(after);
    g->setColumns({Column{.key = "A"}, Column{.key = "B"}});
    g->setAllowAddNew(true);
    g->setRows({{"a1", "b1"}});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(g->setCurrentCell(0, 1));
    g->view()->setFocus();
    QTest::keyClick(g->view(), Qt::Key_Tab); // on to the line for a new row
    EXPECT_TRUE(g->isNewRowCurrent());
    EXPECT_TRUE(g->view()->hasFocus());
    QTest::keyClick(g->view(), Qt::Key_Tab); // nothing typed there: the grid is done
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(g->rowCount(), 1);
}
