/*
 * Shows a table of rows that can be sorted, grouped and edited, by keeping two views over one
 * GridModel: a table fed by the sort proxy and a tree fed by the group model. view() picks the one
 * in use from the group column, and viewIndex() and rowOf() translate between source rows and that
 * view's indexes. An edit passes from the delegate's editor into the model and is then committed
 * row by row; cursor moves made through the mouse, the keys or setCurrentCell() first go through
 * leaveRowFor(), which can refuse them. The views and the grid share pinned_, pendingColumn_ and
 * reportedKey_, short-lived notes that are set in one call and used up in a later one.
 */
#include "platform/grid/DataGrid.h"

#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridSortProxy.h"
#include "platform/grid/GroupModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyleOptionFocusRect>
#include <QTableView>
#include <QTreeView>

#include <utility>

namespace grid {

// The grid's behaviour on top of a table or tree view: the row check before the cursor
// leaves a row in edit, the cursor kept on a refused cell, and the grid's mouse and key
// events.
template <class Base> class GridViewT : public Base
{
public:
    explicit GridViewT(DataGrid* grid) : Base(grid), grid_(grid) {}

    // The view's commitData() is protected, so this opens it to DataGrid, which has to write an
    // editor's text without closing the view's own way of doing so.
    void commitOpenEditor(QWidget* editor) { this->commitData(editor); }

protected:
    // The row check runs before the base class sees the press, because the base class would move
    // the cursor at once. A refused press is accepted and dropped, which leaves the cursor where
    // leaveRowFor() put it. A press on empty space has no target row and skips the check.
    void mousePressEvent(QMouseEvent* e) override
    {
        const QModelIndex target = this->indexAt(e->position().toPoint());
        if (target.isValid() && !grid_->leaveRowFor(target)) {
            e->accept();
            return;
        }
        Base::mousePressEvent(e);
        // A column asked for while the row was being committed wins over the one clicked. It can
        // be applied only now, since the base class has just set the cursor to the clicked cell.
        if (grid_->pendingColumn_ >= 0) {
            const int c = std::exchange(grid_->pendingColumn_, -1);
            if (this->currentIndex().isValid())
                this->setCurrentIndex(this->currentIndex().siblingAtColumn(c));
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        Base::mouseReleaseEvent(e);
        const QModelIndex at = this->indexAt(e->position().toPoint());
        const int row = grid_->rowOf(at);
        // The line for a new row has the number rowCount(), so the upper bound keeps it from being
        // reported as a data row.
        if (!at.isValid() || row < 0 || row >= grid_->rowCount())
            return;
        if (e->button() == Qt::RightButton)
            emit grid_->rowRightClicked(row, grid_->key(row), e->globalPosition().toPoint());
        else if (e->button() == Qt::LeftButton && !grid_->model_->column(at.column()).cellButton)
            emit grid_->cellClicked(row, at.column());
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        Base::mouseDoubleClickEvent(e);
        const QModelIndex at = this->indexAt(e->position().toPoint());
        const int row = grid_->rowOf(at);
        if (at.isValid() && row >= 0 && row < grid_->rowCount() && e->button() == Qt::LeftButton)
            emit grid_->rowDoubleClicked(row, grid_->key(row));
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        Base::mouseMoveEvent(e);
        // Without a rule the cursor shape is left alone. With one, it is decided anew on each
        // move, so leaving a matching cell takes the hand away again.
        if (!grid_->handRule_)
            return;
        const QModelIndex at = this->indexAt(e->position().toPoint());
        const int row = grid_->rowOf(at);
        const bool hand = at.isValid() && row >= 0 && row < grid_->rowCount() &&
                          grid_->handRule_(row, at.column());
        if (hand)
            this->viewport()->setCursor(Qt::PointingHandCursor);
        else
            this->viewport()->unsetCursor();
    }

    // Tab after the last cell (Shift+Tab before the first) leaves the grid for the next
    // control instead of wrapping round to the other end.
    bool atEdge(bool forward) const
    {
        const QModelIndex cur = this->currentIndex();
        const QAbstractItemModel* m = this->model();
        // Rows inside a group have a valid parent and do not count as an edge, so Tab from them is
        // left to the base class.
        if (!cur.isValid() || !m || cur.parent().isValid())
            return false;
        // The line for a new row, untouched: nothing more to fill, so Tab moves on.
        if (forward && grid_->isNewRowCurrent() && grid_->editRow() < 0)
            return true;
        if (cur.row() != (forward ? m->rowCount() - 1 : 0))
            return false;
        // Hidden columns are passed over. With three columns of which the last is hidden, column 1
        // of the last row is already the edge for Tab.
        for (int c = forward ? cur.column() + 1 : cur.column() - 1;
             forward ? c < m->columnCount() : c >= 0; c += forward ? 1 : -1)
            if (!this->isColumnHidden(c))
                return false;
        return true;
    }

    // The focus move is queued so that it comes after the view has finished closing its editor;
    // done at once, the view's own focus handling could take it back.
    void leaveLater(bool forward)
    {
        QMetaObject::invokeMethod(
            this, [this, forward] { QWidget::focusNextPrevChild(forward); }, Qt::QueuedConnection);
    }

    bool focusNextPrevChild(bool next) override
    {
        // At an edge this goes straight to QWidget, past the item view's version, which would turn
        // Tab into a move to another cell. While an editor is open the edge is handled in
        // moveCursor() instead.
        if (this->state() != QAbstractItemView::EditingState && atEdge(next))
            return QWidget::focusNextPrevChild(next);
        return Base::focusNextPrevChild(next);
    }

    QModelIndex moveCursor(QAbstractItemView::CursorAction action,
                           Qt::KeyboardModifiers modifiers) override
    {
        // An editor closed with Tab on the last cell: no editor opens at the other end.
        if ((action == QAbstractItemView::MoveNext && atEdge(true)) ||
            (action == QAbstractItemView::MovePrevious && atEdge(false))) {
            leaveLater(action == QAbstractItemView::MoveNext);
            // An invalid index tells the view's closeEditor() that there is no next cell to edit.
            return {};
        }
        const QModelIndex next = Base::moveCursor(action, modifiers);
        // On refusal the answer is the current index, which leaveRowFor() may have just set to the
        // refused cell, so the key press moves nothing.
        if (next.isValid() && !grid_->leaveRowFor(next))
            return this->currentIndex();
        // Takes the row from the key and the column from the request made during the commit:
        // moving down in column 2 with 4 pending lands in column 4 of the next row. The exchange
        // clears the request so that it applies once.
        if (grid_->pendingColumn_ >= 0 && next.isValid())
            return next.siblingAtColumn(std::exchange(grid_->pendingColumn_, -1));
        return next;
    }

    // A valid pinned_ means that a cursor position was requested while the delegate was
    // committing. The hint is then replaced by NoHint, because Tab's step to the next cell would
    // otherwise carry the cursor away from that position.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (grid_->pinned_.isValid()) {
            const QModelIndex pinned = grid_->pinned_;
            // Cleared before the editor is closed and the cursor moved, so that calls arising from
            // those steps do not find the old pin.
            grid_->pinned_ = QPersistentModelIndex();
            Base::closeEditor(editor, QAbstractItemDelegate::NoHint);
            this->setCurrentIndex(pinned);
            return;
        }
        Base::closeEditor(editor, hint);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // Keys typed into an editor were reported by the delegate; those the editor leaves
        // unhandled come up here as well.
        if (this->state() != QAbstractItemView::EditingState) {
            // Reported before the key is acted on, so listeners of keyDown still see the grid as
            // it was when the key was pressed.
            grid_->reportKey(e);
            // Plain Delete ends here even when deleting is not allowed, so it does not reach the
            // base class. With a modifier it is treated like other keys.
            if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
                if (grid_->allowDelete_)
                    grid_->deleteCurrentRow();
                e->accept();
                return;
            }
            // Escape is taken only while a row is in edit; otherwise the base class gets it.
            if (e->key() == Qt::Key_Escape && grid_->editRow() >= 0) {
                grid_->cancelRowEdit();
                e->accept();
                return;
            }
        }
        grid_->reportedKey_ = e; // a key that opens an editor reaches it once more
        Base::keyPressEvent(e);
        // The event lives only as long as its handling, and a later one may get the same address.
        // A pointer left here could then silence a different key in reportKey().
        grid_->reportedKey_ = nullptr;
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        // The base class goes first, so the view has finished its own update by the time
        // currentRowChanged reaches a listener.
        Base::currentChanged(current, previous);
        grid_->onCurrentChanged(current, previous);
    }

