/*
 * Holds what the tracking tests share: a test database, a context carrying the connection and
 * fakes, and helpers for rows and queries. A test adds a batch first, passes the returned id to
 * addClaim, then ties errors to claims through the interchange string. Code under test receives
 * the context, and conn, boxes and main are references to its parts, so both sides see the same
 * state.
 */
#pragma once

#include "app/IMainWindow.h"
#include "app/shell/MessageBoxService.h"
#include "app/testsupport/FakeMainWindow.h"
#include "app/testsupport/TestContext.h"
#include "database/TestDatabase.h"
#include "platform/db/Connection.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::FakeMainWindow;

// A fresh database, settings in a temporary folder, recorded boxes, a fake main window.
class TrackingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    qint32 addBatch(const QString& number, const QString& status, const QString& report = {},
                    const QString& interchange = {});
    qint32 addClaim(qint32 batchId, const QString& number, const QString& status,
                    const QString& interchange = {}, qint64 totalCents = 0, qint32 payerId = 0);
    void addLine(qint32 claimId, int lineId);
    void addError(const QString& interchange, int code, const QVariant& reference,
                  const QString& message = QStringLiteral("msg"));
    QString claimStatus(qint32 claimId);
    QString batchStatus(qint32 batchId);
    qint64 count(const QString& sql, const QVariantList& params = {});

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> db;
    // Stays above conn, boxes and main, whose initialisers reach into it, and below db, so its
    // connection is destroyed before the database object.
    testsupport::TestContext context;
    // The program's shared connection, on the test database.
    db::Connection& conn = *(context.connection = std::make_unique<db::Connection>());
    std::shared_ptr<msgbox::Recorder>& boxes = context.boxes;
    FakeMainWindow& main = context.main;
    QStringList errors; // standard error boxes: "source|description"
};
