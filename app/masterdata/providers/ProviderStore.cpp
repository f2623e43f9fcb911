/*
 * Maps ProviderRecord and plan grid rows to MasterProviders and PayerInfo, and keeps the rules for
 * ids, upper case and blanks on the way. saveProvider() is the centre: in one transaction it takes
 * an id if needed, writes the provider, then applies plan deletions, changes and additions, and an
 * exception on the way skips the commit. Plan deletion goes through planUsage() and
 * planDeleteRefusal(), which turn counts into the message that stops the save. IsLocal, set on
 * insert, later tells cameFromSynchronisation() which providers were entered here.
 */
#include "app/masterdata/providers/ProviderStore.h"
#include "app/masterdata/members/NameAddressColumns.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <limits>

namespace providers {

namespace {

const QString kSource = QStringLiteral("Providers");

// Text is stored in upper case, which is why sameSynchronisedFields() ignores case.
QVariant upper(const QString& s)
{
    return db::textValue(s.toUpper());
}

// A null becomes an empty string that is not itself null, so callers can trim and compare it.
QString textOf(const QVariant& v)
{
    return v.isNull() ? QString("") : v.toString();
}

// A plan without identifier keeps one blank in both columns, as the claim file expects.
QVariant planText(const QVariant& v)
{
    // " ab1 " is stored as "AB1"; null, "" and "   " all end as " ". loadPlanRows() turns that
    // blank back into "".
    const QString s = textOf(v).trimmed().toUpper();
    return s.isEmpty() ? QVariant(QStringLiteral(" ")) : QVariant(s);
}

// Throws from within saveProvider()'s transaction, so one plan still in use stops the whole save,
// including the provider's own fields.
void refuseUsedPlan(db::Connection& c, qint64 payerInfoId)
{
    const QString refusal = planDeleteRefusal(planUsage(c, payerInfoId));
    if (!refusal.isEmpty())
        throw MvError(kObjectErrorBase + 21, kSource, refusal);
}

} // namespace

qint32 nextProviderId(db::Connection& c)
{
    // MAX over an empty table is NULL, taken as 0. A highest id of 0 or 5321 gives 1000000000, and
    // 1000000004 gives 1000000005.
    const QVariant max = c.scalar(QStringLiteral("SELECT MAX(ProviderID) FROM MasterProviders"));
    // Counted in 64 bits so that 2147483647 + 1 does not overflow before the range check can
    // refuse it.
    const qint64 highest = max.isNull() ? 0 : max.toLongLong();
    const qint64 next = std::max<qint64>(highest + 1, kLocalProviderIdBase);
    if (next > std::numeric_limits<qint32>::max())
        throw MvError(kObjectErrorBase + 20, kSource,
                      QStringLiteral("No provider id is left for a new provider."));
    return static_cast<qint32>(next);
}

std::optional<ProviderRecord> loadProvider(db::Connection& c, qint32 providerId)
{
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT * FROM MasterProviders WHERE ProviderID = ?"), {providerId});
    if (rs.isEmpty())
        return std::nullopt;
    ProviderRecord p;
    p.providerId = rs.value("ProviderID").toInt();
    p.etin = rs.text("ETIN");
    p.etinType = rs.text("EtinType");
    p.taxonomyCode = rs.text("TaxonomyCode");
    p.entityTypeId = rs.value("EntityTypeID").toInt();
    members::readNameAddress(rs, p);
    // "A" is the one value read as true; saveProvider() writes "C" for false.
    p.medicareAssignment = rs.text("MedicareAssignment") == QLatin1String("A");
    p.isBilling = db::isYes(rs.value("IsBilling"));
    p.isRendering = db::isYes(rs.value("IsRendering"));
    p.isReferring = db::isYes(rs.value("IsReferring"));
    p.active = db::isYes(rs.value("Active"));
    p.npiNumber = rs.text("NPINumber");
    p.useNpi = db::isYes(rs.value("UseNPI"));
    return p;
}

// Blank parts are dropped before joining, so a missing middle name leaves no double blank: "Ann",
// "", "Lee" gives "ANN LEE".
QString composedName(const ProviderRecord& p)
{
    QStringList parts;
    for (const QString& s : {p.firstName, p.middleName, p.lastName})
        if (!s.trimmed().isEmpty())
            parts << s.trimmed();
    return parts.join(QLatin1Char(' ')).toUpper();
}

void saveProvider(db::Connection& c, ProviderRecord& p, ProviderRole role,
                  const grid::PendingChanges& plans)
{
    db::Transaction t(c);
    // The new id stays in this local until the commit, so a failed save leaves p.providerId at 0.
    qint32 id = p.providerId;
    // A new provider starts as a bare row whose placeholder name and type the UPDATE below
    // overwrites in the same transaction. New and existing providers thus share one column list.
    // IsLocal = 1 keeps the row from being taken for one the clearinghouse sent.
    if (id == 0) {
        id = nextProviderId(c);
        c.execute(QStringLiteral("INSERT INTO MasterProviders (ProviderID, EntityTypeID, LastName, "
                                 "IsLocal) VALUES (?, 0, '[new]', 1)"),
                  {id});
    }
    // These 17 values are bound by position and must stay in the order of the UPDATE's columns;
    // first name comes before last name in both.
    QVariantList values = {
        upper(p.etin),         db::textValue(p.etinType.toUpper()),
        upper(p.taxonomyCode), p.entityTypeId,
        upper(p.firstName),    upper(p.lastName),
        upper(p.middleName),   upper(p.addressLine1),
        upper(p.addressLine2), upper(p.city),
        upper(p.state),        upper(p.zipCode),
        QString(""),           p.medicareAssignment ? QStringLiteral("A") : QStringLiteral("C"),
        db::yesNo(p.active),   upper(p.npiNumber),
        db::yesNo(p.useNpi)};
    // The text ends in a comma, so each branch below has to add at least one assignment. With the
    // id, the billing role binds 21 values and the referring role 18.
    QString sql = QStringLiteral(
        "UPDATE MasterProviders SET ETIN = ?, EtinType = ?, TaxonomyCode = ?, EntityTypeID = ?, "
        "FirstName = ?, LastName = ?, MiddleName = ?, AddressLine1 = ?, AddressLine2 = ?, "
        "City = ?, State = ?, ZipCode = ?, Country = ?, MedicareAssignment = ?, Active = ?, "
        "NPINumber = ?, UseNPI = ?, ");
    // A billing save rewrites the composed name and both role flags and clears IsReferring. A
    // referring save sets its own flag and leaves Name, IsBilling and IsRendering as stored.
    if (role == ProviderRole::BillingRendering) {
        sql += QStringLiteral("Name = ?, IsBilling = ?, IsRendering = ?, IsReferring = 0 ");
        values << db::textValue(composedName(p)) << db::yesNo(p.isBilling)
               << db::yesNo(p.isRendering);
    } else {
        sql += QStringLiteral("IsReferring = 1 ");
    }
    sql += QStringLiteral("WHERE ProviderID = ?");
    values << id;
    // Any count but 1 means that the id matched no provider row, for example one deleted since it
    // was loaded; throwing here skips the plan changes and the commit.
    if (c.execute(sql, values) != 1)
        throw MvError(kObjectErrorBase + 22, kSource,
                      QStringLiteral("The provider was not found in the database."));

    // Usage is checked right before each delete, inside the transaction, not taken from what the
    // grid knew earlier.
    for (const QVariantList& d : plans.deleted) {
        const qint64 planId = d.value(kPlanPayerInfoID).toLongLong();
        refuseUsedPlan(c, planId);
        c.execute(QStringLiteral("DELETE FROM PayerInfo WHERE PayerInfoID = ?"), {planId});
    }
    // The row is found by the id in its original values, while the new contents come from the
    // current ones. ProviderID is always set to `id`, so a pending plan stored under 0 passes to
    // this provider.
    for (const grid::ChangedRow& r : plans.changed)
        c.execute(QStringLiteral("UPDATE PayerInfo SET ProviderID = ?, PayerID = ?, PlanID = ?, "
                                 "Identifier = ?, Qualifier = ? WHERE PayerInfoID = ?"),
                  {id, r.current.value(kPlanPayerID), upper(textOf(r.current.value(kPlanPlanID))),
                   planText(r.current.value(kPlanIdentifier)),
                   planText(r.current.value(kPlanQualifier)), r.original.value(kPlanPayerInfoID)});
    // The database numbers new plans; AUTOINCREMENT never hands out a deleted plan's id.
    for (const QVariantList& a : plans.added)
        c.execute(QStringLiteral("INSERT INTO PayerInfo (ProviderID, PayerID, PlanID, Identifier, "
                                 "Qualifier) VALUES (?, ?, ?, ?, ?)"),
                  {id, a.value(kPlanPayerID), upper(textOf(a.value(kPlanPlanID))),
                   planText(a.value(kPlanIdentifier)), planText(a.value(kPlanQualifier))});
    t.commit();
    // Last on purpose: the caller sees the new id only once the rows are committed.
    p.providerId = id;
}

std::vector<QVariantList> loadPlanRows(db::Connection& c, qint32 providerId)
{
    // The select list follows PlanColumn, because the rows are indexed by it below and in
    // saveProvider(). A new column has to go into both at the same place.
    const db::Recordset rs = c.query(
        QStringLiteral("SELECT PayerInfoID, ProviderID, PayerID, PlanID, Identifier, Qualifier "
                       "FROM PayerInfo WHERE ProviderID = ? ORDER BY PayerInfoID"),
        {providerId});
    std::vector<QVariantList> rows = rs.rows();
    // A blank identifier or qualifier is "none" on screen.
    for (QVariantList& r : rows)
        for (const int col : {kPlanIdentifier, kPlanQualifier})
            if (textOf(r.value(col)).trimmed().isEmpty())
                r[col] = QString("");
    return rows;
}

// Claims and ProcedureRates hold PayerInfoID values in these columns, although their names are
// PayerID and PlanID; PayerInfo's own PlanID text is something else. A claim that names the plan
// in two columns counts once, since the conditions are joined by OR.
PlanUsage planUsage(db::Connection& c, qint64 payerInfoId)
{
    PlanUsage u;
    u.claims = c.scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE PayerID = ? OR "
                                       "SecondaryPayerID = ? OR TerciaryPayerID = ? OR "
                                       "RendProvPayerInfo = ?"),
                        {payerInfoId, payerInfoId, payerInfoId, payerInfoId})
                   .toInt();
    u.rates = c.scalar(QStringLiteral("SELECT COUNT(*) FROM ProcedureRates WHERE PlanID = ?"),
                       {payerInfoId})
                  .toInt();
    return u;
}