private:
    DataGrid* grid_;
};

// The tree of a grouped grid. A group row is drawn across the whole width, its expand
// mark in the first shown column and its caption beside it: the key columns in front are
// hidden, and a row spanned from the first column would be drawn (and sized) by them.
class GridTreeView final : public GridViewT<QTreeView>
{
public:
    GridTreeView(DataGrid* grid, GroupModel* groups) : GridViewT<QTreeView>(grid), groups_(groups)
    {
    }

protected:
    // Data rows keep the normal drawing; a group row is painted by hand in the order background,
    // expand mark, caption, focus frame, each over the one before.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override
    {
        if (!groups_->isGroupIndex(index)) {
            GridViewT<QTreeView>::drawRow(painter, option, index);
            return;
        }
        // Text, font and background are all read from the caption column, whichever column the
        // index passed in belongs to.
        const QModelIndex caption = index.siblingAtColumn(groups_->captionColumn());
        const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
        // The empty parent is right here because group rows are the top level of the tree.
        const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), {});
        // Font and pen are changed below. The painter is shared with the rows drawn next, so its
        // state has to be put back at the end.
        painter->save();
        const QVariant background = caption.data(Qt::BackgroundRole);
        // The selection colour takes precedence over the group's own background, and the pen below
        // is chosen to match it.
        if (selected)
            painter->fillRect(row, palette().brush(QPalette::Highlight));
        else if (background.canConvert<QColor>())
            painter->fillRect(row, background.value<QColor>());
        // Taken from the header's position and not from 0, so that the mark moves with the column
        // when the view is scrolled sideways.
        const int left = columnViewportPosition(treePosition());
        drawBranches(painter, QRect(left, row.y(), indentation(), row.height()), index);
        QFont font = option.font;
        if (const QVariant f = caption.data(Qt::FontRole); f.canConvert<QFont>())
            font = f.value<QFont>();
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        // With the mark at 0, an indentation of 20 and a viewport 300 wide, the caption starts at
        // 22 and has 274 pixels; longer text is cut with an ellipsis.
        const QRect text = row.adjusted(left + indentation() + 2, 0, -4, 0);
        painter->drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(font).elidedText(caption.data().toString(), Qt::ElideRight, text.width()));
        // Compares row and parent but not column, since the cursor may stand in any column of a
        // row that is drawn as one piece.
        if (currentIndex().isValid() && currentIndex().parent() == index.parent() &&
            currentIndex().row() == index.row() && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = row.adjusted(0, 0, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
        }
        painter->restore();
    }

