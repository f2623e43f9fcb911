#include "app/claims/store/mBatches.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/ClaimStore.h"
#include "app/claims/store/mClaimForm.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "platform/grid/DataGrid.h"

#include <QLocale>

#include <cmath>

namespace mBatches {

namespace {

// The tabs' values as a save would write them, without the save's own time stamp.
claimstore::ClaimFields comparableFields(const app::AppContext& context)
{
    claimstore::ClaimFields fields = claimstore::savedFields(mClaimForm::ClaimFromTabs(context));
    std::erase_if(fields, [](const auto& f) { return f.first == QLatin1String("StatusDate"); });
    return fields;
}

// The user typed into the new claim: a value differs from what it was shown with, or it
// has a service line.
bool newClaimTyped(const app::AppContext& context)
{
    if (const auto& hasLines = context.serviceLines.hasLines; hasLines && hasLines())
        return true;
    return comparableFields(context) != context.claim.newClaimFields;
}

QDateTime& clock()
{
    static QDateTime fixed;
    return fixed;
}

db::Connection& shared(const app::AppContext& context)
{
    return app::openSharedConnection(context, db::kDatabaseError, QStringLiteral("Database"));
}

QString signedInUser()
{
    app::IMainWindow* main = app::mainWindow();
    return main ? main->strUsername : QString();
}

// One settings bracket around a group of reads and writes.
struct SettingsScope
{
    SettingsScope() { mFormsDentSettings::OpenSettings(); }
    ~SettingsScope()
    {
        try {
            mFormsDentSettings::CloseSettings();
        } catch (...) {
        }
    }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;
};

// A claim id as stored from a combo value; "" and text that is no number are 0.
QVariant idValue(const QString& value)
{
    bool ok = false;
    const qint64 id = value.trimmed().toLongLong(&ok);
    return ok ? QVariant(id) : QVariant(qint64(0));
}

QWidget* mainWidget()
{
    app::IMainWindow* main = app::mainWindow();
    return main ? main->widget() : nullptr;
}

// The question before the changes of the current claim are left: Cancel stays (false); Yes
// saves through the main window and goes on when the save did; No goes on after `dropped`.
bool saveOrDrop(const std::function<void()>& dropped)
{
    app::IMainWindow* main = app::mainWindow();
    const int answer =
        msgbox::MsgBox(QStringLiteral("Do you want to save the current claim?\r\n"
                                      "If you choose NO, all changes will be lost."),
                       msgbox::vbYesNoCancel | msgbox::vbQuestion, QString(), mainWidget());
    if (answer == msgbox::vbCancel)
        return false;
    if (answer == msgbox::vbYes)
        return main && main->SaveClaim();
    if (dropped)
        dropped();
    return true;
}

} // namespace

void setNow(const QDateTime& now)
{
    clock() = now;
}

QDateTime now()
{
    const QDateTime t = clock().isValid() ? clock() : QDateTime::currentDateTime();
    // Stored to the second; the roll-up compares the stored texts.
    return t.addMSecs(-t.time().msec());
}

// ---- Database side ---------------------------------------------------------------------

std::optional<OpenBatch> FindOpenBatch(db::Connection& c)
{
    const db::Recordset rs =
        c.query(QStringLiteral("SELECT BatchID, BatchNumber FROM ClaimBatches WHERE Status = ? AND "
                               "(InterchangeControlNumber IS NULL OR InterchangeControlNumber = ?) "
                               "ORDER BY BatchID DESC LIMIT 1"),
                {QStringLiteral("N"), QString("")});
    if (rs.isEmpty())
        return std::nullopt;
    return OpenBatch{rs.value(QStringLiteral("BatchID")).toInt(),
                     rs.text(QStringLiteral("BatchNumber"))};
}

qint32 ClaimCount(db::Connection& c, qint32 batchId)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM Claims WHERE BatchID = ?"), {batchId})
        .toInt();
}

bool BatchNumberExists(db::Connection& c, const QString& batchNumber)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM ClaimBatches WHERE BatchNumber = ?"),
                    {db::textValue(batchNumber)})
               .toInt() > 0;
}

