#include "platform/grid/GridModel.h"

#include <QFont>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace grid;

namespace {

ValueList surfaces()
{
    return {{"B", "Buccal"}, {"L", "Lingual"}, {"M", "Mesial"}};
}

// Text, number, money, date, check, list-only and editable drop-downs: one of each.
QList<Column> kindColumns()
{
    return {
        {.key = "Name", .caption = "Name"},
        {.key = "Qty", .caption = "Qty", .kind = ColumnKind::Number, .decimals = 2},
        {.key = "Rate", .caption = "Rate", .kind = ColumnKind::Money},
        {.key = "ServiceDate", .caption = "Date", .kind = ColumnKind::Date},
        {.key = "Done", .caption = "Done", .kind = ColumnKind::Check},
        {.key = "Surface",
         .caption = "Surface",
         .dropDown = DropDown::ListOnly,
         .valueList = surfaces()},
        {.key = "Tooth",
         .caption = "Tooth",
         .dropDown = DropDown::Editable,
         .valueList = {{"1", "1"}, {"AS", "AS"}}},
    };
}

class GridModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        model.setColumns(kindColumns());
        model.setWarn([this](const QString& m) { warnings.append(m); });
    }

    GridModel model;
    QStringList warnings;
};

} // namespace

TEST_F(GridModelTest, ShowsEachKind)
{
    model.setRows({{"ANNA", 1.5, qint64(123450), QDate(2024, 3, 7), 1, "L", "AS"},
                   {QVariant(), 2, qint64(-5000), "2023-12-01 00:00:00", 0, "X", "9"}});
    struct Case
    {
        int row, column;
        const char* shown;
    } cases[] = {
        {0, 0, "ANNA"},    {0, 1, "1.50"},       {0, 2, "12.35"}, {0, 3, "03/07/2024"},
        {0, 5, "Lingual"}, {0, 6, "AS"},         {1, 0, ""},      {1, 1, "2.00"},
        {1, 2, "-0.50"},   {1, 3, "12/01/2023"}, {1, 5, "X"}, // a stored value that is not listed
                                                              // shows itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.text(c.row, c.column), c.shown) << c.row << "," << c.column;
    EXPECT_EQ(model.data(model.index(0, 4), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 4), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(GridModelTest, UserEditsAreConvertedToTheColumnKind)
{
    model.setRows({{"", 0, qint64(0), QVariant(), 0, QVariant(), QVariant()}});
    struct Case
    {
        int column;
        QVariant typed;
        QVariant stored;
    } cases[] = {
        {0, "Bob", "Bob"},
        {1, "3", qlonglong(3)},
        {1, "2.5", 2.5},
        {1, "abc", "abc"}, // kept as typed so the check can report it
        {2, "12.5", qint64(125000)},
        {2, "-1,000.25", qint64(-10002500)},
        {2, "1.23456", "1.23456"}, // more decimals than currency holds
        {3, "02/29/2024", QDate(2024, 2, 29)},
        {3, "02/30/2024", "02/30/2024"},
        {4, QVariant(Qt::Checked), 1},
        {5, "mesial", "M"}, // by the shown text, any case
        {5, "B", "B"},      // by the value
        {6, "MS", "MS"},    // editable: free text
        {6, "", QVariant()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(model.setData(model.index(0, c.column), c.typed,
                                  c.column == 4 ? Qt::CheckStateRole : Qt::EditRole))
            << c.column << " " << c.typed.toString().toStdString();
        EXPECT_EQ(model.value(0, c.column), c.stored) << c.typed.toString().toStdString();
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(GridModelTest, ListOnlyDropDownRefusesUnknownText)
{
    model.setRows({{"", 0, qint64(0), QVariant(), 0, "B", QVariant()}});
    QSignalSpy notInList(&model, &GridModel::notInList);
    EXPECT_FALSE(model.setData(model.index(0, 5), "Occlusal", Qt::EditRole));
    EXPECT_EQ(model.value(0, 5), "B");
    ASSERT_EQ(notInList.count(), 1);
    EXPECT_EQ(notInList.at(0).at(2).toString(), "Occlusal");
    EXPECT_EQ(model.text(0, 5), "Buccal");
}

TEST_F(GridModelTest, NarrowedChoicesStillShowEveryListedText)
{
    model.setRows({{"", 0, qint64(0), QVariant(), 0, "B", QVariant()}});
    model.setChoiceList(5, {{"M", "Mesial"}});
    EXPECT_EQ(model.text(0, 5), "Buccal");
    EXPECT_FALSE(model.setData(model.index(0, 5), "Lingual", Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 5), "Mesial", Qt::EditRole));
    EXPECT_EQ(model.value(0, 5), "M");
}

TEST_F(GridModelTest, CellCheckRefusesWithItsMessageAndKeepsTheOldValue)
{
    model.setRows({{"OLD", 0, qint64(0), QVariant(), 0, QVariant(), QVariant()}});
    model.setCellCheck([](CellUpdate& u) {
        if (u.value.toString().contains('!')) {
            u.cancel = true;
            u.message = "No exclamations.";
        }
    });
    QSignalSpy refused(&model, &GridModel::editRefused);
    QSignalSpy changed(&model, &GridModel::cellChanged);
    EXPECT_FALSE(model.setData(model.index(0, 0), "NEW!", Qt::EditRole));
    EXPECT_EQ(model.value(0, 0), "OLD");
    EXPECT_EQ(warnings, QStringList{"No exclamations."});
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.editRow(), -1);
    EXPECT_FALSE(model.hasPendingChanges());
}

TEST_F(GridModelTest, CellCheckCanCleanTheValueAndWarnWithoutRefusing)
{
    model.setRows({{"", 0, qint64(0), QVariant(), 0, QVariant(), QVariant()}});
    model.setCellCheck([this](CellUpdate& u) {
        u.value = u.value.toString().trimmed().remove('\'');
        if (u.value.toString().size() > 3) {
            u.message = "Too long.";
            model.setCellStyle(u.row, u.column, "Red");
        }
    });
    QSignalSpy changed(&model, &GridModel::cellChanged);
    EXPECT_TRUE(model.setData(model.index(0, 0), "  D0'120 ", Qt::EditRole));
    EXPECT_EQ(model.value(0, 0), "D0120");
    EXPECT_EQ(warnings, QStringList{"Too long."});
    EXPECT_EQ(model.cellStyle(0, 0), "Red");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(GridModelTest, UnchangedValueRunsNoCheck)
{
    model.setRows({{"SAME", 0, qint64(0), QVariant(), 0, QVariant(), QVariant()}});
    int checks = 0;
    model.setCellCheck([&](CellUpdate&) { ++checks; });
    EXPECT_TRUE(model.setData(model.index(0, 0), "SAME", Qt::EditRole));
    EXPECT_EQ(checks, 0);
    EXPECT_FALSE(model.hasPendingChanges());
}

TEST_F(GridModelTest, RowCheckKeepsTheRowInEditUntilItPasses)
{
    model.setRows({{"A", 1, qint64(0), QVariant(), 0, QVariant(), QVariant()},
                   {"B", 1, qint64(0), QVariant(), 0, QVariant(), QVariant()}});
    model.setRowCheck([this](RowUpdate& u) {
        if (model.value(u.row, 0).toString().isEmpty()) {
            u.cancel = true;
            u.message = "Please type a name";
            u.focusColumn = 0;
        }
    });
    QSignalSpy rowChanged(&model, &GridModel::rowChanged);
    QSignalSpy refused(&model, &GridModel::editRefused);
    ASSERT_TRUE(model.setData(model.index(0, 0), "", Qt::EditRole));
    EXPECT_EQ(model.editRow(), 0);

    // Editing another row first has to finish this one.
    EXPECT_FALSE(model.setData(model.index(1, 0), "C", Qt::EditRole));
    EXPECT_EQ(model.value(1, 0), "B");
    EXPECT_FALSE(model.commitRow());
    EXPECT_EQ(model.editRow(), 0);
    EXPECT_EQ(warnings, (QStringList{"Please type a name", "Please type a name"}));
    ASSERT_EQ(refused.count(), 2);
    EXPECT_EQ(refused.at(1).at(1).toInt(), 0);
    EXPECT_EQ(rowChanged.count(), 0);

    ASSERT_TRUE(model.setData(model.index(0, 0), "Z", Qt::EditRole));
    EXPECT_TRUE(model.commitRow());
    EXPECT_EQ(model.editRow(), -1);
    EXPECT_EQ(rowChanged.count(), 1);
}

TEST_F(GridModelTest, NewLineBecomesARowThatTheChecksSeeAsNew)
{
    model.setAllowAddNew(true);
    model.setRows({});
    bool cellSawNew = false, rowSawNew = false;
    model.setCellCheck([&](CellUpdate& u) {
        cellSawNew = u.newRow;
        model.setValue(u.row, 1, 1); // keys and defaults go in during the check
    });
    model.setRowCheck([&](RowUpdate& u) { rowSawNew = u.newRow; });
    EXPECT_EQ(model.rowCount(), 1);
    ASSERT_TRUE(model.setData(model.index(0, 0), "FIRST", Qt::EditRole));
    EXPECT_EQ(model.dataRowCount(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(cellSawNew);
    EXPECT_EQ(model.value(0, 1), 1);
    ASSERT_TRUE(model.commitRow());
    EXPECT_TRUE(rowSawNew);

    // Escape on a new row takes it away again.
    ASSERT_TRUE(model.setData(model.index(1, 0), "SECOND", Qt::EditRole));
    model.cancelRowEdit();
    EXPECT_EQ(model.dataRowCount(), 1);
    EXPECT_EQ(model.pendingChanges().added.size(), 1u);
}

TEST_F(GridModelTest, RowLimitRefusesTheFirstValueOfOneRowTooMany)
{
    model.setAllowAddNew(true);
    model.setRowLimit(2, "Only two.\r\nPlease start over.");
    model.setRows({{"A"}, {"B"}});
    int checks = 0;
    model.setCellCheck([&](CellUpdate&) { ++checks; });
    EXPECT_FALSE(model.setData(model.index(2, 0), "C", Qt::EditRole));
    EXPECT_EQ(model.dataRowCount(), 2);
    EXPECT_EQ(warnings, QStringList{"Only two.\r\nPlease start over."});
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(model.addRow({"C"}), -1);
    // The rows already there stay editable.
    EXPECT_TRUE(model.setData(model.index(1, 0), "B2", Qt::EditRole));
    EXPECT_TRUE(model.commitRow());
}

TEST_F(GridModelTest, RefusedFirstValueLeavesNoHalfRow)
{
    model.setAllowAddNew(true);
    model.setRows({{"A"}});
    model.setCellCheck([](CellUpdate& u) { u.cancel = true; });
    EXPECT_FALSE(model.setData(model.index(1, 0), "B", Qt::EditRole));
    EXPECT_EQ(model.dataRowCount(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.hasPendingChanges());
}

TEST_F(GridModelTest, AppliesDeletesBeforeUpdatesBeforeInserts)
{
    model.setAllowAddNew(true);
    model.setRows({{"1"}, {"2"}, {"3"}});
    ASSERT_TRUE(model.setData(model.index(3, 0), "4", Qt::EditRole)); // added first
    ASSERT_TRUE(model.commitRow());
    ASSERT_TRUE(model.setData(model.index(0, 0), "1b", Qt::EditRole));
    ASSERT_TRUE(model.commitRow());
    ASSERT_TRUE(model.deleteRows({2})); // deleted last
    QStringList order;
    model.applyPendingChanges(
        [&](ChangeKind kind, const QVariantList& original, const QVariantList& current) {
            switch (kind) {
            case ChangeKind::Delete:
                order << "delete " + original[0].toString();
                break;
            case ChangeKind::Update:
                order << "update " + original[0].toString() + ">" + current[0].toString();
                break;
            case ChangeKind::Insert:
                order << "insert " + current[0].toString();
                break;
            }
        });
    EXPECT_EQ(order, (QStringList{"delete 3", "update 1>1b", "insert 4"}));
    EXPECT_FALSE(model.hasPendingChanges());
}

TEST_F(GridModelTest, FailedApplyKeepsEverythingPending)
{
    model.setRows({{"1"}, {"2"}});
    ASSERT_TRUE(model.deleteRows({0}));
    model.addRow({"3"});
    EXPECT_THROW(
        model.applyPendingChanges([](ChangeKind kind, const QVariantList&, const QVariantList&) {
            if (kind == ChangeKind::Insert)
                throw std::runtime_error("disk full");
        }),
        std::runtime_error);
    const PendingChanges p = model.pendingChanges();
    EXPECT_EQ(p.deleted.size(), 1u);
    EXPECT_EQ(p.added.size(), 1u);
}

TEST_F(GridModelTest, CancelBringsBackTheRowsAsSet)
{
    model.setRows({{"1"}, {"2"}, {"3"}});
    ASSERT_TRUE(model.deleteRows({1}));
    ASSERT_TRUE(model.setData(model.index(0, 0), "X", Qt::EditRole));
    model.addRow({"4"});
    ASSERT_TRUE(model.deleteRows({0})); // an edited row goes away as it was loaded
    model.cancelPendingChanges();
    ASSERT_EQ(model.dataRowCount(), 3);
    EXPECT_EQ(model.value(0, 0), "1");
    EXPECT_EQ(model.value(1, 0), "2");
    EXPECT_EQ(model.value(2, 0), "3");
    EXPECT_FALSE(model.hasPendingChanges());
}

TEST_F(GridModelTest, RowAddedAndDeletedLeavesNothingToWrite)
{
    model.setRows({{"1"}});
    model.addRow({"2"});
    ASSERT_TRUE(model.deleteRows({1}));
    EXPECT_TRUE(model.pendingChanges().isEmpty());
}

TEST_F(GridModelTest, BeforeDeleteCanCancel)
{
    model.setRows({{"1"}, {"2"}});
    QList<int> asked;
    model.setBeforeDelete([&](const QList<int>& rows, bool& cancel) {
        asked = rows;
        cancel = true;
    });
    QSignalSpy deleted(&model, &GridModel::rowsDeleted);
    EXPECT_FALSE(model.deleteRows({1}));
    EXPECT_EQ(asked, QList<int>{1});
    EXPECT_EQ(model.dataRowCount(), 2);
    EXPECT_EQ(deleted.count(), 0);
}

TEST_F(GridModelTest, RowsFromQueryFieldsAreMatchedByKey)
{
    model.setRows(QStringList{"tooth", "NAME", "Extra"}, {{"AS", "ANNA", 7}});
    EXPECT_EQ(model.value(0, 0), "ANNA");
    EXPECT_EQ(model.value(0, 6), "AS");
    EXPECT_FALSE(model.value(0, 1).isValid());
}

TEST_F(GridModelTest, StylesResolveCellThenRuleThenRow)
{
    model.addStyle("Red", {.foreground = Qt::red});
    model.addStyle("Blue", {.foreground = Qt::blue});
    model.addStyle("Under", {.underline = true});
    model.setRows({{"A"}, {"B"}});
    model.setRowStyle(0, "Blue");
    model.setStyleRule([](int row, int c) { return row == 1 && c == 0 ? "Under" : ""; });
    model.setCellStyle(0, 1, "Red");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(model.data(model.index(1, 0), Qt::FontRole).value<QFont>().underline());
    model.setCellStyle(0, 1, "");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
}

TEST_F(GridModelTest, WrittenChangesCannotBeTakenBackByEscape)
{
    model.setRows({{"1"}});
    ASSERT_TRUE(model.setData(model.index(0, 0), "2", Qt::EditRole));
    model.applyPendingChanges([](ChangeKind, const QVariantList&, const QVariantList&) {});
    EXPECT_EQ(model.editRow(), -1);
    model.cancelRowEdit();
    model.cancelPendingChanges();
    EXPECT_EQ(model.value(0, 0), "2");
}
