#pragma once

#include "platform/grid/GridMessages.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridTypes.h"

#include <QPersistentModelIndex>
#include <QWidget>

class QAbstractItemView;
class QKeyEvent;
class QStackedLayout;
class QTableView;
class QTreeView;

namespace grid {

class GridDelegate;
class GridSortProxy;
class GroupModel;
template <class Base> class GridViewT;

// The data grid: typed columns over rows held in a GridModel, drop-down columns, cell and
// row checks with their warnings, pending changes applied by the owner, an optional row
// limit, sorting by header click and grouping by a column. A flat grid is a table with
// row headers; a grouped one is a tree. Rows are named by their source row everywhere;
// `key` is the value of the key column of a row.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    GridModel* model() const { return model_; }
    QAbstractItemView* view() const; // the view shown now
    QTableView* tableView() const;
    QTreeView* treeView() const;

    // Columns and rows
    void setColumns(QList<Column> columns);
    int columnIndex(const QString& key) const { return model_->columnIndex(key); }
    void setValueList(int column, ValueList list);
    void setChoiceList(int column, ValueList list); // narrows an open drop-down too
    void setRows(std::vector<QVariantList> rows);
    void setRows(const QStringList& fields, const std::vector<QVariantList>& rows);
    void clear() { setRows(std::vector<QVariantList>{}); }
    int rowCount() const { return model_->dataRowCount(); }
    QVariant value(int row, int column) const { return model_->value(row, column); }
    QString text(int row, int column) const { return model_->text(row, column); }
    void setValue(int row, int column, const QVariant& value); // no checks, no events
    // A value put in as if the user had typed it (a picker's choice): the cell check runs
    // and cellChanged follows. An editor open on the cell is closed first.
    bool editCell(int row, int column, const QVariant& value);
    void setColumnDecimals(int column, int decimals)
    {
        model_->setColumnDecimals(column, decimals);
    }
    QVariant key(int row) const;
    int findRow(int column, const QVariant& value) const { return model_->findRow(column, value); }

    // Behaviour
    void setReadOnly(bool readOnly);
    void setAllowAddNew(bool allow);
    void setAllowDelete(bool allow) { allowDelete_ = allow; }
    void setRowLimit(int maxRows, const QString& message) { model_->setRowLimit(maxRows, message); }
    void setKeyColumn(int column) { keyColumn_ = column; }
    void setSortable(bool sortable);
    void setFitColumns(bool fit);
    void setAlternateRowColor(const QColor& color); // the tint of every other row
    void setCellCheck(CellCheck check) { model_->setCellCheck(std::move(check)); }
    void setRowCheck(RowCheck check) { model_->setRowCheck(std::move(check)); }
    void setBeforeDelete(BeforeDelete hook) { model_->setBeforeDelete(std::move(hook)); }
    // This grid's warnings; empty uses grid::showWarning.
    void setWarningHandler(WarningHandler handler) { warning_ = std::move(handler); }
    // The pointer becomes a hand over cells for which the rule holds.
    void setHandCursorRule(std::function<bool(int row, int column)> rule);

    // Current cell. currentRow() is -1 with no row, on a group row and on the new line.
    int currentRow() const;
    int currentColumn() const;
    bool isNewRowCurrent() const;
    bool isGroupRowCurrent() const;
    int currentGroup() const; // the group whose row is current; -1 on any other row
    QVariant currentKey() const { return key(currentRow()); }
    // Moving to another row runs the row check of the row in edit; false when refused.
    bool setCurrentCell(int row, int column);
    // Makes the group row that holds `row` current without opening the group; false when
    // the grid is not grouped or the row check refused the move.
    bool setCurrentGroupOf(int row);
    void setCurrentColumn(int column);
    void setCurrentNewRow(int column);

    // The row in edit
    int editRow() const { return model_->editRow(); }
    bool commitRow(); // finishes an open editor and runs the row check
    void cancelRowEdit();
    bool deleteCurrentRow(); // as the Delete key: the before-delete hook decides

    // Columns on screen
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width); // a new design width
    int rowHeaderWidth() const;
    int columnLeft(int column) const; // x of the column's left edge in the grid

    // Styles
    void addStyle(const QString& name, const CellStyle& style) { model_->addStyle(name, style); }
    void setCellStyle(int row, int column, const QString& name)
    {
        model_->setCellStyle(row, column, name);
    }
    QString cellStyle(int row, int column) const { return model_->cellStyle(row, column); }
    void setRowStyle(int row, const QString& name) { model_->setRowStyle(row, name); }
    void setStyleRule(std::function<QString(int row, int column)> rule)
    {
        model_->setStyleRule(std::move(rule));
    }

    // Sorting; the order survives setRows.
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return sortColumn_; }

    // Grouping
    void setGroupBy(int column, Qt::SortOrder order);
    void clearGrouping();
    int groupColumn() const;
    void setGroupCaption(GroupCaption caption);
    void setGroupRowColor(const QColor& color);
    int groupCount() const;
    GroupInfo group(int g) const;
    QVariantList expandedGroups() const; // the group values, in the grid's order
    void setGroupExpanded(const QVariant& value, bool expanded);
    bool isGroupExpanded(const QVariant& value) const;

    // Pending changes
    bool hasPendingChanges() const { return model_->hasPendingChanges(); }
    PendingChanges pendingChanges() const { return model_->pendingChanges(); }
    void applyPendingChanges(const ChangeWriter& writer) { model_->applyPendingChanges(writer); }
    void cancelPendingChanges();

signals:
    void cellChanged(int row, int column);
    void rowChanged(int row);
    void rowsDeleted();
    void modified();
    void currentRowChanged(int row);
    void rowDoubleClicked(int row, const QVariant& key);
    void rowRightClicked(int row, const QVariant& key, const QPoint& globalPos);
    void cellClicked(int row, int column);
    void cellButtonClicked(int row, int column);
    void keyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void notInList(int row, int column, const QString& text);
    void rowEditAbandoned(int row);
    void columnsResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Base> friend class GridViewT;

    QModelIndex viewIndex(int row, int column) const;
    int rowOf(const QModelIndex& viewIndex) const; // source row, new line included; -1 group
    bool leaveRowFor(const QModelIndex& target);
    void onEditRefused(int row, int column);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void warn(const QString& message);
    void applyColumnLayout();
    void fitColumns();
    void setCurrent(const QModelIndex& index);
    void restoreExpanded();
    int firstVisibleColumn() const;
    GridDelegate* delegate() const; // of the view shown now
    void commitOpenEditor();
    void reportKey(QKeyEvent* event);

    GridModel* model_;
    GridSortProxy* proxy_;
    GroupModel* groups_;
    GridDelegate* tableDelegate_;
    GridDelegate* treeDelegate_;
    GridViewT<QTableView>* table_;
    GridViewT<QTreeView>* tree_;
    QStackedLayout* stack_;
    QPersistentModelIndex pinned_;
    WarningHandler warning_;
    std::function<bool(int, int)> handRule_;
    QVariantList expandedBeforeReset_;
    int keyColumn_ = 0;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool allowDelete_ = false;
    bool fit_ = false;
    bool sortable_ = false;
    int lastRow_ = -2;
    bool inRowCommit_ = false;         // the row check runs because the cursor leaves the row
    QKeyEvent* reportedKey_ = nullptr; // the key the view passes on to a new editor
    int pendingColumn_ = -1;           // a column the owner chose meanwhile, for the row moved to
};

} // namespace grid