qint32 InsertBatch(db::Connection& c, const QString& batchNumber, const QString& userName,
                   const QDateTime& now)
{
    db::Transaction t(c);
    c.execute(QStringLiteral("UPDATE ClaimBatches SET Status = ?, StatusDate = ? WHERE Status = ?"),
              {QStringLiteral("S"), db::dateTimeValue(now), QStringLiteral("N")});
    c.execute(QStringLiteral("INSERT INTO ClaimBatches (BatchNumber, CreationDate, Status, "
                             "Username) VALUES (?, ?, ?, ?)"),
              {db::textValue(batchNumber.toUpper()), db::dateTimeValue(now), QStringLiteral("N"),
               db::textValue(userName.toUpper())});
    const auto id = static_cast<qint32>(c.lastInsertId());
    t.commit();
    return id;
}

qint32 InsertClaim(db::Connection& c, const NewClaim& claim, const QDateTime& now)
{
    if (claim.batchId <= 0)
        throw MvError(kObjectErrorBase, QStringLiteral("CreateClaim"),
                      QStringLiteral("There is no open batch for a new claim."));
    db::Transaction t(c);
    c.execute(QStringLiteral("UPDATE Claims SET Status = ?, StatusDate = ? WHERE Status = ?"),
              {QStringLiteral("O"), db::dateTimeValue(now), QStringLiteral("E")});
    c.execute(QStringLiteral("INSERT INTO Claims (BatchID, BatchNumber, ClaimNumber, PayerID, "
                             "BillingProviderID, RenderingProviderID, FilingIndicator, Facility, "
                             "InsuredID, PatientID, InsuredPatientRelation, Username, Status, "
                             "CreationDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?)"),
              {claim.batchId, db::textValue(claim.batchNumber), db::textValue(claim.claimNumber),
               idValue(claim.payerId), idValue(claim.billingProviderId),
               idValue(claim.renderingProviderId), db::textValue(claim.filingIndicator),
               db::textValue(claim.facility), QString(""), db::textValue(claim.userName.toLower()),
               QStringLiteral("E"), db::dateTimeValue(now)});
    const auto id = static_cast<qint32>(c.lastInsertId());
    t.commit();
    return id;
}

QString GenerateBatchNumber(db::Connection& c, const std::function<QString()>& next)
{
    for (int attempt = 0; attempt < kBatchNumberTries; ++attempt) {
        const QString number = next();
        if (!number.isEmpty() && !BatchNumberExists(c, number))
            return number;
    }
    throw MvError(kErrNoBatchNumber, QStringLiteral("GenerateBatchNumber"),
                  QStringLiteral("Unable to Generate Batch Number"));
}

void MarkClaimForResend(db::Connection& c, qint32 claimId, const QDateTime& now)
{
    db::Transaction t(c);
    const QVariant stamp = db::dateTimeValue(now);
    // A printed claim belongs to a paper-claim payer and is printed again, never sent: it
    // returns to "Not Printed", which keeps it out of the batch's claim file. A rejected
    // claim is sent again as well: marking only its batch would send nothing.
    c.execute(QStringLiteral("UPDATE Claims SET Status = CASE WHEN Status = ? THEN ? ELSE ? END, "
                             "StatusDate = ? WHERE ClaimID = ? AND Status IN (?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("M"), QStringLiteral("K"), QStringLiteral("S"), stamp, claimId,
               QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("D"), QStringLiteral("W"),
               QStringLiteral("V"), QStringLiteral("X")});
    // A document of the batch still queued (refused too often, left for another account, or
    // not sent yet) is withdrawn with its marker, and its waiting claims are saved again:
    // they go out once, in the batch's next document.
    const QVariant batchId =
        c.scalar(QStringLiteral("SELECT BatchID FROM Claims WHERE ClaimID = ?"), {claimId});
    const QString queued = QStringLiteral("SELECT o.MsgID FROM Outbox o JOIN ClaimBatches b ON "
                                          "o.DocNo = b.BatchNumber WHERE b.BatchID = ?");
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + queued + QStringLiteral(")"), {batchId})
            .toInt() > 0) {
        c.execute(QStringLiteral("UPDATE Claims SET Status = ?, StatusDate = ? WHERE BatchID = ? "
                                 "AND Status = ?"),
                  {QStringLiteral("S"), stamp, batchId, QStringLiteral("W")});
        c.execute(QStringLiteral("DELETE FROM Message WHERE StatusID = 1 AND IncMsg IN (") +
                      queued + QStringLiteral(")"),
                  {batchId});
        c.execute(QStringLiteral("DELETE FROM Outbox WHERE MsgID IN (") + queued +
                      QStringLiteral(")"),
                  {batchId});
    }
    c.execute(QStringLiteral("UPDATE ClaimBatches SET Status = ?, StatusDate = ? WHERE BatchID = "
                             "(SELECT BatchID FROM Claims WHERE ClaimID = ?)"),
              {QStringLiteral("S"), stamp, claimId});
    t.commit();
}

