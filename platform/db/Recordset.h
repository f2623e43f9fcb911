#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {

// The rows of a query held in memory, with a current row as a client cursor has.
// Field names are matched without regard to case. A Null field is an invalid or null
// QVariant; text() reads it as "".
class Recordset
{
public:
    Recordset() = default;
    Recordset(QStringList fields, std::vector<QVariantList> rows);

    const QStringList& fieldNames() const { return fields_; }
    int fieldIndex(const QString& field) const; // -1 when unknown
    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }

    bool eof() const { return pos_ >= recordCount(); }
    void moveFirst() { pos_ = 0; }
    void moveNext() { ++pos_; }
    void move(int row) { pos_ = row; }
    int position() const { return pos_; }

    // Current row; an unknown field raises MvError.
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    // The same without a copy, for loops that read many values; valid while the set lives.
    const QVariant& valueRef(int column) const;
    QString text(const QString& field) const;
    bool isNull(const QString& field) const;

    QVariant at(int row, const QString& field) const;
    QString textAt(int row, const QString& field) const;
    const std::vector<QVariantList>& rows() const { return rows_; }
    // Rows [first, first + count) with the same fields; the field index is shared, not rebuilt.
    Recordset slice(int first, int count) const;

private:
    QStringList fields_;
    // Case-folded field name -> column, for the wide rows of the claim queries.
    QHash<QString, int> index_;
    QHash<QString, int> exact_;
    std::vector<QVariantList> rows_;
    int pos_ = 0;
};

} // namespace db
