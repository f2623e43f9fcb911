#pragma once

#include "platform/grid/GridTypes.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Connection;
}

// Reads and writes of Members and MemberNoXPayers.
namespace members {

// Columns of the member numbers grid, in the order the grid shows them; the last one is
// the row's own key in the table (hidden), since the table has none of its own.
enum NumberColumn {
    kNoPayerID,
    kNoMemberID,
    kNoMemberNo,
    kNoGroupNo,
    kNoRecIndex,
    kNoGroupName,
    kNoRowKey,
    kNoColumnCount
};

struct MemberRecord
{
    qint32 memberId = 0;
    qint32 subsId = 0;
    qint32 subsIdPayerId = 0;
    QString relCond;
    QString ssn;
    qint32 entityType = 0;
    QString firstName;
    QString lastName;
    QString middleName;
    QDate birthDate;
    QString sex;
    QVariant weight; // Null when not given
    QString pregnancyInd = QStringLiteral("N");
    QString addressLine1;
    QString addressLine2;
    QString city;
    QString state;
    QString zipCode;
    QString country;
    QString infoReleaseCode = QStringLiteral("Y");
    bool active = true;
    QString notes;
};

// The insured as the member editor shows it.
struct InsuredRow
{
    qint32 memberId = 0;
    QString memberNo, firstName, lastName, middleName;
    QString addressLine1, addressLine2, city, state, zipCode;
};

// What keeps a member from being removed.
struct MemberLinks
{
    int claims = 0;     // claims naming the member as insured, patient or other insured
    int dependants = 0; // members whose insured it is
    bool any() const { return claims > 0 || dependants > 0; }
};

// Highest MemberID plus 1 (1 for an empty table).
qint32 nextMemberId(db::Connection& c);

std::optional<MemberRecord> loadMember(db::Connection& c, qint32 memberId);

// The member's number rows, in the grid's columns.
std::vector<QVariantList> loadNumberRows(db::Connection& c, qint32 memberId);

// Writes the member and its grid changes in one transaction: a new member (memberId 0)
// gets the next id, stored into `member` only when everything was written. The rows of
// `numbers` are in the grid's columns; added rows are adopted by the member. Refuses two
// rows for one payer. Any failure leaves the database as it was.
void saveMember(db::Connection& c, MemberRecord& member, const grid::PendingChanges& numbers);

MemberLinks memberLinks(db::Connection& c, qint32 memberId);
// The reason a linked member cannot be removed, "" when it can.
QString deleteRefusal(const MemberLinks& links);
// Removes the member's numbers and then the member, in one transaction; MvError with the
// reason when the member is still linked.
void deleteMember(db::Connection& c, qint32 memberId);

// Number rows still waiting for their member ("?" numbers and rows of member 0).
void discardPendingNumbers(db::Connection& c);

// The insured with a member number at the payer (0: any payer).
std::optional<InsuredRow> readInsured(db::Connection& c, qint32 memberId, qint32 payerId);
// The payers at which the member has a number, in the order of its rows.
QList<qint32> memberPayers(db::Connection& c, qint32 memberId);

} // namespace members
