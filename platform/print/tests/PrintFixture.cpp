#include "platform/print/tests/PrintFixture.h"

#include "platform/print/ClaimFormData.h"
#include "platform/print/ClaimFormLayout.h"
#include "platform/print/ClaimFormRenderer.h"
#include "platform/testsupport/TestPaths.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>

void PrintTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    db = std::make_unique<database::TestDatabase>();
    connection = std::make_unique<db::Connection>(db->connectionString());
    auto& c = *connection;
    c.execute("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, AddressLine1, City, "
              "State, Zip, Active) VALUES (-3, 'M', 'PAPER DENTAL MUTUAL', '12 HARBOR ROAD', "
              "'SPRINGFIELD', 'IL', '62701', 1), (200, 'I', 'SECOND PLAN CO', 'PO BOX 9', "
              "'DOVER', 'DE', '19901', 1)");
    c.execute("INSERT INTO MasterProviders (ProviderID, Name, FirstName, LastName, EntityTypeID, "
              "AddressLine1, City, State, ZipCode, NPINumber, ETIN, TaxonomyCode, Identifier, "
              "IsBilling, IsRendering, Active) VALUES "
              "(1, 'BRIGHT SMILES DENTAL', '', '', 2, '400 MAIN STREET', 'SPRINGFIELD', 'IL', "
              "'62704', '1234567893', '371234567', '', 'B-77', 1, 0, 1),"
              "(3, '', 'CLARA', 'MOLAR', 1, '400 MAIN STREET', 'SPRINGFIELD', 'IL', '62704', "
              "'1987654321', '', '1223G0001X', 'R-12', 0, 1, 1)");
    c.execute("INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID, PlanID) VALUES "
              "(10, 1, -3, 'PAPER PLAN'), (11, 1, 200, 'SECOND PLAN')");
    c.execute("INSERT INTO Members (MemberID, FirstName, LastName, MiddleName, BirthDate, Sex, "
              "AddressLine1, City, State, ZipCode) VALUES "
              "(1, 'JOHN', 'DOE', 'Q', '1970-04-02 00:00:00', 'M', '9 ELM STREET', 'SPRINGFIELD', "
              "'IL', '62702'),"
              "(2, 'JANE', 'DOE', '', '2012-08-30 00:00:00', 'F', '9 ELM STREET', 'SPRINGFIELD', "
              "'IL', '62702'),"
              "(4, 'MARY', 'ROE', '', '1972-01-15 00:00:00', 'F', '', '', '', '')");
    c.execute("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo, GroupNo) VALUES "
              "(-3, 1, 'PD100200', 'GRP-7'), (-3, 2, 'PD100201', 'GRP-7'), (200, 4, 'SP-55', '')");
    c.execute("INSERT INTO Codes_ProcedureCodesCDT (Code, Description) VALUES "
              "('D0120', 'PERIODIC ORAL EVALUATION'), ('D1110', 'PROPHYLAXIS - ADULT')");
}

qint32 PrintTest::addClaim(int lines)
{
    auto& c = *connection;
    c.execute("INSERT INTO ClaimBatches (BatchNumber, Status) VALUES ('20261219001', 'S')");
    const qint64 batch = c.lastInsertId();
    c.execute(
        "INSERT INTO Claims (BatchID, BatchNumber, ClaimNumber, PayerID, BillingProviderID, "
        "RenderingProviderID, InsuredID, PatientID, InsuredPatientRelation, Facility, Status, "
        "PreAuthorizationNumber, ActualServices, Remarks, SecondaryPayerID, SecondaryInsuredID, "
        "ClaimTotal, OtherFee, PermanentMissingTeeth, PrimaryMissingTeeth, OrthTreatment) VALUES "
        "(?, '20261219001', '0000000042', 10, 1, 3, 1, 2, '19', '11', 'K', 'PA-31', 1, "
        "'RECALL VISIT', 11, 4, ?, 0, '0,31', '19', 0)",
        {batch, qint64(lines) * 850000});
    const qint64 claim = c.lastInsertId();
    for (int i = 1; i <= lines; ++i)
        c.execute("INSERT INTO ClaimsDetails (ClaimID, LineID, ServiceDate, ToothNumber, "
                  "ToothSurface1, ToothSurface2, ProcedureCode, Quantity, Rate, Charges) "
                  "VALUES (?, ?, ?, ?, 'M', 'O', ?, 1, 850000, 850000)",
                  {claim, i, QStringLiteral("2026-12-%1 00:00:00").arg(i, 2, 10, QLatin1Char('0')),
                   QString::number(i), i % 2 ? "D0120" : "D1110"});
    return static_cast<qint32>(claim);
}

QString PrintTest::renderPdf(const print::ClaimFormLayout& layout, qint32 claimId, QPointF origin,
                             const QString& name, int copies)
{
    const QString path = dir.filePath(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setCopyCount(copies);
    print::printClaimForm(printer, layout, print::readClaimFormData(*connection, claimId), origin);
    return path;
}

QString PrintTest::layoutPath(const char* name)
{
    return testsupport::sourceDir() + QStringLiteral("/platform/print/layouts/") +
           QString::fromLatin1(name);
}

QRectF PrintTest::onPaper(const print::Field& field, QPointF origin, double dy)
{
    return field.rect.translated(origin + QPointF(0, dy));
}