private:
    GroupModel* groups_;
};

namespace {

// Leaves the widths to the code: the user can neither drag nor move sections, and the last one is
// not stretched, because fitColumns() gives it the remaining space itself.
void setUpHeader(QHeaderView* header)
{
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
}

} // namespace

// Builds both views once and keeps them for the grid's lifetime, so grouping only switches the
// page shown. Each view has its own delegate, because the grid asks the delegate of the view in
// use for its open editor.
DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), model_(new GridModel(this)), proxy_(new GridSortProxy(model_, this)),
      groups_(new GroupModel(model_, proxy_, this)), tableDelegate_(new GridDelegate(model_, this)),
      treeDelegate_(new GridDelegate(model_, this)), table_(new GridViewT<QTableView>(this)),
      tree_(new GridTreeView(this, groups_)), stack_(new QStackedLayout(this))
{
    stack_->setContentsMargins(0, 0, 0, 0);
    table_->setObjectName(QStringLiteral("table"));
    tree_->setObjectName(QStringLiteral("tree"));
    table_->setModel(proxy_);
    // Set before the reset connections at the end of this constructor. Slots run in the order they
    // were connected, so the tree forgets its expanded rows first and restoreExpanded() then works
    // on the rebuilt tree.
    tree_->setModel(groups_);
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(table_), static_cast<QAbstractItemView*>(tree_)}) {
        GridDelegate* d = v == table_ ? tableDelegate_ : treeDelegate_;
        v->setItemDelegate(d);
        // The filter watches for resizes of the viewport, whose width also changes when a scroll
        // bar or the row header does.
        v->viewport()->installEventFilter(this);
        connect(d, &GridDelegate::keyEvent, this, &DataGrid::reportKey);
        connect(d, &GridDelegate::buttonClicked, this, [this](const QModelIndex& i) {
            const int row = rowOf(i);
            // Drops clicks from the line for a new row, which has no data row behind it yet.
            if (row >= 0 && row < rowCount())
                emit cellButtonClicked(row, i.column());
        });
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setAlternatingRowColors(true);
        v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        stack_->addWidget(v);
    }
    setUpHeader(table_->horizontalHeader());
    setUpHeader(tree_->header());
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setFixedWidth(19);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    stack_->setCurrentWidget(table_);

    connect(model_, &GridModel::cellChanged, this, &DataGrid::cellChanged);
    connect(model_, &GridModel::rowChanged, this, &DataGrid::rowChanged);
    connect(model_, &GridModel::rowsDeleted, this, &DataGrid::rowsDeleted);
    connect(model_, &GridModel::modified, this, &DataGrid::modified);
    connect(model_, &GridModel::notInList, this, &DataGrid::notInList);
    connect(model_, &GridModel::rowEditAbandoned, this, &DataGrid::rowEditAbandoned);
    connect(model_, &GridModel::editRefused, this, &DataGrid::onEditRefused);
    model_->setWarn([this](const QString& m) { warn(m); });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (!sortable_)
            return;
        // A click on the column already sorted upwards turns it round; a click on another column,
        // or on one sorted downwards, starts upwards.
        sortBy(c, sortColumn_ == c && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                       : Qt::AscendingOrder);
    });
    connect(tree_->header(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (!sortable_)
            return;
        sortBy(c, sortColumn_ == c && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                       : Qt::AscendingOrder);
    });
    // Expanded groups survive the rebuilds that a reload or a new order causes.
    connect(groups_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { expandedBeforeReset_ = expandedGroups(); });
    connect(groups_, &QAbstractItemModel::modelReset, this, [this] { restoreExpanded(); });
}

