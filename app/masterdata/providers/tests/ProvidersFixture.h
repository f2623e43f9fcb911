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

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join("\", \"").toStdString() << '}';
}

// A fresh database as the shared connection, recorded message boxes and modal windows
// driven by the test, so nothing blocks.
//
// Payers: 10 "ACME DENTAL", 20 "BETA CARE" (electronic, active), -5 "PAPER PAYER".
class ProvidersTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // A provider row as a synchronisation or an earlier save left it.
    void addProvider(int id, const QString& last, const QString& first, bool billing,
                     bool rendering, bool referring, bool active = true, bool local = false);
    // A plan of a provider; returns its PayerInfoID.
    qint64 addPlan(int providerId, int payerId, const QString& plan);

    // What a modal window does when shown, by object name; any window is closed after.
    std::map<QString, std::function<void(QDialog&)>> onShow;
    QStringList shown; // object names, in order

    QStringList boxTexts() const;
    QString lastBox() const;

    QTemporaryDir dir;
    // What the windows are opened with; its runner drives them.
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::unique_ptr<database::TestDatabase> db;
};

// The named child, failing the test when missing.
template <class T> T* child(QObject* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}
