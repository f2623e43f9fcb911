#pragma once

#include "database/TestDatabase.h"
#include "platform/db/Connection.h"
#include "tools/chsim/ChsimProcess.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// One simulator for the test program; each test gets fresh settings, key folder, received
// files folder and database in a temporary folder, signed in as the simulator's account.
class ReceiveTest : public ::testing::Test
{
public:
    static constexpr const char* kUser = "DENTAL1";
    static constexpr const char* kPassword = "Molar'Bear7";
    static chsimtest::ChsimProcess* chsim;
    static QTemporaryDir* suiteDir;

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Queues an envelope for the account, ready at once.
    void queue(const QString& envelopeXml);
    // Messages still waiting at the simulator.
    int waiting();
    // Bodies of the message-list requests so far.
    QStringList listRequests();
    db::Connection& connection();
    QString recFolder() const { return dir.filePath("RecFiles"); }

    // Envelope texts.
    static QString ta1(const QString& control, const QString& ref, int errors = 0);
    static QString interchange(const QString& control, const QString& type);
    static QString notification(const QString& errorsXml, const QString& reportIcn = {});

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> db;

private:
    std::unique_ptr<db::Connection> connection_;
};