DataGrid::~DataGrid()
{
    // Views and models signal while they go; nothing of that may reach the grid, which
    // is half gone once the QWidget part tears down the children.
    table_->viewport()->removeEventFilter(this);
    tree_->viewport()->removeEventFilter(this);
    // Passing null for the signal and the slot removes every connection from that sender to the
    // grid, including those made with lambdas that have the grid as context.
    for (QObject* sender : std::initializer_list<QObject*>{
             model_, proxy_, groups_, tableDelegate_, treeDelegate_, table_->horizontalHeader(),
             tree_->header(), table_->selectionModel(), tree_->selectionModel()})
        disconnect(sender, nullptr, this, nullptr);
    // The order runs from user to used: views before their models, the group model and the proxy
    // before the grid model they are built on.
    delete table_;
    delete tree_;
    delete groups_;
    delete proxy_;
    delete model_;
    delete tableDelegate_;
    delete treeDelegate_;
}

// Follows the group column and not the stacked page, so it changes as soon as the group model
// does. Methods that act on the cursor or the editor go through it.
QAbstractItemView* DataGrid::view() const
{
    return groupColumn() >= 0 ? static_cast<QAbstractItemView*>(tree_) : table_;
}

QTableView* DataGrid::tableView() const
{
    return table_;
}
QTreeView* DataGrid::treeView() const
{
    return tree_;
}

void DataGrid::setColumns(QList<Column> columns)
{
    model_->setColumns(std::move(columns));
    applyColumnLayout();
}

// Both delegates are refreshed, also the one of the hidden view, since grouping can bring that
// view up later.
void DataGrid::setValueList(int column, ValueList list)
{
    model_->setValueList(column, std::move(list));
    tableDelegate_->refreshChoices(column);
    treeDelegate_->refreshChoices(column);
}

void DataGrid::setChoiceList(int column, ValueList list)
{
    model_->setChoiceList(column, std::move(list));
    tableDelegate_->refreshChoices(column);
    treeDelegate_->refreshChoices(column);
}

