#include "platform/grid/GridModel.h"

#include "platform/grid/GridMessages.h"

#include "platform/db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QLocale>

#include <algorithm>

namespace grid {
namespace {

bool isEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) && isEmptyValue(b);
    if (a.typeId() != b.typeId() && !(isNumeric(a) && isNumeric(b)))
        return false;
    return GridModel::compareValues(a, b) == 0 && a.toString() == b.toString();
}

QString fixed(double value, int decimals, const QLocale& locale = QLocale())
{
    return locale.toString(value, 'f', decimals);
}

int moneyDecimals(const Column& col)
{
    return col.decimals < 0 ? 2 : col.decimals;
}

// What an editor starts with: the regional form without grouping, so it reads back as typed.
QLocale editLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    QDate d = QDate::fromString(s.left(10), "yyyy-MM-dd");
    if (!d.isValid())
        d = QDate::fromString(s, "MM/dd/yyyy");
    if (!d.isValid())
        d = QDate::fromString(s, "M/d/yyyy");
    return d;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(QList<Column> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    choices_.clear();
    rows_.clear();
    deleted_.clear();
    editRow_ = -1;
    editSnapshot_.reset();
    endResetModel();
}

int GridModel::columnIndex(const QString& key) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void GridModel::setValueList(int c, ValueList list)
{
    columns_[c].valueList = std::move(list);
    choices_.remove(c);
    if (dataRowCount() > 0)
        emit dataChanged(index(0, c), index(dataRowCount() - 1, c));
}

void GridModel::setColumnWidth(int c, int width)
{
    if (c >= 0 && c < columns_.size())
        columns_[c].width = width;
}

void GridModel::setColumnDecimals(int c, int decimals)
{
    if (c < 0 || c >= columns_.size())
        return;
    columns_[c].decimals = decimals;
    if (dataRowCount() > 0)
        emit dataChanged(index(0, c), index(dataRowCount() - 1, c));
}

void GridModel::setChoiceList(int c, ValueList list)
{
    if (list.isEmpty())
        choices_.remove(c);
    else
        choices_.insert(c, std::move(list));
}

ValueList GridModel::choices(int c) const
{
    return choices_.value(c, columns_.at(c).valueList);
}

void GridModel::setRows(std::vector<QVariantList> rows)
{
    beginResetModel();
    rows_.clear();
    deleted_.clear();
    editRow_ = -1;
    editSnapshot_.reset();
    rows_.reserve(rows.size());
    int seq = 0;
    for (auto& values : rows) {
        while (values.size() < columns_.size())
            values.append(QVariant());
        values = values.mid(0, columns_.size());
        Row r;
        r.values = values;
        r.original = values;
        r.seq = seq++;
        rows_.push_back(std::move(r));
    }
    endResetModel();
}

void GridModel::setRows(const QStringList& fields, const std::vector<QVariantList>& rows)
{
    QList<int> from;
    for (const auto& col : columns_) {
        int f = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(col.key, Qt::CaseInsensitive) == 0)
                f = i;
        from.append(f);
    }
    std::vector<QVariantList> mapped;
    mapped.reserve(rows.size());
    for (const auto& src : rows) {
        QVariantList values;
        for (int f : from)
            values.append(f >= 0 && f < src.size() ? src[f] : QVariant());
        mapped.push_back(std::move(values));
    }
    setRows(std::move(mapped));
}

QVariant GridModel::value(int row, int c) const
{
    if (row < 0 || row >= dataRowCount() || c < 0 || c >= columns_.size())
        return {};
    return rows_[row].values[c];
}

