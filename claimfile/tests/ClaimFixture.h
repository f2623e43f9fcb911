#pragma once

#include "claimfile/tests/RecordingWindow.h"
#include "database/TestDatabase.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

// A fresh database from the delivered schema in a temporary folder, settings in the same
// folder, and one practice: submitter, clearinghouse, one payer, a billing, a rendering
// and a referring provider, an insured with a dependant, and batch 1.
class ClaimFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static QDateTime fixedNow() { return QDateTime(QDate(2026, 12, 19), QTime(10, 30, 5)); }

    // Inserts a row; returns the new key (or 0 for tables without one).
    qint64 insert(const QString& table, const QMap<QString, QVariant>& values);
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void setSetting(const QString& key, const QString& value);
    QString setting(const QString& key);

    // A saved claim in batch 1 of the insured (the patient is the insured), with the
    // given columns replacing the defaults; returns its ClaimID.
    int addClaim(const QMap<QString, QVariant>& columns = {});
    // Adds a service line and sets the claim total to the sum of the lines.
    void addLine(int claimID, int lineID, const QMap<QString, QVariant>& columns = {});

    // Builds batch `batchID` and returns the X12 text, one segment per line.
    QString buildX12(int batchID = 1, QString* controlNo = nullptr);
    // The serialised document of the last build.
    QString lastDocumentText() const { return lastDocument_; }

    // Compares with tests/golden/<name>; MV_UPDATE_GOLDEN=1 rewrites the file instead.
    void expectGolden(const QString& name, const QString& actual);

    std::unique_ptr<database::TestDatabase> database_;
    QString dbPath_;
    std::unique_ptr<db::Connection> db_;
    int batchID_ = 1;
    int claimCounter_ = 0;
    QString lastDocument_;
    RecordedWindow window_;

    static constexpr int kPayerEntity = 5001;
    static constexpr int kBillingProvider = 10;
    static constexpr int kRenderingProvider = 20;
    static constexpr int kReferringProvider = 30;
    static constexpr int kPlan = 100;
    static constexpr int kRenderingPlan = 200;
    static constexpr int kInsured = 1;
    static constexpr int kDependant = 2;
};