// New rows are sorted again by the last column chosen, so a reload keeps the user's order. A
// negative sortColumn_ means that no order has been chosen.
void DataGrid::setRows(std::vector<QVariantList> rows)
{
    model_->setRows(std::move(rows));
    if (sortColumn_ >= 0)
        proxy_->sort(sortColumn_, sortOrder_);
}

void DataGrid::setRows(const QStringList& fields, const std::vector<QVariantList>& rows)
{
    model_->setRows(fields, rows);
    if (sortColumn_ >= 0)
        proxy_->sort(sortColumn_, sortOrder_);
}

void DataGrid::setValue(int row, int column, const QVariant& value)
{
    // An editor open on the cell would write its stale text over the new value.
    QWidget* editor = delegate()->openEditor();
    // While the delegate is committing, the editor is itself the source of the change and must not
    // be closed from under it. Otherwise the close signal makes the view drop the editor without
    // writing its text.
    if (editor && !delegate()->isCommitting() && view()->currentIndex() == viewIndex(row, column))
        emit delegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    model_->setValue(row, column, value);
}

// Differs from setValue() in going through the model's editValue(), whose answer is handed back to
// the caller.
bool DataGrid::editCell(int row, int column, const QVariant& value)
{
    QWidget* editor = delegate()->openEditor();
    if (editor && !delegate()->isCommitting() && view()->currentIndex() == viewIndex(row, column))
        emit delegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    return model_->editValue(row, column, value);
}

void DataGrid::setAlternateRowColor(const QColor& color)
{
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(table_), static_cast<QAbstractItemView*>(tree_)}) {
        QPalette p = v->palette();
        p.setColor(QPalette::AlternateBase, color);
        v->setPalette(p);
    }
}

// Gives an invalid QVariant for a row outside the data, which includes the line for a new row.
QVariant DataGrid::key(int row) const
{
    return row >= 0 && row < rowCount() ? model_->value(row, keyColumn_) : QVariant();
}

// Read-only grids select whole rows and open no editors. Switching back must restore the same
// triggers as the constructor sets, so the two lists have to be kept alike.
void DataGrid::setReadOnly(bool readOnly)
{
    model_->setReadOnly(readOnly);
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(table_), static_cast<QAbstractItemView*>(tree_)}) {
        v->setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows
                                         : QAbstractItemView::SelectItems);
        v->setEditTriggers(
            readOnly ? QAbstractItemView::NoEditTriggers
                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    }
}

void DataGrid::setAllowAddNew(bool allow)
{
    model_->setAllowAddNew(allow);
    applyColumnLayout();
}

// Affects the headers and their clicks. An order chosen earlier stays in place, and setRows() goes
// on applying it.
void DataGrid::setSortable(bool sortable)
{
    sortable_ = sortable;
    table_->horizontalHeader()->setSortIndicatorShown(sortable);
    tree_->header()->setSortIndicatorShown(sortable);
    table_->horizontalHeader()->setSectionsClickable(sortable);
    tree_->header()->setSectionsClickable(sortable);
}

// The horizontal scroll bar goes off because fitted columns fill the viewport. When fitting is
// switched off, applyColumnLayout() brings back the widths stored in the columns.
void DataGrid::setFitColumns(bool fit)
{
    fit_ = fit;
    table_->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    tree_->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    applyColumnLayout();
}

void DataGrid::setHandCursorRule(std::function<bool(int, int)> rule)
{
    handRule_ = std::move(rule);
    // Without tracking, move events arrive only while a button is held down. An empty rule
    // switches it off again.
    table_->setMouseTracking(static_cast<bool>(handRule_));
    tree_->setMouseTracking(static_cast<bool>(handRule_));
}

// Turns a source row into an index of the view in use. The result is invalid when the proxy has no
// line for the row, so callers must check it.
QModelIndex DataGrid::viewIndex(int row, int column) const
{
    if (groupColumn() >= 0)
        return groups_->indexOfSourceRow(row, column);
    const int pr = proxy_->proxyRow(row);
    return pr < 0 ? QModelIndex() : proxy_->index(pr, column);
}

// The reverse of viewIndex(). It decides by the index's own model and not by the view in use, so
// an index from the other view is translated correctly too. The line for a new row yields
// rowCount(), hence the range checks in callers.
int DataGrid::rowOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    if (index.model() == groups_)
        return groups_->sourceRow(index);
    return proxy_->mapToSource(index).row();
}

