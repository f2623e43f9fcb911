#include "app/claims/tracking/tests/TrackingFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/store/mBatches.h"
#include "app/claims/tracking/TrackingView.h"
#include "services/SettingsBracket.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

void TrackingTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    db = std::make_unique<database::TestDatabase>();
    conn.openFile(db->path());
    boxes = std::make_shared<msgbox::Recorder>();
    boxes->onShow = [this](const msgbox::Recorder::Box& box) {
        // The standard error box begins so; kept apart for the assertions.
        if (box.text.startsWith(QStringLiteral("ERROR: ")))
            errors << box.text;
    };
    msgbox::setService(boxes);
    context.dialogs.set([](QDialog&) {});
    TrackingView::setResendPause(0);
    // As the store installs it, on the test's connection.
    context.batches.markClaimForResend = [this](qint32 claimId) {
        mBatches::MarkClaimForResend(conn, claimId, QDateTime::currentDateTime());
    };
    context.claim.reset();
    app::setMainWindow(&main);
}

void TrackingTest::TearDown()
{
    app::setMainWindow(nullptr);
    context.claim.reset();
    TrackingView::setPopupRunner(nullptr);
    TrackingView::setResendPause(500);
    msgbox::setService(nullptr);
    while (services::SettingsOpen())
        services::CloseSettings();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    conn.close();
    context.connection.reset();
    db.reset();
    CArdlow::resetDefaultRoots();
}

qint32 TrackingTest::addBatch(const QString& number, const QString& status, const QString& report,
                              const QString& interchange)
{
    conn.execute(QStringLiteral("INSERT INTO ClaimBatches (BatchNumber, CreationDate, Status, "
                                "Username, InterchangeControlNumber, FileReportXML) "
                                "VALUES (?, '2026-12-01 09:30:00', ?, 'ANNA', ?, ?)"),
                 {number, status, interchange, report});
    return static_cast<qint32>(conn.lastInsertId());
}

qint32 TrackingTest::addClaim(qint32 batchId, const QString& number, const QString& status,
                              const QString& interchange, qint64 totalCents, qint32 payerId)
{
    conn.execute(QStringLiteral("INSERT INTO Claims (BatchID, BatchNumber, ClaimNumber, Status, "
                                "InterchangeControlNumber, ClaimTotal, Username, CreationDate, "
                                "PayerID) VALUES (?, (SELECT BatchNumber FROM ClaimBatches WHERE "
                                "BatchID = ?), ?, ?, ?, ?, 'anna', '2026-12-01 09:31:00', ?)"),
                 {batchId, batchId, number, status, interchange, totalCents * 100, payerId});
    return static_cast<qint32>(conn.lastInsertId());
}

void TrackingTest::addLine(qint32 claimId, int lineId)
{
    conn.execute(QStringLiteral("INSERT INTO ClaimsDetails (ClaimID, LineID) VALUES (?, ?)"),
                 {claimId, lineId});
}

void TrackingTest::addError(const QString& interchange, int code, const QVariant& reference,
                            const QString& message)
{
    conn.execute(QStringLiteral("INSERT INTO ErrorLog (Message, Name, DataElement, ErrorData, "
                                "ErrorLevel, IntCtrlNumber, ReferenceNumber, ErrorCode, ErrorDate) "
                                "VALUES (?, 'N', 'DE', 'ED', 'L', ?, ?, ?, '2026-12-02 10:00:00')"),
                 {message, interchange, reference, code});
}

QString TrackingTest::claimStatus(qint32 claimId)
{
    return conn.scalar(QStringLiteral("SELECT Status FROM Claims WHERE ClaimID = ?"), {claimId})
        .toString();
}

QString TrackingTest::batchStatus(qint32 batchId)
{
    return conn
        .scalar(QStringLiteral("SELECT Status FROM ClaimBatches WHERE BatchID = ?"), {batchId})
        .toString();
}

qint64 TrackingTest::count(const QString& sql, const QVariantList& params)
{
    return conn.scalar(sql, params).toLongLong();
}
