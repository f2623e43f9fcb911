#include "platform/db/Recordset.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

namespace db {

Recordset::Recordset(QStringList fields, std::vector<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

int Recordset::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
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