QString GridModel::text(int row, int c) const
{
    const QVariant v = value(row, c);
    const Column& col = columns_.at(c);
    if (col.rowFormat)
        return col.rowFormat(row, v);
    if (col.format)
        return col.format(v);
    if (isEmptyValue(v))
        return {};
    if (col.dropDown != DropDown::None) {
        for (const auto& item : col.valueList)
            if (sameValue(item.value, v))
                return item.text;
        for (const auto& item : choices_.value(c))
            if (sameValue(item.value, v))
                return item.text;
        return v.toString();
    }
    switch (col.kind) {
    case ColumnKind::Number:
        if (isNumeric(v) && col.decimals >= 0)
            return fixed(v.toDouble(), col.decimals);
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return editLocale().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return v.toString();
    case ColumnKind::Money:
        if (isNumeric(v))
            return db::Money::fromVariant(v).toRegionalString(moneyDecimals(col));
        return v.toString();
    case ColumnKind::Date: {
        const QDate d = dateOf(v);
        return d.isValid() ? d.toString("MM/dd/yyyy") : v.toString();
    }
    case ColumnKind::Check:
    case ColumnKind::Icon:
        return {};
    case ColumnKind::Text:
        break;
    }
    return v.toString();
}

QVariantList GridModel::rowValues(int row) const
{
    return row >= 0 && row < dataRowCount() ? rows_[row].values : QVariantList();
}

int GridModel::findRow(int c, const QVariant& v) const
{
    for (int r = 0; r < dataRowCount(); ++r)
        if (sameValue(rows_[r].values[c], v))
            return r;
    return -1;
}

void GridModel::setValue(int row, int c, const QVariant& v)
{
    if (row < 0 || row >= dataRowCount() || c < 0 || c >= columns_.size())
        return;
    rows_[row].values[c] = v;
    markChanged(row);
    emit dataChanged(index(row, c), index(row, c));
}

QVariantList GridModel::defaults() const
{
    QVariantList values;
    for (const auto& col : columns_)
        values.append(col.defaultValue);
    return values;
}

int GridModel::addRow(QVariantList values)
{
    if (rowLimit_ > 0 && dataRowCount() >= rowLimit_)
        return -1;
    const QVariantList def = defaults();
    while (values.size() < columns_.size())
        values.append(def[values.size()]);
    const int row = dataRowCount();
    beginInsertRows({}, row, row);
    Row r;
    r.values = values.mid(0, columns_.size());
    r.state = State::Added;
    rows_.push_back(std::move(r));
    endInsertRows();
    return row;
}

std::optional<QVariant> GridModel::convert(int c, const QVariant& input, QString* typed) const
{
    const Column& col = columns_.at(c);
    if (col.kind == ColumnKind::Check) {
        if (input.typeId() == QMetaType::Int && input.toInt() == Qt::Checked)
            return QVariant(1);
        return QVariant(input.toBool() ? 1 : 0);
    }
    if (input.typeId() != QMetaType::QString)
        return input; // a typed value handed over by code
    QString s = input.toString();
    if (col.upperCase)
        s = s.toUpper();
    if (col.maxLength > 0)
        s = s.left(col.maxLength);
    *typed = s;
    if (s.isEmpty())
        return QVariant();
    if (col.dropDown != DropDown::None) {
        const ValueList list = choices(c);
        for (const auto& item : list)
            if (item.text.compare(s, Qt::CaseInsensitive) == 0)
                return item.value;
        for (const auto& item : list)
            if (item.value.toString().compare(s, Qt::CaseInsensitive) == 0)
                return item.value;
        if (col.dropDown == DropDown::ListOnly)
            return std::nullopt;
        return QVariant(s);
    }
    bool ok = false;
    switch (col.kind) {
    case ColumnKind::Number: {
        // The regional form first, as for amounts; the plain form where it reads nothing.
        const QString t = s.trimmed();
        const QLocale regional;
        for (const QLocale& locale : {regional, QLocale::c()}) {
            const qlonglong n = locale.toLongLong(t, &ok);
            if (ok)
                return QVariant(n);
            const double d = locale.toDouble(t, &ok);
            if (ok)
                return QVariant(d);
        }
        return QVariant(s); // kept as typed, for the check to judge
    }
    case ColumnKind::Money:
        if (const auto money = db::Money::parseRegional(s))
            return money->toVariant();
        return QVariant(s);
    case ColumnKind::Date: {
        const QString t = s.trimmed();
        QDate d = QDate::fromString(t, "MM/dd/yyyy");
        if (!d.isValid())
            d = QDate::fromString(t, "M/d/yyyy");
        return d.isValid() ? QVariant(d) : QVariant(s);
    }
    default:
        return QVariant(s);
    }
}

