#pragma once

#include "app/shell/MessageBoxService.h"
#include "app/testsupport/TestContext.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class frmMain;
class MvError;
class QWidget;

namespace database {
class TestDatabase;
}

// Settings, program folder, user layout store, database and boxes of one test in a
// temporary folder. Every slot of the context's part interfaces is empty unless a test
// fills it; fakeParts() fills them with fakes that write their names into `calls`.
class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest();
    ~MainWindowTest() override;
    void SetUp() override;
    void TearDown() override;

    void set(const QString& key, const QString& value);
    QString get(const QString& key);
    bool has(const QString& key);
    void exec(const QString& sql, const QVariantList& params = {});

    // Every part present, each slot recording its call.
    void fakeParts();
    // A window built and prepared; the test owns it.
    std::unique_ptr<frmMain> preparedWindow();
    // Index of a call in `calls`, -1 when it never happened.
    int indexOf(const std::string& call) const;
    int count(const std::string& call) const;

    QString programFolder() const { return dir.filePath("prog"); }

    QTemporaryDir dir;
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::unique_ptr<database::TestDatabase> db;
    std::vector<std::string> calls;
    std::vector<QString> errorBoxes; // errors that reached the handler guard
    int ended = 0;
};
