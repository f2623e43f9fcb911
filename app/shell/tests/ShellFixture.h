#pragma once

#include "app/shell/MessageBoxService.h"
#include "database/TestDatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Settings, key file, program folder and message boxes of one test, all in a temporary
// folder; nothing touches the user's home and no box blocks.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void set(const QString& key, const QString& value);
    QString get(const QString& key);
    bool has(const QString& key);
    void remove(const QString& key);

    // A fresh database from the schema, named by the ConnectionString setting.
    void useDatabase();
    void exec(const QString& sql, const QVariantList& params = {});
    void addUser(const QString& name, const QVariant& password);
    void addClaim(const QString& claimNumber);
    // The account the first run signs in with.
    void storeAccount();

    QString programFolder() const { return dir.filePath("prog"); }

    QTemporaryDir dir;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::unique_ptr<database::TestDatabase> db;
    int ended = 0;
};
