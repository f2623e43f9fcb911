#pragma once

#include "database/TestDatabase.h"
#include "platform/db/Connection.h"
#include "platform/print/tests/PdfText.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace print {
class ClaimFormLayout;
struct Field;
} // namespace print

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// A fresh database with one complete claim of a paper-claims payer: billing and
// rendering providers, insured and patient, a secondary plan, and `lines` service lines.
class PrintTest : public ::testing::Test
{
protected:
    void SetUp() override;

    qint32 addClaim(int lines);
    // Renders the claim with the layout at the origin into a PDF in the temporary folder.
    QString renderPdf(const print::ClaimFormLayout& layout, qint32 claimId, QPointF origin,
                      const QString& name = QStringLiteral("claim.pdf"), int copies = 1);
    static QString layoutPath(const char* name);
    // The rectangle of a field on the paper, in inches.
    static QRectF onPaper(const print::Field& field, QPointF origin, double dy = 0);

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> db;
    std::unique_ptr<db::Connection> connection;
};
