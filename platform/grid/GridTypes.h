#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// The building blocks a grid's owner describes its grid with. Rows are QVariantLists in
// column order; a Null cell is an invalid QVariant.
namespace grid {

enum class ColumnKind {
    Text,
    Number, // qlonglong or double; `decimals` fixes the shown decimals
    Money,  // qint64 ten-thousandths, as the database keeps currency; two decimals shown
    Date,   // QDate (or stored "yyyy-mm-dd ..." text), shown "MM/dd/yyyy"
    Check,  // 0/1, shown as a check box
    Icon,   // shows Column::icon for the row, no text
};

// One entry of a value list: the cell stores `value` and shows `text`.
struct ValueItem
{
    QVariant value{};
    QString text{};
};
using ValueList = QList<ValueItem>;

enum class DropDown {
    None,
    ListOnly, // typed text must name an entry, else notInList and the old value stays
    Editable, // an entry or any typed text
};

struct Column
{
    QString key{}; // the bound field's name; rows given with field names are matched on it
    QString caption{};
    ColumnKind kind = ColumnKind::Text;
    int width = 100; // design width in pixels; fitting keeps the proportions
    bool visible = true;
    bool readOnly = false;
    int decimals = -1; // Number: -1 shows the value as it is; Money: -1 means 2
    DropDown dropDown = DropDown::None;
    ValueList valueList{};
    bool cellButton = false; // the cell is a button: cellButtonClicked, no typing
    bool upperCase = false;  // typed text is turned into capitals
    int maxLength = 0;       // 0: no limit
    QVariant defaultValue{}; // what a new row starts with
    // Optional: the shown text of a value, in place of the kind's own format.
    std::function<QString(const QVariant& value)> format{};
    // Optional: the same for a text that depends on the rest of the row (source row).
    std::function<QString(int row, const QVariant& value)> rowFormat{};
    // Icon columns: the picture of a row (source row, cell value); a null icon shows none.
    std::function<QIcon(int row, const QVariant& value)> icon{};
};

// A named look for cells and rows, such as "Red" for a cell that failed its check.
struct CellStyle
{
    QColor foreground{};
    QColor background{};
    bool bold = false;
    bool underline = false;
};

// Handed to the cell check before a user's value is accepted. The check may rewrite
// `value` (the cleaned text is what gets stored), may write other cells of the row, and
// may refuse the value (`cancel`). A non-empty `message` is shown as a warning either way.
struct CellUpdate
{
    int row = -1;
    int column = -1;
    QVariant oldValue;
    QVariant value;
    bool newRow = false; // the row was added by the user and has not passed its row check
    bool cancel = false;
    QString message;
};

// Handed to the row check before the row in edit is written. Refusing keeps the row in
// edit; `focusColumn` (when set) is where the cursor goes.
struct RowUpdate
{
    int row = -1;
    bool newRow = false;
    bool cancel = false;
    QString message;
    int focusColumn = -1;
};

using CellCheck = std::function<void(CellUpdate&)>;
using RowCheck = std::function<void(RowUpdate&)>;
// Before the user's delete of rows (source rows); setting cancel keeps them.
using BeforeDelete = std::function<void(const QList<int>& rows, bool& cancel)>;

// The changes kept since the rows were set or last applied.
struct ChangedRow
{
    QVariantList original;
    QVariantList current;
};
struct PendingChanges
{
    std::vector<QVariantList> deleted; // stored rows, with their values as loaded
    std::vector<ChangedRow> changed;
    std::vector<QVariantList> added;
    bool isEmpty() const { return deleted.empty() && changed.empty() && added.empty(); }
};

enum class ChangeKind { Delete, Update, Insert };
// Writes one change; an exception leaves every change pending.
using ChangeWriter =
    std::function<void(ChangeKind kind, const QVariantList& original, const QVariantList& current)>;

// One group of a grouped grid.
struct GroupInfo
{
    QVariant value;
    QString text;    // the group column's shown text
    QList<int> rows; // source rows, in the grid's order
    QString caption; // the default caption: column caption, ": ", text
};
using GroupCaption = std::function<QString(const GroupInfo& group)>;

} // namespace grid
