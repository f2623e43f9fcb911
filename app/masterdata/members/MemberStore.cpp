#include "app/masterdata/members/MemberStore.h"
#include "app/masterdata/members/NameAddressColumns.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

namespace members {

namespace {

const QString kSource = QStringLiteral("Members");

QString textOf(const QVariant& v)
{
    return v.isNull() ? QString("") : v.toString();
}

QVariant upperText(const QVariant& v)
{
    return db::textValue(textOf(v).toUpper());
}

QVariantList memberValues(const MemberRecord& m)
{
    return {m.subsId,
            m.subsIdPayerId,
            db::textValue(m.relCond),
            db::textValue(m.ssn),
            m.entityType,
            db::textValue(m.firstName.toUpper()),
            db::textValue(m.lastName.toUpper()),
            db::textValue(m.middleName.toUpper()),
            db::dateValue(m.birthDate),
            db::textValue(m.sex),
            m.weight.isNull() ? db::nullValue() : m.weight,
            db::textValue(m.pregnancyInd),
            db::textValue(m.addressLine1.toUpper()),
            db::textValue(m.addressLine2.toUpper()),
            db::textValue(m.city.toUpper()),
            db::textValue(m.state.toUpper()),
            db::textValue(m.zipCode),
            db::textValue(m.country.toUpper()),
            db::textValue(m.infoReleaseCode),
            db::yesNo(m.active),
            db::textValue(m.notes.toUpper())};
}

const QString kDuplicatePayer =
    QStringLiteral("There is already a member number for that payer in the database.");

} // namespace

qint32 nextMemberId(db::Connection& c)
{
    const QVariant max = c.scalar(QStringLiteral("SELECT MAX(MemberID) FROM Members"));
    return (max.isNull() ? 0 : max.toInt()) + 1;
}

std::optional<MemberRecord> loadMember(db::Connection& c, qint32 memberId)
{
    db::Recordset rs =
        c.query(QStringLiteral("SELECT * FROM Members WHERE MemberID = ?"), {memberId});
    if (rs.isEmpty())
        return std::nullopt;
    MemberRecord m;
    m.memberId = rs.value("MemberID").toInt();
    m.subsId = rs.value("SubsID").toInt();
    m.subsIdPayerId = rs.value("SubsIDPayerID").toInt();
    m.relCond = rs.text("RelCond");
    m.ssn = rs.text("SSN");
    m.entityType = rs.value("EntityType").toInt();
    readNameAddress(rs, m);
    m.birthDate = db::toDate(rs.value("BirthDate"));
    m.sex = rs.text("Sex");
    m.weight = rs.isNull("Weight") ? QVariant() : rs.value("Weight");
    m.pregnancyInd = rs.text("PregnancyInd");
    m.country = rs.text("Country");
    m.infoReleaseCode = rs.text("InfoReleaseCode");
    m.active = db::isYes(rs.value("Active"));
    m.notes = rs.text("Notes");
    return m;
}

std::vector<QVariantList> loadNumberRows(db::Connection& c, qint32 memberId)
{
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT PayerID, MemberID, MemberNo, GroupNo, RecIndex, "
                               "GroupName, rowid AS RowKey FROM MemberNoXPayers "
                               "WHERE MemberID = ? ORDER BY RecIndex, rowid"),
                {memberId});
    return rs.rows();
}

