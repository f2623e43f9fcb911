#pragma once

#include "app/shell/MessageBoxService.h"
#include "app/testsupport/TestContext.h"
#include "database/TestDatabase.h"
#include "tools/chsim/ChsimProcess.h"

#include <QDialog>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

class EligibilityPanel;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join("\", \"").toStdString() << '}';
}

// A fresh database as the shared connection, recorded message boxes, US English numbers.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // EligBenefitsTemp as "title|description|value" in insertion order.
    QStringList benefitRows();
    QStringList boxTexts() const;

    QTemporaryDir dir;
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder> boxes;
    std::unique_ptr<database::TestDatabase> db;
    QLocale savedLocale;
};

// The panel on the loopback clearinghouse: the account DENTAL1, the payer 201 (ETIN 60054)
// that provides eligibility, the billing provider "BRIGHT SMILE" (ETIN 741852963) as
// DefaultETIN, and modal windows driven by `onShow` instead of shown.
class PanelTest : public DatabaseTest
{
protected:
    static inline const QString kUser = QStringLiteral("DENTAL1");
    static inline const QString kPassword = QStringLiteral("Pa&ss=w+rd%1");
    static constexpr int kPayer = 201;

    void SetUp() override;
    void TearDown() override;

    // Payer, member number and the rest as a user fills the basic strip.
    void fillRequest(const QString& memberNo, const QString& groupNo = QString());
    // The query values the simulator decoded for the last eligibility request.
    QStringList lastQuery();
    int eligibilityRequests();

    std::unique_ptr<chsimtest::ChsimProcess> sim;
    std::unique_ptr<EligibilityPanel> panel;
    std::function<void(QDialog&)> onShow;
    QStringList shown;
};
