#pragma once

#include "app/IMainWindow.h"
#include "app/shell/MessageBoxService.h"
#include "app/testsupport/FakeMainWindow.h"
#include "app/testsupport/TestContext.h"
#include "database/TestDatabase.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using testsupport::FakeMainWindow;

// A fresh database on the shared connection, settings in a temporary folder, recorded
// boxes and a fake main window signed in as "Anna".
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint32 addBatch(const QString& number, const QString& status,
                    const QString& statusDate = QString(), const QString& interchange = QString());
    qint32 addClaim(qint32 batchId, const QString& number, const QString& status);
    QString claimStatus(qint32 claimId);
    QString batchStatus(qint32 batchId);
    void setSetting(const QString& key, const QString& value);
    QString setting(const QString& key);
    // Texts of the recorded boxes.
    QStringList boxTexts() const;

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> db;
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder>& boxes = context.boxes;
    FakeMainWindow& main = context.main;
};