// Gives -1 when the cursor stands on something other than a data row, such as the line for a new
// row.
int DataGrid::currentRow() const
{
    const int row = rowOf(view()->currentIndex());
    return row >= 0 && row < rowCount() ? row : -1;
}

int DataGrid::currentColumn() const
{
    const QModelIndex i = view()->currentIndex();
    return i.isValid() ? i.column() : -1;
}

bool DataGrid::isNewRowCurrent() const
{
    const QModelIndex i = view()->currentIndex();
    return i.isValid() && model_->isNewRowLine(rowOf(i));
}

bool DataGrid::isGroupRowCurrent() const
{
    return groups_->isGroupIndex(tree_->currentIndex()) && groupColumn() >= 0;
}

int DataGrid::currentGroup() const
{
    return isGroupRowCurrent() ? tree_->currentIndex().row() : -1;
}

// Moves the cursor without the row check, which is the caller's task. A pinned index is picked up
// by closeEditor(), leaveRowFor() or commitRow(), whichever comes first.
void DataGrid::setCurrent(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (delegate()->isCommitting())
        pinned_ = index; // applied when the editor closes, over the editor's own move
    else
        view()->setCurrentIndex(index);
}

// False means that the cell is not shown or that the row in edit refused to be left. During a
// commit the row check is skipped, as it would commit the same editor a second time; true then
// means pinned, not yet moved.
bool DataGrid::setCurrentCell(int row, int column)
{
    const QModelIndex target = viewIndex(row, column);
    if (!target.isValid())
        return false;
    if (!delegate()->isCommitting() && !leaveRowFor(target))
        return false;
    setCurrent(target);
    return true;
}

bool DataGrid::setCurrentGroupOf(int row)
{
    // A row's group is the parent of its index. In the table indexes have no parent, so an
    // ungrouped grid fails the next check.
    const QModelIndex group = viewIndex(row, 0).parent();
    if (groupColumn() < 0 || !group.isValid())
        return false;
    if (!delegate()->isCommitting() && !leaveRowFor(group))
        return false;
    setCurrent(group);
    return true;
}

void DataGrid::setCurrentColumn(int column)
{
    // While leaveRowFor() commits a row, the cursor is still on the old row and about to move.
    // Setting the column now would be undone by that move, so it is kept for mousePressEvent() or
    // moveCursor().
    if (inRowCommit_) {
        pendingColumn_ = column;
        return;
    }
    const QModelIndex i = view()->currentIndex();
    if (i.isValid())
        setCurrent(i.siblingAtColumn(column));
}

void DataGrid::setCurrentNewRow(int column)
{
    // The line for a new row comes directly after the data, so its number is rowCount(): with 5
    // rows numbered 0 to 4 it is 5.
    if (model_->allowAddNew())
        setCurrentCell(rowCount(), column);
}

// Decides whether the cursor may go to target, committing first the open editor and then the whole
// row. It does not move to target itself. Moves inside the row, or with no row in edit, pass at
// once, and so do moves made while the row commit is running, which would otherwise start it
// again.
bool DataGrid::leaveRowFor(const QModelIndex& target)
{
    const int targetRow = rowOf(target);
    if (inRowCommit_ || model_->editRow() < 0 || targetRow == model_->editRow())
        return true;
    // Discards a column left over from an earlier move before this commit can ask for a new one.
    pendingColumn_ = -1;
    if (delegate()->openEditor()) {
        commitOpenEditor();
        // A refused value reaches onEditRefused() during the commit, which pins the cell. The pin
        // is the sign of failure here, as commitOpenEditor() returns nothing.
        if (pinned_.isValid()) {
            // The open editor's value was refused: stay on that cell.
            const QModelIndex pinned = pinned_;
            pinned_ = QPersistentModelIndex();
            view()->setCurrentIndex(pinned);
            return false;
        }
        // Writing the editor's value may have ended the row edit or changed which row target
        // stands for, so the first test is repeated.
        if (model_->editRow() < 0 || rowOf(target) == model_->editRow())
            return true;
    }
    inRowCommit_ = true;
    const bool passed = model_->commitRow();
    inRowCommit_ = false;
    // The move will not take place, so a column asked for during the failed commit must not affect
    // the next one.
    if (!passed)
        pendingColumn_ = -1;
    return passed;
}

