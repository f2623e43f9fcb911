#include "app/masterdata/payers/PaperPayerStore.h"

#include "app/claims/store/mFieldValidators.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

namespace payers {

namespace {

QString trimmedUpper(const QString& s)
{
    return s.trimmed().toUpper();
}

QString cutUpper(const QString& s, int length)
{
    return s.left(length).toUpper();
}

QVariantList rowValues(const PaperPayer& p)
{
    return {db::textValue(p.identifier),
            db::textValue(p.name),
            p.entityTypeId.toInt(),
            db::textValue(p.identifierCode),
            db::textValue(p.identifierType),
            db::textValue(p.applicationId),
            db::textValue(p.etin),
            db::textValue(p.strName),
            db::textValue(p.lastName),
            db::yesNo(p.active),
            db::textValue(p.creationDate),
            db::textValue(p.lastUpdate),
            db::textValue(p.address1),
            db::textValue(p.address2),
            db::textValue(p.city),
            db::textValue(p.state),
            db::textValue(p.zip),
            p.entityId};
}

} // namespace

QString paperPayersSql()
{
    return QStringLiteral("SELECT EntityID, Identifier, AccountName As Name, ") +
           QStringLiteral("EntityTypeID, IdentifierCode, IdentifierType, ApplicationID, ") +
           QStringLiteral("ETIN, StrName, LastName, Active, CreationDate, LastUpdate, ") +
           QStringLiteral("AddressLine1, AddressLine2, City, State, Zip ") +
           QStringLiteral("FROM Entities WHERE IdentifierCode = 'M'");
}

std::vector<PaperPayer> loadPaperPayers(db::Connection& conn)
{
    const db::Recordset rs = conn.query(paperPayersSql());
    std::vector<PaperPayer> payers;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const auto t = [&](const char* field) { return rs.textAt(r, QString::fromLatin1(field)); };
        PaperPayer p;
        p.entityId = rs.at(r, QStringLiteral("EntityID")).toInt();
        p.identifier = t("Identifier");
        p.name = t("Name");
        p.entityTypeId = t("EntityTypeID");
        p.identifierCode = t("IdentifierCode");
        p.identifierType = t("IdentifierType");
        p.applicationId = t("ApplicationID");
        p.etin = t("ETIN");
        p.strName = t("StrName");
        p.lastName = t("LastName");
        p.active = db::isYes(rs.at(r, QStringLiteral("Active")));
        p.creationDate = t("CreationDate");
        p.lastUpdate = t("LastUpdate");
        p.address1 = t("AddressLine1");
        p.address2 = t("AddressLine2");
        p.city = t("City");
        p.state = t("State");
        p.zip = t("Zip");
        payers.push_back(std::move(p));
    }
    return payers;
}

qint32 nextPaperPayerId(db::Connection& conn)
{
    const QVariant lowest =
        conn.scalar(QStringLiteral("SELECT MIN(EntityID) FROM Entities WHERE EntityID < 0"));
    if (!lowest.isValid() || lowest.isNull())
        return -1;
    return lowest.toInt() - 1;
}

QString ValidatePaperPayerRow(db::Connection& conn, PaperPayer& p, const QString& now)
{
    if (p.entityId == 0) {
        p.entityId = nextPaperPayerId(conn);
        p.creationDate = now;
    }
    if (p.identifier.trimmed().isEmpty())
        return QStringLiteral("Please enter a valid Payer Identifier.");
    p.identifier = trimmedUpper(p.identifier);
    // The identifier is stored cut to the ETIN's 50 characters, so two identifiers that
    // differ only beyond that would otherwise be stored as one.
    const QString etin = p.identifier.left(50);
    const QVariant inUse = conn.scalar(
        QStringLiteral("SELECT COUNT(*) FROM Entities WHERE ETIN = ? AND EntityID <> ?"),
        {etin, p.entityId});
    if (inUse.toInt() > 0)
        return QStringLiteral("Payer Identifier is already in use, please try again.");
    if (p.name.trimmed().isEmpty())
        return QStringLiteral("Please enter a valid Payer Name");
    p.name = trimmedUpper(p.name);

    const std::pair<const QString*, const char*> texts[] = {
        {&p.name, "Payer Name"},
        {&p.address1, "Address Line 1"},
        {&p.address2, "Address Line 2"},
        {&p.city, "City"},
        {&p.state, "State"},
        {&p.zip, "Zip Code"},
    };
    for (const auto& [text, field] : texts)
        if (!mFormValidation::HasOnlyAllowedChars(*text))
            return QStringLiteral("Invalid characters were found in the ") +
                   QString::fromLatin1(field);

    p.entityTypeId = QStringLiteral("2");
    p.identifierCode = QStringLiteral("M");
    p.identifierType = QStringLiteral("00");
    p.applicationId = p.identifier.left(15);
    p.etin = etin;
    p.strName = cutUpper(p.name, 20);
    p.lastName = cutUpper(p.name, 50);
    p.lastUpdate = now;
    p.address1 = cutUpper(p.address1, 55);
    p.address2 = cutUpper(p.address2, 55);
    p.city = cutUpper(p.city, 30);
    p.state = cutUpper(p.state, 2);
    p.zip = cutUpper(p.zip, 15);
    return {};
}

void savePaperPayer(db::Connection& conn, const PaperPayer& p, bool insert)
{
    if (insert) {
        conn.execute(
            QStringLiteral("INSERT INTO Entities (Identifier, AccountName, EntityTypeID, "
                           "IdentifierCode, IdentifierType, ApplicationID, ETIN, "
                           "StrName, LastName, Active, CreationDate, LastUpdate, "
                           "AddressLine1, AddressLine2, City, State, Zip, EntityID) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            rowValues(p));
        return;
    }
    conn.execute(QStringLiteral("UPDATE Entities SET Identifier = ?, AccountName = ?, "
                                "EntityTypeID = ?, IdentifierCode = ?, IdentifierType = ?, "
                                "ApplicationID = ?, ETIN = ?, StrName = ?, LastName = ?, "
                                "Active = ?, CreationDate = ?, LastUpdate = ?, AddressLine1 = ?, "
                                "AddressLine2 = ?, City = ?, State = ?, Zip = ? "
                                "WHERE EntityID = ?"),
                 rowValues(p));
}

QString paperPayerInUse(db::Connection& conn, qint32 entityId)
{
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PayerInfo WHERE PayerID = ?"), {entityId})
            .toInt() > 0)
        return QStringLiteral("Payer is in use. Please remove this payer from your provider(s) "
                              "configuration first.");
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM MemberNoXPayers WHERE PayerID = ?"),
                    {entityId})
            .toInt() > 0)
        return QStringLiteral("Payer is in use. Please remove this payer from your members(s) "
                              "configuration first.");
    return {};
}

void deletePaperPayer(db::Connection& conn, qint32 entityId)
{
    // Only a paper payer's own negative id; a row never written has nothing stored.
    if (entityId >= 0)
        return;
    db::Transaction tx(conn);
    conn.execute(QStringLiteral("DELETE FROM ProcedureRates WHERE PayerID = ?"), {entityId});
    conn.execute(QStringLiteral("DELETE FROM Entities WHERE EntityID = ? AND IdentifierCode = 'M'"),
                 {entityId});
    tx.commit();
}

} // namespace payers
