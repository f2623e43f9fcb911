#pragma once

#include "app/claims/CurrentClaim.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "app/shell/MessageBoxService.h"
#include "app/testsupport/Controls.h"
#include "app/testsupport/TestContext.h"
#include "database/TestDatabase.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

// A fresh database with a few procedure codes, modifiers and plans, one claim on plan 10
// (payer 500) as the current claim, and the claim detail tab bound to its lines. Boxes
// are recorded and answered from `boxes->answers`.
using testsupport::control;

class LinesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    db::Connection& conn();
    qint32 addClaim(qint32 planId);
    qint32 addRate(qint32 payerId, qint32 planId, const QString& code, qint64 priceCents,
                   const QStringList& mods = {}, const QString& from = "1900-01-01",
                   const QString& to = "2039-12-31", const QString& revCode = "");
    // A stored line: code, quantity, rate and charges in cents.
    void addLine(qint32 claimId, int lineId, const QString& code, double quantity,
                 qint64 rateCents);

    // Types a value into a cell as the user would; `row` -1 is the new line.
    bool type(int row, int column, const QVariant& value);
    // What the claim save writes of the tab's lines, inside the caller's transaction.
    void writeLines();
    // A complete valid line in the new row; returns its row.
    int enterLine(const QString& code = "D0120", const QString& rate = "50",
                  const QString& quantity = "1");
    QStringList messages() const; // texts of the boxes shown so far
    void clearMessages();

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> database;
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder>& boxes = context.boxes;
    std::unique_ptr<frmTabClaimDetail> tab;
    // What the other information tab says of the claim.
    bool& actualServices = context.claim.actualServices;
    qint32 claimId = 0;
};