// Commits the editor and then the row, like leaveRowFor() but with no target. inRowCommit_ stays
// unset, so setCurrentColumn() called meanwhile moves the cursor directly.
bool DataGrid::commitRow()
{
    if (delegate()->openEditor()) {
        commitOpenEditor();
        if (pinned_.isValid()) {
            const QModelIndex pinned = pinned_;
            pinned_ = QPersistentModelIndex();
            view()->setCurrentIndex(pinned);
            return false;
        }
    }
    return model_->commitRow();
}

void DataGrid::cancelRowEdit()
{
    model_->cancelRowEdit();
}

bool DataGrid::deleteCurrentRow()
{
    if (isNewRowCurrent()) {
        if (model_->editRow() == rowCount() - 1 && rowOf(view()->currentIndex()) == rowCount())
            model_->cancelRowEdit();
        return false;
    }
    const int row = currentRow();
    if (row < 0)
        return false;
    return model_->deleteRows({row});
}

void DataGrid::onEditRefused(int row, int column)
{
    // A negative column names no cell, so the cursor's column is kept: -1 with the cursor in
    // column 3 gives 3, and with no cursor gives 0.
    const int c = column >= 0 ? column : qMax(0, currentColumn());
    setCurrent(viewIndex(row, c));
    view()->setFocus();
}

void DataGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    // Both views report here, but only the one in use counts. An invalid index has no model and is
    // ignored as well.
    if (current.model() != view()->model())
        return;
    int row = rowOf(current);
    if (row >= rowCount())
        row = -1;
    // Moves between columns of one row are not reported. The line for a new row has become -1
    // above, so listeners get it as no row.
    if (row != lastRow_) {
        lastRow_ = row;
        emit currentRowChanged(row);
    }
}

void DataGrid::warn(const QString& message)
{
    if (warning_)
        warning_(this, message);
    else
        showWarning(this, message);
}

int DataGrid::firstVisibleColumn() const
{
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->column(c).visible)
            return c;
    // With all columns hidden this falls back to 0, so that the caption column and tree position
    // still get a number that can be used.
    return 0;
}

// Copies visibility and width from the model's columns to both views. Fitting comes last because
// it replaces the plain widths just set.
void DataGrid::applyColumnLayout()
{
    for (int c = 0; c < model_->columnCount(); ++c) {
        const Column& col = model_->column(c);
        table_->setColumnHidden(c, !col.visible);
        tree_->setColumnHidden(c, !col.visible);
        table_->setColumnWidth(c, col.width);
        tree_->setColumnWidth(c, col.width);
    }
    const int first = firstVisibleColumn();
    groups_->setCaptionColumn(first);
    tree_->setTreePosition(first);
    fitColumns();
}

// Shares out the viewport's width in proportion to the widths stored in the model. Starting from
// those and not from the current sizes keeps rounding errors from adding up over repeated resizes.
void DataGrid::fitColumns()
{
    if (!fit_)
        return;
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(table_), static_cast<QAbstractItemView*>(tree_)}) {
        QHeaderView* header = v == table_ ? table_->horizontalHeader() : tree_->header();
        const int available = v->viewport()->width();
        int total = 0, last = -1;
        for (int c = 0; c < model_->columnCount(); ++c)
            if (model_->column(c).visible) {
                total += model_->column(c).width;
                last = c;
            }
        // Nothing to share out, for instance with no visible column or a viewport that has no
        // width yet; this also guards the division by total.
        if (total <= 0 || available <= 0)
            continue;
        int used = 0;
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (!model_->column(c).visible)
                continue;
            // The last visible column takes what rounding leaves over. Widths 100, 50 and 50 in
            // 301 pixels become 150, 75 and 76. The product is formed in 64 bits so that large
            // widths do not overflow.
            const int w =
                c == last ? available - used
                          : static_cast<int>(qint64(model_->column(c).width) * available / total);
            header->resizeSection(c, qMax(w, 1));
            used += w;
        }
    }
    emit columnsResized();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize &&
        (watched == table_->viewport() || watched == tree_->viewport()))
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

