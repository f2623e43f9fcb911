#pragma once

#include "app/shell/MessageBoxService.h"
#include "app/testsupport/TestContext.h"
#include "database/TestDatabase.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join("\", \"").toStdString() << '}';
}

// What the master-data tests share: a fresh database as the shared connection, recorded
// message boxes and modal windows driven by the test, so nothing blocks and nothing leaves
// the temporary folder.
class MasterDataTest : public ::testing::Test
{
protected:
    // `showWindows`: a modal window is shown before the test drives it.
    explicit MasterDataTest(bool showWindows) : showWindows_(showWindows) {}

    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    QStringList boxTexts() const;

    // What a modal window does when it is shown, by its object name; any window is closed
    // after.
    std::map<QString, std::function<void(QDialog&)>> onShow;
    QStringList shown; // object names, in order

    QTemporaryDir dir;
    // What the windows are opened with; its runner drives them.
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::unique_ptr<database::TestDatabase> db;

private:
    bool showWindows_;
};
