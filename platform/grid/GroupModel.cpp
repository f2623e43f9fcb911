#include "platform/grid/GroupModel.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridSortProxy.h"

#include <QFont>

#include <algorithm>

namespace grid {

GroupModel::GroupModel(GridModel* model, GridSortProxy* proxy, QObject* parent)
    : QAbstractItemModel(parent), model_(model), proxy_(proxy)
{
    connect(proxy_, &QAbstractItemModel::modelReset, this, &GroupModel::rebuild);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &GroupModel::rebuild);
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &GroupModel::rebuild);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &GroupModel::rebuild);
    connect(proxy_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) {
                if (column_ >= tl.column() && column_ <= br.column()) {
                    rebuild();
                    return;
                }
                // Group captions may sum any column, so group rows are redrawn too.
                for (int r = tl.row(); r <= br.row(); ++r) {
                    const QModelIndex i = indexOfSourceRow(proxy_->sourceRow(r), tl.column());
                    if (!i.isValid())
                        continue;
                    emit dataChanged(i, i.siblingAtColumn(br.column()));
                    emit dataChanged(i.parent(), i.parent().siblingAtColumn(columnCount() - 1));
                }
            });
}

void GroupModel::setGroupColumn(int column, Qt::SortOrder order)
{
    column_ = column;
    order_ = order;
    rebuild();
}

void GroupModel::setCaption(GroupCaption caption)
{
    caption_ = std::move(caption);
    if (!groups_.empty())
        emit dataChanged(index(0, 0), index(groupCount() - 1, columnCount() - 1));
}

void GroupModel::setCaptionColumn(int column)
{
    captionColumn_ = column;
}

void GroupModel::rebuild()
{
    beginResetModel();
    build();
    endResetModel();
}

void GroupModel::build()
{
    groups_.clear();
    if (column_ < 0)
        return;
    for (int pr = 0; pr < proxy_->rowCount(); ++pr) {
        const int sr = proxy_->sourceRow(pr);
        if (sr < 0 || sr >= model_->dataRowCount())
            continue;
        const QVariant v = model_->index(sr, column_).data(GridModel::SortRole);
        // Rows of one group usually come together: try the last group before the search.
        auto it = !groups_.empty() && GridModel::compareValues(groups_.back().value, v) == 0
                      ? groups_.end() - 1
                      : std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) {
                            return GridModel::compareValues(g.value, v) == 0;
                        });
        if (it == groups_.end()) {
            groups_.push_back({v, {}});
            it = groups_.end() - 1;
        }
        it->proxyRows.push_back(pr);
    }
    std::stable_sort(groups_.begin(), groups_.end(), [this](const Group& a, const Group& b) {
        const int c = GridModel::compareValues(a.value, b.value);
        return order_ == Qt::AscendingOrder ? c < 0 : c > 0;
    });
}

GroupInfo GroupModel::group(int g) const
{
    GroupInfo info;
    if (g < 0 || g >= groupCount())
        return info;
    const Group& grp = groups_[g];
    for (int pr : grp.proxyRows)
        info.rows.append(proxy_->sourceRow(pr));
    if (!info.rows.isEmpty()) {
        info.value = model_->value(info.rows.first(), column_);
        info.text = model_->text(info.rows.first(), column_);
    }
    info.caption = model_->column(column_).caption + QStringLiteral(": ") + info.text;
    return info;
}

int GroupModel::groupOf(const QVariant& value) const
{
    for (int g = 0; g < groupCount(); ++g) {
        const GroupInfo info = group(g);
        if (GridModel::compareValues(info.value, value) == 0 ||
            GridModel::compareValues(info.text, value) == 0)
            return g;
    }
    return -1;
}

bool GroupModel::isGroupIndex(const QModelIndex& index) const
{
    return index.isValid() && index.internalId() == 0;
}

QModelIndex GroupModel::sourceIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return {};
    const Group& g = groups_[index.internalId() - 1];
    return model_->index(proxy_->sourceRow(g.proxyRows[index.row()]), index.column());
}

int GroupModel::sourceRow(const QModelIndex& index) const
{
    const QModelIndex s = sourceIndex(index);
    return s.isValid() ? s.row() : -1;
}

QModelIndex GroupModel::indexOfSourceRow(int sourceRow, int column) const
{
    const int pr = proxy_->proxyRow(sourceRow);
    for (int g = 0; g < groupCount(); ++g) {
        const auto& rows = groups_[g].proxyRows;
        const auto it = std::find(rows.begin(), rows.end(), pr);
        if (it != rows.end())
            return createIndex(static_cast<int>(it - rows.begin()), column, quintptr(g + 1));
    }
    return {};
}

QModelIndex GroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < groupCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= groupCount())
        return {};
    if (row >= static_cast<int>(groups_[parent.row()].proxyRows.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex GroupModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int GroupModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return groupCount();
    if (parent.internalId() == 0 && parent.column() == 0 && parent.row() < groupCount())
        return static_cast<int>(groups_[parent.row()].proxyRows.size());
    return 0;
}

int GroupModel::columnCount(const QModelIndex&) const
{
    return model_->columnCount();
}

QVariant GroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() != 0)
        return sourceIndex(index).data(role);
    if (role == Qt::DisplayRole && index.column() == captionColumn_) {
        const GroupInfo info = group(index.row());
        return caption_ ? caption_(info) : info.caption;
    }
    if (role == Qt::BackgroundRole && background_.isValid())
        return background_;
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

bool GroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QModelIndex s = sourceIndex(index);
    return s.isValid() && model_->setData(s, value, role);
}

Qt::ItemFlags GroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return model_->flags(sourceIndex(index));
}

QVariant GroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return model_->headerData(section, orientation, role);
}

} // namespace grid
