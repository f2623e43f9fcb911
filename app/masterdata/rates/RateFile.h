#pragma once

#include "app/masterdata/fixedwidth/FixedWidthImport.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

namespace db {
class Connection;
}

// The procedure rate file: one 62-character fixed-width record a line, loaded into the
// fee schedule for a payer and plan chosen by the user (not given by the file).
namespace rates {

constexpr int kRateRecordLength = 62;
constexpr int kRateRecordBytes = 64; // with its CR LF: the unit of the size estimate

// Positions and lengths of the fields, 1-based.
struct RateField
{
    int position;
    int length;
};
constexpr RateField kFieldProcCode{1, 10};
constexpr RateField kFieldRevCode{11, 10};
constexpr RateField kFieldMods[4]{{21, 2}, {23, 2}, {25, 2}, {27, 2}};
constexpr RateField kFieldPrice1{29, 9};
constexpr RateField kFieldPrice2{38, 9};
constexpr RateField kFieldEffective{47, 8};
constexpr RateField kFieldExpiration{55, 8};

// A record's values as they are stored: blank dates from 1900-01-01 to 2039-12-31, a
// blank second price 0.
struct RateRecord
{
    QString procCode;
    QString revCode;
    QString mods[4];
    db::Money price1;
    db::Money price2;
    QDate effective;
    QDate expiration;
};

// A price field: an optional sign, digits and at most four decimals after a ".";
// nothing else (no grouping, no regional decimal comma).
std::optional<db::Money> readPrice(const QString& field);

// Whether codes exist, asked of the database once per code and import.
class CodeTables
{
public:
    explicit CodeTables(db::Connection& conn) : conn_(conn) {}
    // "" when the code is empty or in the table, else "PROCEDURE/MODIFIER CODE NOT FOUND
    // IN DATABASE: " and the code.
    QString CheckProcedureCode(const QString& code, const QString& table);

private:
    db::Connection& conn_;
    QHash<QString, bool> known_; // table + '\n' + code
};

// The reason the converted record is refused, or "" when it is valid.
QString ValidateRateRecord(const QString& record, CodeTables& codes);
// The values of a valid record.
RateRecord parseRateRecord(const QString& record);

// What the window chose for one import.
struct RateImport
{
    qint32 payerId = 0;
    qint32 planId = 0; // 0: every plan of the payer
    bool deleteBeforeLoad = false;
};

struct RateImportResult
{
    QString summary;                 // the text of the "Load Result" box
    fixedwidth::ImportCounts counts; // the total is the number of lines read
    bool cancelled = false;
};

// Stores a valid record for the chosen payer and plan: the rate with the same key gets
// the new price 1 (its second price stays), else a new rate is added. Counts it as
// updated or inserted. MvError "InsertRate" / "Insert Rate: ..." when the database fails.
// `storedKeys`, when given, says that the chosen payer and plan held no rate as the load
// began and holds the keys this load stored since: a key not among them cannot be stored
// yet, so the record is added without looking for it first.
void InsertRate(db::Connection& conn, const RateRecord& rate, const RateImport& choice,
                fixedwidth::ImportCounts& counts, QSet<QString>* storedKeys = nullptr);

// Loads the file: the error file beside it is deleted first and receives every rejected
// record with its reason; the optional delete of the chosen payer's (and plan's) rates
// and the load are one transaction, so a failure or a cancel through `progress` leaves
// the rates as they were (a cancel also removes the error file). Failures are MvError
// with the source kept and "Error reading procedure rates file: " before the reason.
RateImportResult ReadRatesFile(db::Connection& conn, const QString& path, const RateImport& choice,
                               fixedwidth::ImportProgress* progress = nullptr);

} // namespace rates
