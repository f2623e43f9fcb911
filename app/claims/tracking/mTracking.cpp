#include "app/claims/tracking/mTracking.h"

#include "app/claims/CurrentClaim.h"
#include "database/Database.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <QDateTime>
#include <QLocale>

namespace mTracking {

namespace {

QVariant now()
{
    return db::dateTimeValue(QDateTime::currentDateTime());
}

QChar letterOf(const QString& status)
{
    const QString s = status.trimmed().toUpper();
    return s.size() == 1 ? s.at(0) : QChar();
}

} // namespace

QString TrackingQuery()
{
    // The report flag is worked out once per batch, not once per claim row: a report can
    // be long and every claim of the batch would read it again.
    return QStringLiteral(
        "SELECT V.BatchID, V.ClaimID, V.BatchNumber, V.ClaimNumber, V.ClaimTotal, V.Username, "
        "V.CreationDate, V.Status, V.PayerName, V.PatientName, "
        // Errors belong to the answer that rejected the claim: once it is saved again (or
        // sent again), they no longer count.
        "CASE WHEN UPPER(V.Status) IN ('X', 'D') THEN V.Errors ELSE 0 END AS Errors, "
        "V.InterchangeControlNumber, COALESCE(R.HasFileReport, 0) AS HasFileReport, "
        "EXISTS (SELECT 1 FROM Outbox O WHERE O.DocNo = V.BatchNumber) AS Queued "
        "FROM (SELECT * FROM ViewClaims1 UNION SELECT * FROM ViewClaims2) AS V "
        "LEFT JOIN (SELECT BatchID, 1 AS HasFileReport FROM ClaimBatches "
        "WHERE LENGTH(FileReportXML) > 0) AS R ON R.BatchID = V.BatchID "
        "ORDER BY V.BatchID DESC, V.ClaimID DESC");
}

db::Recordset LoadTrackingRows(db::Connection& connection)
{
    return connection.query(TrackingQuery());
}

void RebuildProcessedView(db::Connection& connection, qint32 n)
{
    ReplaceProcessedView(connection, database::processedViewDefinition(n > 0 ? n : 0));
}

void ReplaceProcessedView(db::Connection& connection, const QString& definition)
{
    db::Transaction transaction(connection);
    try {
        connection.execute(QStringLiteral("DROP VIEW ViewClaims1"));
    } catch (const MvError&) {
        // No such view: the creation below makes it.
    }
    connection.execute(definition);
    transaction.commit();
}

QString StatusText(const QString& letter)
{
    switch (letterOf(letter).unicode()) {
    case 'E':
        return QStringLiteral("Editing");
    case 'S':
        return QStringLiteral("Saved");
    case 'O':
        return QStringLiteral("Open");
    case 'N':
        return QStringLiteral("New");
    case 'P':
        return QStringLiteral("Processed by CH");
    case 'W':
        return QStringLiteral("Waiting Ack");
    case kQueuedStatus:
        return QStringLiteral("Queued");
    case 'X':
        return QStringLiteral("Errors");
    case 'V':
        return QStringLiteral("Processing at CH");
    case 'M':
        return QStringLiteral("Printed");
    case 'K':
        return QStringLiteral("Not Printed");
    case 'D':
        return QStringLiteral("Duplicate");
    default:
        return QString();
    }
}

QString BatchStatusText(const QString& letter)
{
    if (letterOf(letter) == QLatin1Char('O'))
        return QStringLiteral("Opened");
    return StatusText(letter);
}

std::optional<StatusDescription> DescribeStatus(const QString& letter, const QString& siteName)
{
    const QString visit =
        QStringLiteral(" For a status from the payer, please visit the ") + siteName + u'.';
    const QString wait = QStringLiteral(
        "Please wait a few minutes and hit the Send/Receive again to obtain the lastest "
        "Clearinghouse response.");
    QString description;
    switch (letterOf(letter).unicode()) {
    case 'N':
        description = QStringLiteral("New claim that you have just created.");
        break;
    case 'E':
        description = QStringLiteral("Claim you are currently working on. You need to complete "
                                     "this claim and save it before you can transmit it.");
        break;
    case 'S':
        description = QStringLiteral("Saved and Ready for transmission.");
        break;
    case 'O':
        description = QStringLiteral(
            "Claim you were working on, but opened another one without saving it. You need to "
            "complete this claim and save it before you can transmit it.");
        break;
    case 'P':
        description = QStringLiteral("Transmission complete and acknowledgement received, "
                                     "accepted by Clearinghouse. Claim will be sent to payer for "
                                     "adjudication.") +
                      visit;
        break;
    case 'X':
        description = QStringLiteral("Rejected by Clearinghouse for standard compliance "
                                     "processing, this claim needs to be corrected and "
                                     "resubmitted.");
        break;
    case 'V':
        description = QStringLiteral("Received by Clearinghouse, acknowledgement has been "
                                     "received. Claim has passed the initial claim compliance "
                                     "process. ") +
                      wait + visit;
        break;
    case kQueuedStatus:
        description = QStringLiteral("Queued for transmission: the document has not been "
                                     "accepted by the Clearinghouse yet. Hit the Send/Receive "
                                     "again to send it.");
        break;
    case 'W':
        description =
            QStringLiteral("Received by Clearinghouse, acknowledgement has not been received. ") +
            wait + visit;
        break;
    case 'M':
        description =
            QStringLiteral("Claim was saved and printed from application. For paper claims only.");
        break;
    case 'K':
        description = QStringLiteral(
            "Claim was saved but has not been printed from application. For paper claims only.");
        break;
    case 'D':
        description = QStringLiteral(
            "Rejected by Clearinghouse as A duplicate. This claim has already been successfully "
            "submitted and accepted by the payer.");
        break;
    default:
        return std::nullopt;
    }
    return StatusDescription{StatusText(letter), description};
}

bool CanDeleteStatus(const QString& letter)
{
    const QChar c = letterOf(letter);
    return c != QLatin1Char(app::claimstatus::kWaitingAck) &&
           c != QLatin1Char(app::claimstatus::kProcessingAtCH);
}

DeleteResult DeleteClaim(db::Connection& connection, qint32 claimId)
{
    DeleteResult result;
    db::Transaction transaction(connection);
    db::Recordset claim = connection.query(
        QStringLiteral("SELECT C.BatchID, C.Status, B.BatchNumber FROM Claims C "
                       "LEFT JOIN ClaimBatches B ON B.BatchID = C.BatchID WHERE C.ClaimID = ?"),
        {claimId});
    if (claim.isEmpty())
        return result;
    result.batchNumber = claim.text(QStringLiteral("BatchNumber"));
    if (!CanDeleteStatus(claim.text(QStringLiteral("Status")))) {
        result.refused = true;
        return result;
    }
    const QVariant batchId = claim.value(QStringLiteral("BatchID"));
    connection.execute(QStringLiteral("DELETE FROM ClaimsDetails WHERE ClaimID = ?"), {claimId});
    connection.execute(QStringLiteral("DELETE FROM Claims WHERE ClaimID = ?"), {claimId});
    const qint64 left =
        connection
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE BatchID = ?"), {batchId})
            .toLongLong();
    if (left == 0 && !batchId.isNull()) {
        result.batchRemoved =
            connection.execute(QStringLiteral("DELETE FROM ClaimBatches WHERE BatchID = ?"),
                               {batchId}) > 0;
    }
    transaction.commit();
    result.deleted = true;
    return result;
}

std::optional<qint32> OpenClaimStatuses(db::Connection& connection, qint32 claimId)
{
    db::Transaction transaction(connection);
    db::Recordset claim = connection.query(
        QStringLiteral("SELECT BatchID, Status FROM Claims WHERE ClaimID = ?"), {claimId});
    if (claim.isEmpty())
        return std::nullopt;
    const QVariant stamp = now();
    connection.execute(
        QStringLiteral("UPDATE Claims SET Status = 'O', StatusDate = ? WHERE Status = 'E'"),
        {stamp});
    if (!app::claimstatus::isReadOnly(claim.text(QStringLiteral("Status"))))
        connection.execute(
            QStringLiteral("UPDATE Claims SET Status = 'E', StatusDate = ? WHERE ClaimID = ?"),
            {stamp, claimId});
    transaction.commit();
    return claim.value(QStringLiteral("BatchID")).toInt();
}

db::Recordset ClaimErrors(db::Connection& connection, qint32 claimId)
{
    return connection.query(
        QStringLiteral(
            "SELECT E.Message, E.Name, E.DataElement, E.ErrorData, E.ErrorLevel, E.ErrorDate "
            "FROM Claims C INNER JOIN ErrorLog E ON E.IntCtrlNumber = C.InterchangeControlNumber "
            "WHERE C.ClaimID = ? AND E.ErrorCode <> 0 "
            "AND (E.ReferenceNumber IS NULL OR E.ReferenceNumber = '' "
            "OR E.ReferenceNumber = C.ClaimNumber) "
            "ORDER BY E.ErrorID"),
        {claimId});
}

QString GeneralDate(const QVariant& stored)
{
    if (stored.isNull() || !stored.isValid())
        return QString();
    const QDateTime value = db::toDateTime(stored);
    if (!value.isValid())
        return stored.toString();
    const QLocale locale;
    QString text = locale.toString(value.date(), QLocale::ShortFormat);
    if (value.time() != QTime(0, 0))
        text += u' ' + locale.toString(value.time(), QLocale::LongFormat);
    return text;
}

QString BatchPropertiesText(db::Connection& connection, qint32 batchId)
{
    db::Recordset batch = connection.query(
        QStringLiteral("SELECT B.BatchNumber, B.InterchangeControlNumber, B.CreationDate, "
                       "B.Status, B.StatusDate, B.Username, "
                       "(SELECT COUNT(*) FROM Claims C WHERE C.BatchID = B.BatchID) AS ClaimCount "
                       "FROM ClaimBatches B WHERE B.BatchID = ?"),
        {batchId});
    if (batch.isEmpty())
        throw MvError(0, QStringLiteral("ShowBatchProperties"),
                      QStringLiteral("The batch no longer exists."));
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Batch: \t\t") + batch.text(QStringLiteral("BatchNumber")) + crlf +
           QStringLiteral("Interchange No: \t") +
           batch.text(QStringLiteral("InterchangeControlNumber")) + crlf +
           QStringLiteral("Date: \t\t") + GeneralDate(batch.value(QStringLiteral("CreationDate"))) +
           crlf + QStringLiteral("Status: \t\t") +
           BatchStatusText(batch.text(QStringLiteral("Status"))) + crlf +
           QStringLiteral("Status Date: \t") +
           GeneralDate(batch.value(QStringLiteral("StatusDate"))) + crlf +
           QStringLiteral("Creator: \t\t") + batch.text(QStringLiteral("Username")).toLower() +
           crlf + QStringLiteral("Claim Count: \t") + batch.text(QStringLiteral("ClaimCount")) +
           crlf;
}

std::optional<QString> BatchFileReport(db::Connection& connection, qint32 batchId)
{
    db::Recordset batch = connection.query(
        QStringLiteral("SELECT FileReportXML FROM ClaimBatches WHERE BatchID = ?"), {batchId});
    if (batch.isEmpty())
        return std::nullopt;
    return batch.text(QStringLiteral("FileReportXML"));
}

} // namespace mTracking
