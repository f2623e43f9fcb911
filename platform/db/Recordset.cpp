#include "platform/db/Recordset.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <algorithm>

namespace db {

Recordset::Recordset(QStringList fields, std::vector<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
    // The first of two columns of one name answers, as a search from the left would.
    for (int i = 0; i < fields_.size(); ++i) {
        const QString key = fields_.at(i).toCaseFolded();
        if (!index_.contains(key))
            index_.insert(key, i);
        if (!exact_.contains(fields_.at(i)))
            exact_.insert(fields_.at(i), index_.value(key));
    }
}

Recordset Recordset::slice(int first, int count) const
{
    Recordset out;
    out.fields_ = fields_;
    out.index_ = index_;
    out.exact_ = exact_;
    const auto begin = rows_.begin() + std::clamp(first, 0, recordCount());
    const auto end = begin + std::clamp(count, 0, int(rows_.end() - begin));
    out.rows_.assign(begin, end);
    return out;
}

int Recordset::fieldIndex(const QString& field) const
{
    // Callers mostly spell the name as the query does; only a miss folds the case.
    const auto exact = exact_.constFind(field);
    if (exact != exact_.constEnd())
        return *exact;
    const auto it = index_.constFind(field.toCaseFolded());
    return it == index_.constEnd() ? -1 : *it;
}

namespace {

int requireField(const Recordset& rs, const QString& field)
{
    const int i = rs.fieldIndex(field);
    if (i < 0)
        throw MvError(kDatabaseError, QStringLiteral("Database"),
                      QStringLiteral("Item cannot be found in the collection corresponding to "
                                     "the requested name or ordinal: ") +
                          field);
    return i;
}

[[noreturn]] void noCurrentRow()
{
    throw MvError(kDatabaseError, QStringLiteral("Database"),
                  QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                 "deleted. Requested operation requires a current record."));
}

} // namespace

QVariant Recordset::value(const QString& field) const
{
    return value(requireField(*this, field));
}

QVariant Recordset::value(int column) const
{
    return valueRef(column);
}

const QVariant& Recordset::valueRef(int column) const
{
    if (pos_ < 0 || pos_ >= recordCount())
        noCurrentRow();
    const QVariantList& row = rows_[static_cast<size_t>(pos_)];
    if (column < 0 || column >= row.size())
        throw MvError(kDatabaseError, QStringLiteral("Database"),
                      QStringLiteral("Item cannot be found in the collection corresponding to "
                                     "the requested name or ordinal: %1")
                          .arg(column));
    return row.at(column);
}

QString Recordset::text(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString("") : v.toString();
}

bool Recordset::isNull(const QString& field) const
{
    return value(field).isNull();
}

QVariant Recordset::at(int row, const QString& field) const
{
    const int column = requireField(*this, field);
    if (row < 0 || row >= recordCount())
        noCurrentRow();
    return rows_[static_cast<size_t>(row)].at(column);
}

QString Recordset::textAt(int row, const QString& field) const
{
    const QVariant v = at(row, field);
    return v.isNull() ? QString("") : v.toString();
}

} // namespace db