bool RollUpBatchStatuses(db::Connection& c, const QString& since, const QDateTime& now)
{
    struct Step
    {
        QStringList claims;
        int interchange; // 0 any, 1 none, 2 one
        const char* status;
    };
    const Step steps[] = {
        {{"M"}, 0, "M"},
        {{"P", "D"}, 0, "P"},
        {{"N", "E", "O", "S"}, 1, "N"},
        {{"N", "E", "O", "S"}, 2, "V"},
        {{"W", "V", "K"}, 0, "V"},
        {{"X"}, 0, "X"},
    };
    try {
        db::Transaction t(c);
        const QVariant stamp = db::dateTimeValue(now);
        for (const Step& step : steps) {
            QString sql = QStringLiteral(
                "UPDATE ClaimBatches SET Status = ?, StatusDate = ? WHERE "
                "(StatusDate > ? OR StatusDate IS NULL OR StatusDate = ?) AND EXISTS (SELECT 1 "
                "FROM Claims WHERE Claims.BatchID = ClaimBatches.BatchID AND Claims.Status IN (");
            QVariantList params{QString::fromLatin1(step.status), stamp, db::textValue(since),
                                QString("")};
            for (qsizetype i = 0; i < step.claims.size(); ++i) {
                sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
                params << step.claims.at(i);
            }
            sql += QStringLiteral("))");
            if (step.interchange == 1)
                sql += QStringLiteral(" AND (InterchangeControlNumber IS NULL OR "
                                      "InterchangeControlNumber = ?)");
            else if (step.interchange == 2)
                sql += QStringLiteral(" AND InterchangeControlNumber IS NOT NULL AND "
                                      "InterchangeControlNumber <> ?");
            if (step.interchange)
                params << QString("");
            c.execute(sql, params);
        }
        t.commit();
        return true;
    } catch (const MvError&) {
        return false;
    }
}

std::optional<QString> NormalizeBatchNumber(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::system().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double whole = std::nearbyint(std::fabs(value)); // halves to even by default
    return QString::number(whole, 'f', 0);
}

// ---- The program's routines ------------------------------------------------------------

QString GenerateBatchNumber(const app::AppContext& context)
{
    return GenerateBatchNumber(shared(context), [] {
        SettingsScope settings;
        return mFormsDentSettings::NextBatchNumber(true);
    });
}

qint32 GetOpenBatch(const app::AppContext& context, bool blnNewClaim)
{
    qint32 batchId = 0;
    mCommon::ShowErrorsOf(
        [&] {
            auto& claim = context.claim;
            if (const auto open = FindOpenBatch(shared(context))) {
                claim.strOpenBatchNumber = open->batchNumber;
                batchId = open->batchId;
                return;
            }
            CreateBatch(context, GenerateBatchNumber(context), blnNewClaim);
            batchId = claim.lngCurBatchID;
        },
        mainWidget());
    return batchId;
}

bool OpenBatchHasRoom(const app::AppContext& context)
{
    const qint32 batchId = GetOpenBatch(context, false);
    // Without an open batch the error has been shown; the claim creation tries again
    // rather than calling a batch full that does not exist.
    if (batchId == 0)
        return true;
    return ClaimCount(shared(context), batchId) < kMaxClaimsPerBatch;
}

void CreateBatch(const app::AppContext& context, const QString& batchNumber, bool blnNewClaim)
{
    auto& claim = context.claim;
    claim.lngCurBatchID = InsertBatch(shared(context), batchNumber, signedInUser(), now());
    claim.strOpenBatchNumber = batchNumber;
    app::ifOffered(context.claimTabs.showBatchNumber, batchNumber);
    if (blnNewClaim)
        CreateClaim(context);
}

