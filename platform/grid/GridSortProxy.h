#pragma once

#include <QSortFilterProxyModel>

namespace grid {

class GridModel;

// Sorting by a header click: compares the stored values the way the grid does and keeps
// the empty line for new rows at the bottom in either order. Rows are not moved while
// the user edits them; the order is fixed when sorting is asked for.
class GridSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit GridSortProxy(GridModel* source, QObject* parent = nullptr);

    int sourceRow(int proxyRow) const;
    int proxyRow(int sourceRow) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    GridModel* model_;
};

} // namespace grid
