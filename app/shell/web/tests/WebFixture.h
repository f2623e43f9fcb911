#pragma once

#include "app/shell/MessageBoxService.h"
#include "app/testsupport/TestContext.h"
#include "database/TestDatabase.h"
#include "tools/chsim/ChsimProcess.h"

#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Settings, key file, database and message boxes in a temporary folder, the account on a
// loopback simulator whose password is kServerPassword, and a browser that only records.
class WebTest : public ::testing::Test
{
protected:
    static inline const QString kUser = QStringLiteral("DENTAL1");
    static inline const QString kOldPassword = QStringLiteral("OldPass1");
    static inline const QString kServerPassword = QStringLiteral("New'Pass&<2>");

    void SetUp() override;
    void TearDown() override;

    void set(const QString& key, const QString& value);
    QString get(const QString& key);
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void addUser(const QString& name, const QString& clearPassword);
    // The stored account password, as the senders read it.
    QString accountPassword();
    // Requests the simulator saw for one page.
    int requestsTo(const QString& page);
    // Texts of every box shown so far, joined.
    QString allBoxText() const;

    QTemporaryDir dir;
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::unique_ptr<database::TestDatabase> db;
    std::unique_ptr<chsimtest::ChsimProcess> sim;
    std::vector<QUrl> opened;
};