void CreateClaim(const app::AppContext& context)
{
    auto& claim = context.claim;
    app::ifOffered(context.claimTabs.loadProviderCombos);
    QString claimNumber;
    {
        SettingsScope settings;
        claimNumber = mFormsDentSettings::NextClaimNumber(true);
    }
    const qint32 batchId = GetOpenBatch(context, false);
    if (batchId == 0)
        return; // the error box has been shown; a claim never lives outside a batch
    claim.lngCurBatchID = batchId;

    // The new claim starts with what the lists already show.
    claimstore::Claim shown;
    app::ifOffered(context.claimTabs.collect, shown);
    const auto id = [](qint32 value) { return value != 0 ? QString::number(value) : QString(); };
    NewClaim values;
    values.batchId = batchId;
    values.batchNumber = claim.strOpenBatchNumber;
    values.claimNumber = claimNumber;
    values.payerId = id(shown.payerId);
    values.billingProviderId = id(shown.billingProviderId);
    values.renderingProviderId = id(shown.renderingProviderId);
    values.filingIndicator = shown.filingIndicator;
    values.facility = shown.facility;
    values.userName = signedInUser();
    const QDateTime created = now();
    claim.lngCurClaimID = InsertClaim(shared(context), values, created);

    if (context.claimTabs.showHeader) {
        app::FlagScope loading(claim.blnLoading, true);
        claimstore::Claim header;
        header.batchNumber = claim.strOpenBatchNumber;
        header.claimNumber = claimNumber;
        header.creationDate = created;
        context.claimTabs.showHeader(header);
    }
    claim.blnClaimChanged = false;
    if (app::IMainWindow* main = app::mainWindow())
        main->SetItemType(app::kViewClaimForm);
    claim.blnClaimChanged = true;
    claim.lngNewClaimID = claim.lngCurClaimID;
    claim.newClaimFields = comparableFields(context);
}

void MarkClaimForResend(const app::AppContext& context, qint32 claimId)
{
    MarkClaimForResend(shared(context), claimId, now());
}

void RollUpBatchStatuses(const app::AppContext& context)
{
    try {
        SettingsScope settings;
        const QString since = mFormsDentSettings::GetLastBatchStatusUpd();
        const QDateTime t = now();
        if (RollUpBatchStatuses(shared(context), since, t))
            mFormsDentSettings::SetLastBatchStatusUpd(
                t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } catch (...) {
        // Retried with the same batches at the next start.
    }
}

bool ConfirmLeaveUnsavedClaim(const app::AppContext& context)
{
    if (!LeaveNewClaim(context))
        return false;
    if (!context.claim.blnClaimChanged)
        return true;
    return saveOrDrop(nullptr);
}

bool LeaveNewClaim(const app::AppContext& context)
{
    auto& claim = context.claim;
    if (claim.lngNewClaimID == 0 || claim.lngNewClaimID != claim.lngCurClaimID ||
        !claim.blnClaimChanged) {
        // Saved, or another claim meanwhile: nothing new is left behind.
        claim.lngNewClaimID = 0;
        claim.newClaimFields.clear();
        return true;
    }
    if (NewClaimUntouched(context)) {
        DiscardNewClaim(context);
        return true;
    }
    return saveOrDrop([&] { DiscardNewClaim(context); });
}

bool NewClaimUntouched(const app::AppContext& context)
{
    const auto& claim = context.claim;
    return claim.lngNewClaimID != 0 && claim.lngNewClaimID == claim.lngCurClaimID &&
           claim.blnClaimChanged && !newClaimTyped(context);
}

void DiscardNewClaim(const app::AppContext& context)
{
    auto& claim = context.claim;
    if (claim.lngNewClaimID == 0 || claim.lngNewClaimID != claim.lngCurClaimID)
        return;
    const qint32 id = std::exchange(claim.lngNewClaimID, 0);
    claim.newClaimFields.clear();
    app::ifOffered(context.serviceLines.cancelLineChanges);
    claimstore::removeUnsavedNewClaim(shared(context), id);
    claim.blnClaimChanged = false;
}

} // namespace mBatches
