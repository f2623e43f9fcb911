#include "app/claims/store/tests/StoreFixture.h"
#include "app/AppContext.h"
#include "app/claims/lines/ClaimLinesInstall.h"
#include "app/claims/store/ClaimStoreInstall.h"
#include "app/claims/tabs/ClaimTabsInstall.h"

#include "app/claims/CurrentClaim.h"
#include "app/claims/store/mBatches.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/db/Connection.h"
#include "services/SettingsBracket.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

void StoreTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    db = std::make_unique<database::TestDatabase>();
    setSetting("ConnectionString", db->connectionString());
    context.connection = std::make_unique<db::Connection>(db->connectionString());
    boxes = std::make_shared<msgbox::Recorder>();
    msgbox::setService(boxes);
    context.claim.reset();
    main.strUsername = QStringLiteral("Anna");
    app::setMainWindow(&main);
    mFormsDentSettings::setToday(QDate(2026, 12, 19));
    mBatches::setNow(QDateTime(QDate(2026, 12, 19), QTime(10, 30, 0)));
    // The claim parts as the composition root installs them.
    claimtabs::install(context);
    claimlines::install(context);
    claimstore::install(context);
}

void StoreTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    app::setMainWindow(nullptr);
    context.claim.reset();
    mBatches::setNow(QDateTime());
    mFormsDentSettings::setToday(QDate());
    while (services::SettingsOpen())
        services::CloseSettings();
    msgbox::setService(nullptr);
    context.connection.reset();
    db.reset();
    CArdlow::resetDefaultRoots();
}

void StoreTest::exec(const QString& sql, const QVariantList& params)
{
    context.connection->execute(sql, params);
}

QVariant StoreTest::scalar(const QString& sql, const QVariantList& params)
{
    return context.connection->scalar(sql, params);
}

qint32 StoreTest::addBatch(const QString& number, const QString& status, const QString& statusDate,
                           const QString& interchange)
{
    exec("INSERT INTO ClaimBatches (BatchNumber, CreationDate, Status, Username, StatusDate, "
         "InterchangeControlNumber) VALUES (?, '2026-12-01 09:30:00', ?, 'ANNA', ?, ?)",
         {number, status, statusDate.isEmpty() ? QVariant() : QVariant(statusDate),
          interchange.isEmpty() ? QVariant() : QVariant(interchange)});
    return static_cast<qint32>(context.connection->lastInsertId());
}

qint32 StoreTest::addClaim(qint32 batchId, const QString& number, const QString& status)
{
    exec("INSERT INTO Claims (BatchID, BatchNumber, ClaimNumber, Status, Username, CreationDate) "
         "VALUES (?, (SELECT BatchNumber FROM ClaimBatches WHERE BatchID = ?), ?, ?, 'anna', "
         "'2026-12-01 09:31:00')",
         {batchId, batchId, number, status});
    return static_cast<qint32>(context.connection->lastInsertId());
}

QString StoreTest::claimStatus(qint32 claimId)
{
    return scalar("SELECT Status FROM Claims WHERE ClaimID = ?", {claimId}).toString();
}

QString StoreTest::batchStatus(qint32 batchId)
{
    return scalar("SELECT Status FROM ClaimBatches WHERE BatchID = ?", {batchId}).toString();
}

void StoreTest::setSetting(const QString& key, const QString& value)
{
    CArdlow().SetMvSetting(key, value);
}

QString StoreTest::setting(const QString& key)
{
    return CArdlow().GetMvSetting(key);
}

QStringList StoreTest::boxTexts() const
{
    QStringList texts;
    for (const auto& b : boxes->boxes)
        texts << b.text;
    return texts;
}
