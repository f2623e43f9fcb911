#pragma once

#include "platform/grid/GridTypes.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <optional>

namespace grid {

// The rows of a grid with typed columns, the user's edits run through the cell and row
// checks, and every added, changed and deleted row kept pending until the owner applies
// the changes. Row numbers are source rows: stable under sorting and grouping, shifted
// only by inserts and deletes. With adding allowed, one empty row after the data takes
// the user's new row.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ValueRole = Qt::UserRole;    // the stored value
    static constexpr int SortRole = Qt::UserRole + 1; // what sorting and grouping compare

    explicit GridModel(QObject* parent = nullptr);

    // Columns
    void setColumns(QList<Column> columns);
    const QList<Column>& columns() const { return columns_; }
    const Column& column(int c) const { return columns_.at(c); }
    int columnIndex(const QString& key) const; // -1 when unknown; case does not matter
    void setValueList(int c, ValueList list);
    void setColumnWidth(int c, int width); // design width; rows stay as they are
    void setColumnDecimals(int c, int decimals);
    // Narrows what the drop-down offers (the shown texts still come from the value list
    // and these entries); an empty list offers the whole value list again.
    void setChoiceList(int c, ValueList list);
    ValueList choices(int c) const;

    // Rows, set by code: no checks, nothing pending afterwards.
    void setRows(std::vector<QVariantList> rows);
    // Rows of a query: fields are matched to column keys; unmatched columns stay Null.
    void setRows(const QStringList& fields, const std::vector<QVariantList>& rows);
    int dataRowCount() const { return static_cast<int>(rows_.size()); }
    bool isNewRowLine(int row) const { return allowAddNew_ && row == dataRowCount(); }
    QVariant value(int row, int c) const;
    QString text(int row, int c) const; // as shown
    QVariantList rowValues(int row) const;
    int findRow(int c, const QVariant& value) const; // first row holding value, or -1
    // Code writes: no checks and no grid events; the row counts as changed.
    void setValue(int row, int c, const QVariant& value);
    // A row added by code (pending insert); -1 when the row limit is reached.
    int addRow(QVariantList values = {});

    // The user's edit of one cell, as the editors commit it: the row limit, the
    // conversion to the column's kind, the cell check, then cellChanged.
    bool editValue(int row, int c, const QVariant& input);
    // The user's delete: the before-delete hook, then the rows become pending deletes.
    bool deleteRows(QList<int> rows);

    // The row in edit: the row the user changed since its last row check.
    int editRow() const { return editRow_; }
    bool commitRow();     // runs the row check; false keeps the row in edit
    void cancelRowEdit(); // back to the values before the edit; a new row goes away

    // Behaviour
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    void setAllowAddNew(bool allow);
    bool allowAddNew() const { return allowAddNew_; }
    void setRowLimit(int maxRows, QString message);
    void setCellCheck(CellCheck check) { cellCheck_ = std::move(check); }
    void setRowCheck(RowCheck check) { rowCheck_ = std::move(check); }
    void setBeforeDelete(BeforeDelete hook) { beforeDelete_ = std::move(hook); }
    void setWarn(std::function<void(const QString&)> warn) { warn_ = std::move(warn); }

    // Styles: a cell's own style wins over the style rule, which wins over the row's.
    void addStyle(const QString& name, CellStyle style);
    void setCellStyle(int row, int c, const QString& name);
    QString cellStyle(int row, int c) const;
    void setRowStyle(int row, const QString& name);
    QString rowStyle(int row) const;
    void setStyleRule(std::function<QString(int row, int c)> rule);

    // Pending changes
    bool hasPendingChanges() const;
    PendingChanges pendingChanges() const;
    // Deletes first, then updates, then inserts (a freed key can be taken again). When
    // the writer throws, everything stays pending and the error goes on to the caller.
    void applyPendingChanges(const ChangeWriter& writer);
    void acceptPendingChanges(); // the changes were written: nothing pending
    void cancelPendingChanges(); // back to the rows as set

    // Comparison used by sorting and grouping: Null first, numbers and dates by value,
    // text without regard to case.
    static int compareValues(const QVariant& a, const QVariant& b);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void cellChanged(int row, int column); // after a user's value was accepted
    void rowChanged(int row);              // after the row in edit passed its check
    void rowsDeleted();                    // after the user's delete
    void modified();                       // any change made by the user
    void editRefused(int row, int column); // a check refused: the cursor belongs there
    void notInList(int row, int column, const QString& text);
    void rowEditAbandoned(int row); // the row in edit went back to what it was (Esc)

private:
    enum class State { Unchanged, Added, Modified };
    struct Row
    {
        QVariantList values;
        QVariantList original;
        State state = State::Unchanged;
        int seq = -1;        // place when loaded; -1 for added rows
        bool checked = true; // passed a row check (or came from code)
        QHash<int, QString> cellStyles;
        QString rowStyle;
    };
    struct Deleted
    {
        int seq;
        QVariantList original;
    };

    std::optional<QVariant> convert(int c, const QVariant& input, QString* typed) const;
    QVariantList defaults() const;
    QString styleName(int row, int c) const;
    void beginEdit(int row);
    void endEdit();
    void markChanged(int row);
    void removeAt(int row);
    void dropNewLine(int row);
    void warn(const QString& message) const;

    QList<Column> columns_;
    QHash<int, ValueList> choices_;
    std::vector<Row> rows_;
    std::vector<Deleted> deleted_;
    int editRow_ = -1;
    std::optional<Row> editSnapshot_; // empty when the row in edit is a new one
    bool readOnly_ = false;
    bool allowAddNew_ = false;
    int rowLimit_ = 0;
    QString rowLimitMessage_;
    CellCheck cellCheck_;
    RowCheck rowCheck_;
    BeforeDelete beforeDelete_;
    std::function<void(const QString&)> warn_;
    QHash<QString, CellStyle> styles_;
    std::function<QString(int, int)> styleRule_;
};

} // namespace grid