// One claim and three rates give "This plan cannot be deleted because it is used by 1 claim and 3
// procedure rates." A kind with a count of 0 is left out. Callers take an empty result as leave to
// delete.
QString planDeleteRefusal(const PlanUsage& usage)
{
    if (!usage.any())
        return {};
    QStringList uses;
    if (usage.claims > 0)
        uses << QString::number(usage.claims) +
                    (usage.claims == 1 ? QStringLiteral(" claim") : QStringLiteral(" claims"));
    if (usage.rates > 0)
        uses << QString::number(usage.rates) + (usage.rates == 1
                                                    ? QStringLiteral(" procedure rate")
                                                    : QStringLiteral(" procedure rates"));
    return QStringLiteral("This plan cannot be deleted because it is used by ") +
           uses.join(QStringLiteral(" and ")) + QLatin1Char('.');
}

void discardPendingPlans(db::Connection& c)
{
    // The IS NOT NULL filters matter: with a single NULL in the list, NOT IN is never true in SQL
    // and no row would be deleted.
    c.execute(QStringLiteral(
        "DELETE FROM PayerInfo WHERE ProviderID = 0 "
        "AND PayerInfoID NOT IN (SELECT PayerID FROM Claims WHERE PayerID IS NOT NULL "
        "UNION SELECT SecondaryPayerID FROM Claims WHERE SecondaryPayerID IS NOT NULL "
        "UNION SELECT TerciaryPayerID FROM Claims WHERE TerciaryPayerID IS NOT NULL "
        "UNION SELECT RendProvPayerInfo FROM Claims WHERE RendProvPayerInfo IS NOT NULL "
        "UNION SELECT PlanID FROM ProcedureRates WHERE PlanID IS NOT NULL)"));
}

