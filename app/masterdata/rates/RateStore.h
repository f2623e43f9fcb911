#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <vector>

namespace db {
class Connection;
}

// The fee schedule ProcedureRates as the rates window edits it: the lists its Payer and
// Plan columns offer, the check of a typed rate and its write. No widget here.
namespace rates {

// The rates grid's columns, in the order of the table; the row check names them.
enum RateColumn {
    kRateID,
    kPayer,
    kPlan,
    kProcCode,
    kRevCode,
    kMod1,
    kMod2,
    kMod3,
    kMod4,
    kPriceQlv,
    kUnitRate,
    kEffectiveDate,
    kExpirationDate,
    kRateColumnCount
};

// One rate as the grid holds it: the cells' values. A cell the user typed wrongly holds
// the typed text (a price that is no number, a date that is no date).
struct RateRow
{
    QVariant rateId; // Null for a rate not yet stored
    QVariant payerId;
    QVariant planId; // 0: every plan of the payer
    QString procCode;
    QString revCode;
    QString mods[4];
    QVariant priceQlv;      // Money ten-thousandths
    QVariant unitRate;      // Money ten-thousandths (PriceLocal)
    QVariant effectiveDate; // QDate or the stored text
    QVariant expirationDate;
};

struct ListItem
{
    qint32 id = 0;
    QString name;
};

// The active electronic and paper-claim payers, by name.
std::vector<ListItem> payerList(db::Connection& conn);
// "<ALL PLANS FOR THIS PAYER>" (id 0) and the payer's plans; every plan of every payer
// for payer 0. Empty when no plan is stored at all.
std::vector<ListItem> planList(db::Connection& conn, qint32 payerId);

// Every stored rate, as "SELECT *" gives it.
struct RateRows
{
    QStringList fields;
    std::vector<QVariantList> rows;
};
RateRows loadRates(db::Connection& conn);

// The check before a typed rate is written. Returns the refusal and the column it
// concerns, or "" after tidying the row for storage: the code without apostrophes, code
// and modifiers upper case, empty modifiers as empty text, the prices as amounts.
QString ValidateRateRow(db::Connection& conn, RateRow& row, int* column = nullptr);

// Writes a checked row: an insert for a new rate (its new id goes into the row), else an
// update of its id. MvError from the database, e.g. a duplicate rate key.
void saveRate(db::Connection& conn, RateRow& row);
void deleteRate(db::Connection& conn, qint32 rateId);

// The message of a write the database refused: "Rate already exists in database." for a
// duplicate key, else the database's own text.
QString rateWriteMessage(const QString& description);

} // namespace rates
