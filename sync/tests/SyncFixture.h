#pragma once

#include "database/TestDatabase.h"
#include "platform/db/Connection.h"
#include "tools/chsim/ChsimProcess.h"

#include <QJsonArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// One simulator for the whole test program, serving the demonstration data set; each test
// gets fresh settings, key folder, reply folder and database in a temporary folder, and
// an account of the simulator.
class SyncTest : public ::testing::Test
{
public:
    static constexpr const char* kUser = "DENTAL1";
    static constexpr const char* kPassword = "Tooth-Fairy'9";
    static const char* pagePath() { return "/qlvhipaaeng/Nuvrel.asp"; }

    static chsimtest::ChsimProcess* chsim;
    static QTemporaryDir* suiteDir;

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    void set(const QString& key, const QString& value);
    QString get(const QString& key);
    bool has(const QString& key);
    // The reply of request N served in place of the data set; "" restores the data set.
    void serve(int request, const QString& replyXml);
    // Bodies of the synchronisation requests so far.
    QJsonArray syncRequests();
    qint64 count(const QString& table);
    db::Connection& connection();

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> db;

private:
    std::unique_ptr<db::Connection> connection_;
};