std::vector<QVariantList> listProviders(db::Connection& c)
{
    // EtinType is read just to decide on masking. It must stay last, at index 4, because
    // removeLast() drops it and leaves the caller four columns.
    std::vector<QVariantList> rows =
        c.query(QStringLiteral("SELECT ProviderID, ETIN, FirstName, LastName, EtinType FROM "
                               "MasterProviders WHERE (IsBilling <> 0 OR IsRendering <> 0) AND "
                               "Active <> 0 ORDER BY LastName ASC"))
            .rows();
    for (QVariantList& row : rows) {
        // A person's SSN is not for every eye that passes the screen: its last four digits
        // tell providers apart.
        if (row.at(4).toString() == QLatin1String("34"))
            row[1] = maskedSsn(row.at(1).toString());
        row.removeLast();
    }
    return rows;
}

// With four characters or fewer, all of them show: "123" gives "***-**-123". Empty or blank input
// gives "" rather than a bare mask.
QString maskedSsn(const QString& ssn)
{
    const QString digits = ssn.trimmed();
    if (digits.isEmpty())
        return digits;
    return QStringLiteral("***-**-") + digits.right(qMin<qsizetype>(4, digits.size()));
}

QList<QPair<QString, QString>> licenceQualifiers()
{
    // The first part is the bare code; the text repeats it in front of the description.
    return {
        {QStringLiteral("0B"), QStringLiteral("0B, State License Number")},
        {QStringLiteral("1A"), QStringLiteral("1A, Blue Cross Provider Number")},
        {QStringLiteral("1B"), QStringLiteral("1B, Blue Shield Provider Number")},
        {QStringLiteral("1C"), QStringLiteral("1C, Medicare Provider Number")},
        {QStringLiteral("1D"), QStringLiteral("1D, Medicaid Provider Number")},
        {QStringLiteral("1E"), QStringLiteral("1E, Dentist License Number")},
        {QStringLiteral("1H"), QStringLiteral("1H, CHAMPUS Identification Number")},
    };
}