void GridModel::beginEdit(int row)
{
    if (editRow_ == row)
        return;
    editRow_ = row;
    editSnapshot_ = rows_[row];
    emit headerDataChanged(Qt::Vertical, row, row);
}

void GridModel::endEdit()
{
    const int row = editRow_;
    editRow_ = -1;
    editSnapshot_.reset();
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}

void GridModel::markChanged(int row)
{
    if (rows_[row].state == State::Unchanged)
        rows_[row].state = State::Modified;
}

void GridModel::warn(const QString& message) const
{
    if (message.isEmpty())
        return;
    if (warn_)
        warn_(message);
    else
        showWarning(nullptr, message);
}

bool GridModel::editValue(int row, int c, const QVariant& input)
{
    if (readOnly_ || c < 0 || c >= columns_.size() || columns_[c].readOnly || row < 0 ||
        row > dataRowCount() || (row == dataRowCount() && !allowAddNew_))
        return false;
    const bool newLine = row == dataRowCount();
    QString typed;
    const auto converted = convert(c, input, &typed);
    if (!converted) {
        emit notInList(row, c, typed);
        emit editRefused(row, c);
        return false;
    }
    const QVariant old = newLine ? columns_[c].defaultValue : rows_[row].values[c];
    if (sameValue(old, *converted))
        return true; // nothing changed: no check, no event
    if (editRow_ >= 0 && editRow_ != row && !commitRow())
        return false;
    if (newLine) {
        if (rowLimit_ > 0 && dataRowCount() >= rowLimit_) {
            warn(rowLimitMessage_);
            emit editRefused(row, c);
            return false;
        }
        // The empty line becomes the row and a fresh empty line follows, so an editor
        // open on it stays on the same row.
        Row r;
        r.values = defaults();
        r.state = State::Added;
        r.checked = false;
        beginInsertRows({}, row + 1, row + 1);
        rows_.push_back(std::move(r));
        endInsertRows();
        editRow_ = row;
        editSnapshot_.reset();
    }
    const bool startedEdit = editRow_ != row;
    if (startedEdit)
        beginEdit(row);

    CellUpdate u;
    u.row = row;
    u.column = c;
    u.oldValue = old;
    u.value = *converted;
    u.newRow = rows_[row].state == State::Added && !rows_[row].checked;
    if (cellCheck_)
        cellCheck_(u);
    warn(u.message);
    if (u.cancel) {
        if (newLine) {
            dropNewLine(row);
            endEdit();
        } else if (startedEdit) {
            rows_[row] = *editSnapshot_;
            endEdit();
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        emit editRefused(newLine ? dataRowCount() : row, c);
        return false;
    }
    rows_[row].values[c] = u.value;
    markChanged(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit cellChanged(row, c);
    emit modified();
    return true;
}

bool GridModel::commitRow()
{
    if (editRow_ < 0)
        return true;
    const int row = editRow_;
    RowUpdate u;
    u.row = row;
    u.newRow = rows_[row].state == State::Added && !rows_[row].checked;
    if (rowCheck_)
        rowCheck_(u);
    warn(u.message);
    if (u.cancel) {
        emit editRefused(row, u.focusColumn);
        return false;
    }
    rows_[row].checked = true;
    endEdit();
    emit rowChanged(row);
    return true;
}

void GridModel::cancelRowEdit()
{
    if (editRow_ < 0)
        return;
    const int row = editRow_;
    if (!editSnapshot_) {
        removeAt(row);
    } else {
        rows_[row] = *editSnapshot_;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    endEdit();
    emit rowEditAbandoned(row);
}

void GridModel::dropNewLine(int row)
{
    // The reverse of taking the empty line: the row goes back to being that line, so an
    // editor open on it is not torn down under its own commit.
    beginRemoveRows({}, row + 1, row + 1);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::removeAt(int row)
{
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    if (editRow_ > row)
        --editRow_;
    endRemoveRows();
}

bool GridModel::deleteRows(QList<int> rows)
{
    rows.removeIf([this](int r) { return r < 0 || r >= dataRowCount(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return false;
    bool cancel = false;
    if (beforeDelete_)
        beforeDelete_(rows, cancel);
    if (cancel)
        return false;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int r = *it;
        if (r >= dataRowCount())
            continue;
        if (r == editRow_) {
            // A stored row goes away as it was loaded, not as half edited.
            if (editSnapshot_)
                rows_[r] = *editSnapshot_;
            endEdit();
        }
        if (rows_[r].state != State::Added)
            deleted_.push_back({rows_[r].seq, rows_[r].original});
        removeAt(r);
    }
    emit rowsDeleted();
    emit modified();
    return true;
}

void GridModel::setAllowAddNew(bool allow)
{
    if (allow == allowAddNew_)
        return;
    beginResetModel();
    allowAddNew_ = allow;
    endResetModel();
}

void GridModel::setRowLimit(int maxRows, QString message)
{
    rowLimit_ = maxRows;
    rowLimitMessage_ = std::move(message);
}

void GridModel::addStyle(const QString& name, CellStyle style)
{
    styles_.insert(name, style);
}

void GridModel::setCellStyle(int row, int c, const QString& name)
{
    if (row < 0 || row >= dataRowCount())
        return;
    if (name.isEmpty())
        rows_[row].cellStyles.remove(c);
    else
        rows_[row].cellStyles.insert(c, name);
    emit dataChanged(index(row, c), index(row, c));
}

QString GridModel::cellStyle(int row, int c) const
{
    return row >= 0 && row < dataRowCount() ? rows_[row].cellStyles.value(c) : QString();
}

void GridModel::setRowStyle(int row, const QString& name)
{
    if (row < 0 || row >= dataRowCount())
        return;
    rows_[row].rowStyle = name;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QString GridModel::rowStyle(int row) const
{
    return row >= 0 && row < dataRowCount() ? rows_[row].rowStyle : QString();
}

void GridModel::setStyleRule(std::function<QString(int, int)> rule)
{
    styleRule_ = std::move(rule);
    if (dataRowCount() > 0)
        emit dataChanged(index(0, 0), index(dataRowCount() - 1, columnCount() - 1));
}

QString GridModel::styleName(int row, int c) const
{
    const QString own = rows_[row].cellStyles.value(c);
    if (!own.isEmpty())
        return own;
    if (styleRule_) {
        const QString ruled = styleRule_(row, c);
        if (!ruled.isEmpty())
            return ruled;
    }
    return rows_[row].rowStyle;
}

bool GridModel::hasPendingChanges() const
{
    if (!deleted_.empty())
        return true;
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const Row& r) { return r.state != State::Unchanged; });
}

PendingChanges GridModel::pendingChanges() const
{
    PendingChanges p;
    for (const auto& d : deleted_)
        p.deleted.push_back(d.original);
    for (const auto& r : rows_) {
        if (r.state == State::Modified)
            p.changed.push_back({r.original, r.values});
        else if (r.state == State::Added)
            p.added.push_back(r.values);
    }
    return p;
}

void GridModel::applyPendingChanges(const ChangeWriter& writer)
{
    const PendingChanges p = pendingChanges();
    for (const auto& d : p.deleted)
        writer(ChangeKind::Delete, d, {});
    for (const auto& c : p.changed)
        writer(ChangeKind::Update, c.original, c.current);
    for (const auto& a : p.added)
        writer(ChangeKind::Insert, {}, a);
    acceptPendingChanges();
}

void GridModel::acceptPendingChanges()
{
    deleted_.clear();
    int seq = 0;
    for (auto& r : rows_) {
        r.original = r.values;
        r.state = State::Unchanged;
        r.checked = true;
        r.seq = seq++;
    }
    // What was written is no longer an edit that Escape could take back.
    endEdit();
}

void GridModel::cancelPendingChanges()
{
    endEdit();
    beginResetModel();
    std::vector<Row> restored;
    for (auto& r : rows_) {
        if (r.state == State::Added)
            continue;
        r.values = r.original;
        r.state = State::Unchanged;
        r.cellStyles.clear();
        restored.push_back(std::move(r));
    }
    for (auto& d : deleted_) {
        Row r;
        r.values = d.original;
        r.original = d.original;
        r.seq = d.seq;
        restored.push_back(std::move(r));
    }
    std::sort(restored.begin(), restored.end(),
              [](const Row& a, const Row& b) { return a.seq < b.seq; });
    rows_ = std::move(restored);
    deleted_.clear();
    endResetModel();
}

int GridModel::compareValues(const QVariant& a, const QVariant& b)
{
    const bool ea = isEmptyValue(a), eb = isEmptyValue(b);
    if (ea || eb)
        return ea == eb ? 0 : (ea ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() < b.toDate() ? -1 : (a.toDate() > b.toDate() ? 1 : 0);
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : dataRowCount() + (allowAddNew_ ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row(), c = index.column();
    const Column& col = columns_.at(c);
    const bool line = row >= dataRowCount();
    switch (role) {
    case Qt::DisplayRole:
        return line || col.kind == ColumnKind::Check ? QVariant() : QVariant(text(row, c));
    case Qt::EditRole: {
        if (line)
            return {};
        const QVariant v = rows_[row].values[c];
        if (col.dropDown != DropDown::None)
            return text(row, c);
        if (col.kind == ColumnKind::Money && isNumeric(v))
            return db::Money::fromVariant(v).toRegionalString(moneyDecimals(col), editLocale());
        if (col.kind == ColumnKind::Number && isNumeric(v) && col.decimals >= 0)
            return fixed(v.toDouble(), col.decimals, editLocale());
        return text(row, c);
    }
    case ValueRole:
        return line ? QVariant() : rows_[row].values[c];
    case SortRole: {
        if (line)
            return {};
        if (col.dropDown != DropDown::None)
            return text(row, c);
        const QVariant v = rows_[row].values[c];
        if (col.kind == ColumnKind::Date) {
            const QDate d = dateOf(v);
            return d.isValid() ? QVariant(d) : v;
        }
        return v;
    }
    case Qt::CheckStateRole:
        if (col.kind != ColumnKind::Check || line)
            return {};
        return isEmptyValue(rows_[row].values[c]) || rows_[row].values[c].toDouble() == 0
                   ? Qt::Unchecked
                   : Qt::Checked;
    case Qt::DecorationRole:
        if (col.kind == ColumnKind::Icon && col.icon && !line)
            return col.icon(row, rows_[row].values[c]);
        return {};
    case Qt::TextAlignmentRole:
        if (col.kind == ColumnKind::Number || col.kind == ColumnKind::Money)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (col.cellButton || col.kind == ColumnKind::Icon || col.kind == ColumnKind::Check)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
        if (line)
            return {};
        const auto it = styles_.find(styleName(row, c));
        if (it == styles_.end())
            return {};
        if (role == Qt::ForegroundRole)
            return it->foreground.isValid() ? QVariant(it->foreground) : QVariant();
        if (role == Qt::BackgroundRole)
            return it->background.isValid() ? QVariant(it->background) : QVariant();
        if (!it->bold && !it->underline)
            return {};
        QFont f;
        f.setBold(it->bold);
        f.setUnderline(it->underline);
        return f;
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    return editValue(index.row(), index.column(), value);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Column& col = columns_.at(index.column());
    const bool editable = !readOnly_ && !col.readOnly;
    if (!editable || col.kind == ColumnKind::Icon)
        return f;
    if (col.kind == ColumnKind::Check)
        return index.row() < dataRowCount() ? f | Qt::ItemIsUserCheckable : f;
    if (col.cellButton)
        return f;
    return f | Qt::ItemIsEditable;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? QVariant(columns_[section].caption)
                                                         : QVariant();
    if (isNewRowLine(section))
        return QStringLiteral("*");
    return section == editRow_ ? QStringLiteral("\u270E") : QString();
}

} // namespace grid
