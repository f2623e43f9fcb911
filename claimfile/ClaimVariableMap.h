#pragma once

#include <QString>
#include <QVariant>

#include <string_view>
#include <unordered_map>
#include <vector>

struct BuildState;

// The X12 variables that the claim loops ask for (v2000B_SBR01, v2400_SV302, ...), each
// linked to a column of the claim row or of the line row, or to nothing ("@@@").
class ClaimVariableMap
{
public:
    static constexpr const char* kNoColumn = "@@@";

    void LoadVariableMap();
    int size() const { return static_cast<int>(entries_.size()); }
    // The column behind a variable; empty when the variable is unknown.
    QString column(const QString& variable) const;

    // The text of a variable for the claim or line being written. While a line is written
    // (lngCurrentLine > 0) the caller's "_<line>" suffix is cut before the look-up.
    QString GetClaimVariable(const BuildState& state, const QString& variable) const;
    // The same for a variable named without the line suffix, as the claim loops name them.
    QString variableText(const BuildState& state, std::string_view name) const;

    // How a stored value reads in the document: Null as "", money and numbers as plain
    // decimals, yes/no as "True"/"False", dates as "YYYYMMDD".
    static QString valueText(const QString& column, const QVariant& value);
    // "YYYYMMDD" of a stored date in any of the forms the program writes; "" when none.
    static QString dateText(const QVariant& value);

    // How a column's values read (see valueText).
    enum class Kind : unsigned char { Plain, Money, YesNo, Date };

    // For callers that resolve a variable once and read it for many rows: its entry (-1
    // when unknown), whether the entry names a column, which, and a value's text as the
    // entry reads it.
    int entryOf(std::string_view name) const;
    bool entryHasColumn(int entry) const { return !entries_[size_t(entry)].noColumn; }
    const QString& entryColumn(int entry) const { return entries_[size_t(entry)].column; }
    QString entryText(int entry, const QVariant& value) const;

private:
    struct Entry
    {
        QString column;
        Kind kind = Kind::Plain;
        bool noColumn = false;
    };
    std::vector<Entry> entries_;
    // Variable name -> entry; the keys are the names of the fixed table.
    std::unordered_map<std::string_view, int> index_;
};
