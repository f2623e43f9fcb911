#pragma once

#include "platform/grid/GridTypes.h"

#include <QAbstractItemModel>

namespace grid {

class GridModel;
class GridSortProxy;

// The rows of a grid as a tree: one group row per value of the group column, in the
// asked order, its rows below it in the grid's sort order. Rebuilt whenever the rows
// change.
class GroupModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    GroupModel(GridModel* model, GridSortProxy* proxy, QObject* parent = nullptr);

    void setGroupColumn(int column, Qt::SortOrder order);
    int groupColumn() const { return column_; }
    void setCaption(GroupCaption caption);
    void setCaptionColumn(int column); // where the caption is drawn (first shown column)
    int captionColumn() const { return captionColumn_; }
    void setGroupBackground(QColor color) { background_ = color; }

    int groupCount() const { return static_cast<int>(groups_.size()); }
    GroupInfo group(int g) const;
    int groupOf(const QVariant& value) const; // -1 when no group holds it

    bool isGroupIndex(const QModelIndex& index) const;
    int sourceRow(const QModelIndex& index) const; // -1 for group rows
    QModelIndex indexOfSourceRow(int sourceRow, int column) const;
    QModelIndex groupIndex(int g) const { return index(g, 0); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Group
    {
        QVariant value;
        std::vector<int> proxyRows;
    };

    void rebuild();
    void build();
    QModelIndex sourceIndex(const QModelIndex& index) const;

    GridModel* model_;
    GridSortProxy* proxy_;
    int column_ = -1;
    int captionColumn_ = 0;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    GroupCaption caption_;
    QColor background_;
    std::vector<Group> groups_;
};

} // namespace grid