// Just an IsLocal of 0 counts as sent. Ids of 0 or below are answered without a query, and a
// missing row or a NULL gives false.
bool cameFromSynchronisation(db::Connection& c, qint32 providerId)
{
    if (providerId <= 0)
        return false;
    const QVariant local = c.scalar(
        QStringLiteral("SELECT IsLocal FROM MasterProviders WHERE ProviderID = ?"), {providerId});
    return local.isValid() && !local.isNull() && local.toInt() == 0;
}

// Text is compared trimmed and in upper case, so "smith " equals a stored "SMITH" and retyping it
// raises no question. etinType is compared as it stands. useNpi and isReferring are not compared,
// so a change to them alone counts as none.
bool sameSynchronisedFields(const ProviderRecord& a, const ProviderRecord& b)
{
    const auto up = [](const QString& s) { return s.trimmed().toUpper(); };
    return up(a.etin) == up(b.etin) && a.etinType == b.etinType &&
           up(a.taxonomyCode) == up(b.taxonomyCode) && a.entityTypeId == b.entityTypeId &&
           up(a.lastName) == up(b.lastName) && up(a.firstName) == up(b.firstName) &&
           up(a.middleName) == up(b.middleName) && up(a.addressLine1) == up(b.addressLine1) &&
           up(a.addressLine2) == up(b.addressLine2) && up(a.city) == up(b.city) &&
           up(a.state) == up(b.state) && up(a.zipCode) == up(b.zipCode) &&
           a.medicareAssignment == b.medicareAssignment && a.isBilling == b.isBilling &&
           a.isRendering == b.isRendering && a.active == b.active &&
           up(a.npiNumber) == up(b.npiNumber);
}

QString synchronisedProviderQuestion()
{
    return QStringLiteral("This provider comes from the clearinghouse: the next "
                          "synchronisation replaces the changes made here with the "
                          "clearinghouse's data (the payer plans are kept).\r\n"
                          "Do you want to save the changes anyway?");
}

} // namespace providers