void saveMember(db::Connection& c, MemberRecord& member, const grid::PendingChanges& numbers)
{
    db::Transaction t(c);
    qint32 id = member.memberId;
    QVariantList values = memberValues(member);
    if (id == 0) {
        id = nextMemberId(c);
        values.prepend(id);
        c.execute(QStringLiteral("INSERT INTO Members (MemberID, SubsID, SubsIDPayerID, RelCond, "
                                 "SSN, EntityType, FirstName, LastName, MiddleName, BirthDate, "
                                 "Sex, Weight, PregnancyInd, AddressLine1, AddressLine2, City, "
                                 "State, ZipCode, Country, InfoReleaseCode, Active, Notes) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?)"),
                  values);
    } else {
        values.append(id);
        const int n = c.execute(
            QStringLiteral("UPDATE Members SET SubsID = ?, SubsIDPayerID = ?, RelCond = ?, "
                           "SSN = ?, EntityType = ?, FirstName = ?, LastName = ?, "
                           "MiddleName = ?, BirthDate = ?, Sex = ?, Weight = ?, "
                           "PregnancyInd = ?, AddressLine1 = ?, AddressLine2 = ?, City = ?, "
                           "State = ?, ZipCode = ?, Country = ?, InfoReleaseCode = ?, "
                           "Active = ?, Notes = ? WHERE MemberID = ?"),
            values);
        if (n != 1)
            throw MvError(kObjectErrorBase + 2, kSource,
                          QStringLiteral("The member was not found in the database."));
    }

    for (const QVariantList& d : numbers.deleted)
        c.execute(QStringLiteral("DELETE FROM MemberNoXPayers WHERE rowid = ?"),
                  {d.value(kNoRowKey)});
    for (const grid::ChangedRow& r : numbers.changed)
        c.execute(QStringLiteral("UPDATE MemberNoXPayers SET PayerID = ?, MemberNo = ?, "
                                 "GroupNo = ?, RecIndex = ?, GroupName = ? WHERE rowid = ?"),
                  {r.current.value(kNoPayerID), upperText(r.current.value(kNoMemberNo)),
                   upperText(r.current.value(kNoGroupNo)), r.current.value(kNoRecIndex),
                   upperText(r.current.value(kNoGroupName)), r.original.value(kNoRowKey)});
    for (const QVariantList& a : numbers.added)
        c.execute(QStringLiteral("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo, "
                                 "GroupNo, RecIndex, GroupName) VALUES (?, 0, ?, ?, ?, ?)"),
                  {a.value(kNoPayerID), upperText(a.value(kNoMemberNo)),
                   upperText(a.value(kNoGroupNo)), a.value(kNoRecIndex).toInt(),
                   upperText(a.value(kNoGroupName))});
    // Rows written for a member not saved yet carry 0 until now.
    c.execute(QStringLiteral("UPDATE MemberNoXPayers SET MemberID = ? WHERE MemberID = 0"), {id});

    const QVariant duplicates =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT PayerID FROM MemberNoXPayers "
                                "WHERE MemberID = ? GROUP BY PayerID HAVING COUNT(*) > 1)"),
                 {id});
    if (duplicates.toInt() > 0)
        throw MvError(kObjectErrorBase + 3, kSource, kDuplicatePayer);
    t.commit();
    member.memberId = id;
}

MemberLinks memberLinks(db::Connection& c, qint32 memberId)
{
    MemberLinks links;
    links.claims = c.scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE InsuredID = ? OR "
                                           "PatientID = ? OR SecondaryInsuredID = ? OR "
                                           "TerciaryInsuredID = ?"),
                            {memberId, memberId, memberId, memberId})
                       .toInt();
    links.dependants =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM Members WHERE SubsID = ? AND MemberID <> ?"),
                 {memberId, memberId})
            .toInt();
    return links;
}

QString deleteRefusal(const MemberLinks& links)
{
    if (links.claims > 0)
        return QStringLiteral("This member cannot be removed from the database while some "
                              "claims are associated to his/her.");
    if (links.dependants > 0)
        return QStringLiteral("This member cannot be removed from the database while some "
                              "dependents have him/her as their insured.");
    return {};
}

void deleteMember(db::Connection& c, qint32 memberId)
{
    db::Transaction t(c);
    const QString refusal = deleteRefusal(memberLinks(c, memberId));
    if (!refusal.isEmpty())
        throw MvError(kObjectErrorBase + 4, kSource, refusal);
    c.execute(QStringLiteral("DELETE FROM MemberNoXPayers WHERE MemberID = ?"), {memberId});
    c.execute(QStringLiteral("DELETE FROM Members WHERE MemberID = ?"), {memberId});
    t.commit();
}

void discardPendingNumbers(db::Connection& c)
{
    c.execute(QStringLiteral("DELETE FROM MemberNoXPayers WHERE MemberID = 0 OR MemberNo = '?'"));
}

std::optional<InsuredRow> readInsured(db::Connection& c, qint32 memberId, qint32 payerId)
{
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT M.MemberID, P.MemberNo, M.FirstName, M.LastName, M.MiddleName, "
                       "M.AddressLine1, M.AddressLine2, M.City, M.State, M.ZipCode "
                       "FROM Members M INNER JOIN MemberNoXPayers P ON M.MemberID = P.MemberID "
                       "WHERE M.MemberID = ? AND (P.PayerID = ? OR ? = 0) LIMIT 1"),
        {memberId, payerId, payerId});
    if (rs.isEmpty())
        return std::nullopt;
    InsuredRow r;
    r.memberId = rs.value("MemberID").toInt();
    r.memberNo = rs.text("MemberNo");
    readNameAddress(rs, r);
    return r;
}

QList<qint32> memberPayers(db::Connection& c, qint32 memberId)
{
    QList<qint32> payers;
    const db::Recordset rs = c.query(QStringLiteral("SELECT PayerID FROM MemberNoXPayers "
                                                    "WHERE MemberID = ? ORDER BY RecIndex, rowid"),
                                     {memberId});
    for (int r = 0; r < rs.recordCount(); ++r) {
        const qint32 p = rs.at(r, "PayerID").toInt();
        if (!payers.contains(p))
            payers.append(p);
    }
    return payers;
}

} // namespace members
