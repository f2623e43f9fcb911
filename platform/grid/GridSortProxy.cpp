#include "platform/grid/GridSortProxy.h"

#include "platform/grid/GridModel.h"

namespace grid {

GridSortProxy::GridSortProxy(GridModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), model_(source)
{
    setSourceModel(source);
    setSortRole(GridModel::SortRole);
    setDynamicSortFilter(false);
}

int GridSortProxy::sourceRow(int proxyRow) const
{
    return mapToSource(index(proxyRow, 0)).row();
}

int GridSortProxy::proxyRow(int sourceRow) const
{
    return mapFromSource(model_->index(sourceRow, 0)).row();
}

bool GridSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const bool lineLeft = model_->isNewRowLine(left.row());
    const bool lineRight = model_->isNewRowLine(right.row());
    if (lineLeft || lineRight) {
        // Descending order asks lessThan the other way round.
        const bool leftLast = sortOrder() == Qt::DescendingOrder;
        return lineLeft ? leftLast : !leftLast;
    }
    return GridModel::compareValues(left.data(GridModel::SortRole),
                                    right.data(GridModel::SortRole)) < 0;
}

} // namespace grid
