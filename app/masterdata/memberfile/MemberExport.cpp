#include "app/masterdata/memberfile/MemberExport.h"

#include "app/masterdata/memberfile/MemberFile.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace memberfile {

namespace {

const QString kFrom = QStringLiteral(
    " FROM MemberNoXPayers R INNER JOIN Members M ON R.MemberID = M.MemberID"
    " INNER JOIN Entities E ON R.PayerID = E.EntityID WHERE (? = 0 OR E.EntityID = ?)");

// One row of the insured's numbers: at the record's payer when the insured has a number
// there (the import looks the insured up at the record's payer), else at SubsIDPayerID.
const QString kSelect = QStringLiteral(
    "SELECT M.FirstName, M.LastName, M.MiddleName, M.BirthDate, M.Sex, M.Weight, "
    "M.PregnancyInd, M.AddressLine1, M.AddressLine2, M.City, M.State, M.ZipCode, M.Country, "
    "M.Notes, CASE WHEN length(M.SSN) > 0 THEN M.SSN ELSE '999999999' END, E.ETIN, "
    "R.MemberNo, R.GroupNo, M.RelCond, I.MemberNo, I.GroupNo, "
    "CASE WHEN M.Active <> 0 THEN 'Y' ELSE 'N' END"
    " FROM MemberNoXPayers R INNER JOIN Members M ON R.MemberID = M.MemberID"
    " INNER JOIN Entities E ON R.PayerID = E.EntityID"
    " LEFT JOIN MemberNoXPayers I ON M.SubsID <> 0 AND I.rowid = COALESCE("
    "(SELECT rowid FROM MemberNoXPayers WHERE MemberID = M.SubsID AND PayerID = R.PayerID "
    "LIMIT 1), (SELECT rowid FROM MemberNoXPayers WHERE MemberID = M.SubsID AND "
    "PayerID = M.SubsIDPayerID LIMIT 1))"
    " WHERE (? = 0 OR E.EntityID = ?)");

MvError writeError(const QSaveFile& file)
{
    return MvError(kObjectErrorBase, QStringLiteral("ExportBulkMembersFile"), file.errorString());
}

} // namespace

qint32 ExportBulkMembersFile(db::Connection& conn, const QString& path, qint32 payerKey,
                             fixedwidth::ImportProgress* progress)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(file);

    const qint32 total =
        conn.scalar(QStringLiteral("SELECT COUNT(*)") + kFrom, {payerKey, payerKey}).toInt();

    // Streamed: one forward pass, one line written per row, nothing kept.
    QSqlQuery q(conn.database());
    q.setForwardOnly(true);
    if (!q.prepare(kSelect))
        throw MvError(db::kDatabaseError, QStringLiteral("Database"), q.lastError().text());
    q.addBindValue(payerKey);
    q.addBindValue(payerKey);
    if (!q.exec())
        throw MvError(db::kDatabaseError, QStringLiteral("Database"), q.lastError().text());

    qint32 i = 0;
    QStringList values;
    values.reserve(kFieldCount);
    while (q.next()) {
        ++i;
        if (progress)
            progress->step(i, std::max(total, i));
        values.clear();
        for (int c = 0; c < kAction; ++c) {
            const QVariant v = q.value(c);
            if (c == kBirthDate) {
                const QDate d = db::toDate(v);
                values << (d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString());
            } else {
                values << (v.isNull() ? QString() : v.toString());
            }
        }
        values << QStringLiteral("U");
        const QByteArray line = buildRecord(values).toLatin1() + "\r\n";
        if (file.write(line) != line.size())
            throw writeError(file);
    }
    if (q.lastError().isValid())
        throw MvError(db::kDatabaseError, QStringLiteral("Database"), q.lastError().text());
    q.finish();
    if (!file.commit())
        throw writeError(file);
    return i;
}

} // namespace memberfile