// Skips the event that keyPressEvent() is just handing to the base class: an editor opened by that
// key reports it through the delegate, and keyDown would come twice.
void DataGrid::reportKey(QKeyEvent* event)
{
    if (event != reportedKey_)
        emit keyDown(event->key(), event->modifiers(), event->text());
}

GridDelegate* DataGrid::delegate() const
{
    return view() == table_ ? tableDelegate_ : treeDelegate_;
}

void DataGrid::commitOpenEditor()
{
    QWidget* editor = delegate()->openEditor();
    if (!editor)
        return;
    if (view() == table_)
        table_->commitOpenEditor(editor);
    else
        tree_->commitOpenEditor(editor);
}

// The width on screen, which with fitting on differs from the one given to setColumnWidth(); there
// the stored width serves as the column's share.
int DataGrid::columnWidth(int column) const
{
    return view() == table_ ? table_->columnWidth(column) : tree_->columnWidth(column);
}

void DataGrid::setColumnWidth(int column, int width)
{
    model_->setColumnWidth(column, width);
    applyColumnLayout();
}

int DataGrid::rowHeaderWidth() const
{
    return view() == table_ && table_->verticalHeader()->isVisible()
               ? table_->verticalHeader()->width()
               : 0;
}

// In the grid's own coordinates, so the row header in front and the sideways scroll position are
// included.
int DataGrid::columnLeft(int column) const
{
    QHeaderView* header = view() == table_ ? table_->horizontalHeader() : tree_->header();
    return view()->viewport()->mapTo(this, QPoint(header->sectionViewportPosition(column), 0)).x();
}

void DataGrid::sortBy(int column, Qt::SortOrder order)
{
    // Sorting moves rows, so a row in edit is committed first. If it is refused, the old order and
    // the header marks stay as they are.
    if (model_->editRow() >= 0 && !commitRow())
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    proxy_->sort(column, order);
    table_->horizontalHeader()->setSortIndicator(column, order);
    tree_->header()->setSortIndicator(column, order);
}

void DataGrid::setGroupBy(int column, Qt::SortOrder order)
{
    groups_->setGroupColumn(column, order);
    stack_->setCurrentWidget(tree_);
    // The value -2 matches no row, not even the -1 for no row, so the next cursor change in the
    // newly shown view is reported in any case.
    lastRow_ = -2;
}

void DataGrid::clearGrouping()
{
    groups_->setGroupColumn(-1, Qt::AscendingOrder);
    stack_->setCurrentWidget(table_);
    lastRow_ = -2;
}

int DataGrid::groupColumn() const
{
    return groups_->groupColumn();
}

void DataGrid::setGroupCaption(GroupCaption caption)
{
    groups_->setCaption(std::move(caption));
}

void DataGrid::setGroupRowColor(const QColor& color)
{
    groups_->setGroupBackground(color);
}

int DataGrid::groupCount() const
{
    return groups_->groupCount();
}

GroupInfo DataGrid::group(int g) const
{
    return groups_->group(g);
}

// Returns the groups' values and not their numbers, because a rebuild can renumber the groups
// while a value still finds its group.
QVariantList DataGrid::expandedGroups() const
{
    QVariantList values;
    for (int g = 0; g < groups_->groupCount(); ++g)
        if (tree_->isExpanded(groups_->groupIndex(g)))
            values.append(groups_->group(g).value);
    return values;
}

void DataGrid::setGroupExpanded(const QVariant& value, bool expanded)
{
    const int g = groups_->groupOf(value);
    if (g >= 0)
        tree_->setExpanded(groups_->groupIndex(g), expanded);
}

bool DataGrid::isGroupExpanded(const QVariant& value) const
{
    const int g = groups_->groupOf(value);
    return g >= 0 && tree_->isExpanded(groups_->groupIndex(g));
}

// A group that vanished in the rebuild is skipped by setGroupExpanded(), which ignores values it
// cannot find.
void DataGrid::restoreExpanded()
{
    for (const QVariant& v : expandedBeforeReset_)
        setGroupExpanded(v, true);
    expandedBeforeReset_.clear();
}

// The editor is closed first and without writing, so that its text cannot reach the model after
// the changes there have been dropped.
void DataGrid::cancelPendingChanges()
{
    if (QWidget* editor = delegate()->openEditor())
        emit delegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    model_->cancelPendingChanges();
}

} // namespace grid
