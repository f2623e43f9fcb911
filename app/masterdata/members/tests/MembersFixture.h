#pragma once

#include "app/shell/MessageBoxService.h"
#include "app/testsupport/TestContext.h"
#include "database/TestDatabase.h"

#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

class QWidget;

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join("\", \"").toStdString() << '}';
}

// A fresh database as the shared connection, recorded message boxes and modal windows
// driven by the test: nothing blocks and nothing leaves the temporary folder.
class MembersTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Payers: 10 "ACME DENTAL", 20 "BETA CARE", 30 "ACORN PLAN" (electronic, active),
    // 40 "ZETA OLD" (inactive), -5 "PAPER PAYER" (paper-claim).
    void addPayers();
    // An insured member with a number at a payer.
    void addMember(int id, const QString& last, const QString& first, int payer,
                   const QString& memberNo, int subsId = 0, bool active = true);
    void addNumber(int memberId, int payer, const QString& memberNo);

    // What a modal window does when it is shown, by its object name; a window without an
    // entry is closed at once.
    std::map<QString, std::function<void(QDialog&)>> onShow;
    QStringList shown; // object names, in order

    QStringList boxTexts() const;

    QTemporaryDir dir;
    // What the windows are opened with; its runner drives them.
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::unique_ptr<database::TestDatabase> db;
};

// The named child, failing the test when missing.
template <class T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
