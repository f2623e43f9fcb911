#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace db {
class Connection;
}

// Payers that take claims on paper only: rows of Entities with IdentifierCode "M" and an
// id below zero, beside the electronic payers that synchronisation writes under positive
// ids. The window keeps rows as these values; storage never sees a widget.
namespace payers {

struct PaperPayer
{
    qint32 entityId = 0; // 0 until the row check gives it the next free negative id
    QString identifier;
    QString name; // AccountName
    QString entityTypeId;
    QString identifierCode;
    QString identifierType;
    QString applicationId;
    QString etin;
    QString strName;
    QString lastName;
    bool active = true;
    QString creationDate; // "yyyy-mm-dd HH:MM:SS"
    QString lastUpdate;
    QString address1;
    QString address2;
    QString city;
    QString state;
    QString zip;
};

// The query of the window, in its own column order (no order asked for).
QString paperPayersSql();
std::vector<PaperPayer> loadPaperPayers(db::Connection& conn);

// The lowest id below zero minus one, or -1 for the first paper payer.
qint32 nextPaperPayerId(db::Connection& conn);

// The row check before a paper payer is written. A row without an id gets the next one
// and `now` as its creation time first (kept even when the row is refused, so the next
// check of the row keeps them). Returns the refusal's message, or "" after filling the
// derived columns and `now` as the last update.
QString ValidatePaperPayerRow(db::Connection& conn, PaperPayer& payer, const QString& now);

// Writes a checked row: an insert under its id when `insert`, else an update of that id.
void savePaperPayer(db::Connection& conn, const PaperPayer& payer, bool insert);

// Why the payer may not be deleted: its use by a provider plan first, then by a member
// number; "" when it is free.
QString paperPayerInUse(db::Connection& conn, qint32 entityId);

// Removes the payer together with its rates, so a payer that gets the id later starts
// without them. One transaction.
void deletePaperPayer(db::Connection& conn, qint32 entityId);

} // namespace payers
