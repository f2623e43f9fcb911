#pragma once

#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// The fee schedule ProcedureRates as the service lines use it: the stored price of a
// procedure for the claim's plan or payer, and what a saved claim teaches the schedule.
namespace mProcedureRates {

// The rate id of a line whose typed fee the user kept without changing the stored price
// (No to the rate question): the save learns nothing from that line.
inline constexpr qint32 kKeptTypedRate = -1;

struct StoredRate
{
    db::Money price; // rounded to the decimals asked for; zero when none applies
    qint32 rateID = 0;
};

// The price of procCode with the four modifiers (empty text for none) on serviceDate: a
// row of the plan first, else one of the payer (of any of its plans, or of all of them).
// Only rows without a revenue code count. MvError when the database fails or the row
// found has no price. The price is rounded to `decimals` (0 to 4).
StoredRate lookUp(db::Connection& conn, qint32 payerID, qint32 planID, const QString& procCode,
                  const QStringList& modifiers, const QDate& serviceDate, int decimals);
// The same, reporting a failure in the standard error box and giving no price.
StoredRate LookUpProcedureRate(db::Connection& conn, qint32 payerID, qint32 planID,
                               const QString& procCode, const QStringList& modifiers,
                               const QDate& serviceDate, int decimals);

// What a saved claim teaches the schedule, on the caller's connection and inside its
// transaction: the rows that priced a line take the line's rate; procedures without a
// stored rate get an open-ended row for the claim's plan with the highest rate of their
// lines; every line's rate id is emptied. MvError on failure, with none of this done.
void learnRates(db::Connection& conn, qint32 claimID, qint32 payerID);
// The same, reporting a failure in the standard error box; false then.
bool LearnProcedureRates(db::Connection& conn, qint32 claimID, qint32 payerID);

// The validity of a learned row.
QDate learnedEffectiveDate();
QDate learnedExpirationDate();

} // namespace mProcedureRates
