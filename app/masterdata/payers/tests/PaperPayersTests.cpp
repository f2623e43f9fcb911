#include "app/masterdata/payers/PaperPayerStore.h"
#include "app/masterdata/payers/PayersInstall.h"
#include "app/masterdata/payers/frmManualPayers.h"
#include "app/masterdata/providers/tests/ProvidersFixture.h"
#include "app/shell/mGlobals.h"
#include "app/testsupport/TestContext.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"

#include <QPushButton>

using payers::PaperPayer;

namespace {

const QString kNow = QStringLiteral("2026-03-04 10:11:12");

PaperPayer payer(const QString& identifier, const QString& name)
{
    PaperPayer p;
    p.identifier = identifier;
    p.name = name;
    return p;
}

using PaperPayersTest = ProvidersTest;

} // namespace

// The fixture holds the electronic payers 10 and 20 and the paper payer -5.
TEST_F(PaperPayersTest, RowChecksInScreenOrder)
{
    exec("UPDATE Entities SET ETIN = 'ACME01' WHERE EntityID = 10");
    exec("INSERT INTO Entities (EntityID, IdentifierCode, ETIN, AccountName) VALUES "
         "(3, 'C', 'CLEARING', 'CLEARINGHOUSE')");
    exec("UPDATE Entities SET ETIN = 'PAPER1' WHERE EntityID = -5");
    const QString long60 = QString(50, 'A') + QString(10, 'B');
    exec("UPDATE Entities SET ETIN = ? WHERE EntityID = 20", {QString(50, 'A')});
    struct Case
    {
        QString identifier, name, address2, state;
        qint32 id;
        const char* message;
    } cases[] = {
        {"", "NAME", "", "", 0, "Please enter a valid Payer Identifier."},
        {"   ", "NAME", "", "", 0, "Please enter a valid Payer Identifier."},
        {"acme01", "NAME", "", "", 0, "Payer Identifier is already in use, please try again."},
        {"CLEARING", "NAME", "", "", 0, "Payer Identifier is already in use, please try again."},
        // Stored cut to 50 characters, where it equals payer 20's.
        {long60, "NAME", "", "", 0, "Payer Identifier is already in use, please try again."},
        {"PAPER1", "NAME", "", "", -5, ""}, // its own unchanged identifier
        {"NEW1", "  ", "", "", 0, "Please enter a valid Payer Name"},
        {"NEW1", "BAD--NAME", "", "", 0, "Invalid characters were found in the Payer Name"},
        {"NEW1", "NAME", "APT--2", "", 0, "Invalid characters were found in the Address Line 2"},
        {"NEW1", "NAME", "", "T#", 0, "Invalid characters were found in the State"},
        {"NEW1", "NAME", "", "tex", 0, ""},
    };
    for (const Case& c : cases) {
        PaperPayer p = payer(c.identifier, c.name);
        p.entityId = c.id;
        p.address2 = c.address2;
        p.state = c.state;
        EXPECT_EQ(payers::ValidatePaperPayerRow(*context.connection, p, kNow), c.message)
            << c.identifier.toStdString() << " / " << c.name.toStdString();
    }
}

TEST_F(PaperPayersTest, PassedRowIsCutAndUpperCased)
{
    const QString identifier = QStringLiteral(" p") + QString(59, 'x') + QStringLiteral(" ");
    PaperPayer p = payer(identifier, QStringLiteral(" delta dental of the great plains "));
    p.address1 = QStringLiteral("1 main st");
    p.state = QStringLiteral("tex");
    p.zip = QStringLiteral("78701-1234-56789-0");
    ASSERT_EQ(payers::ValidatePaperPayerRow(*context.connection, p, kNow), "");
    EXPECT_EQ(p.entityId, -6); // below the lowest id in use
    EXPECT_EQ(p.identifier, "P" + QString(59, 'X'));
    EXPECT_EQ(p.applicationId, "P" + QString(14, 'X'));
    EXPECT_EQ(p.etin, "P" + QString(49, 'X'));
    EXPECT_EQ(p.name, "DELTA DENTAL OF THE GREAT PLAINS");
    EXPECT_EQ(p.strName, "DELTA DENTAL OF THE ");
    EXPECT_EQ(p.lastName, "DELTA DENTAL OF THE GREAT PLAINS");
    EXPECT_EQ(p.address1, "1 MAIN ST");
    EXPECT_EQ(p.state, "TE");
    EXPECT_EQ(p.zip, "78701-1234-5678");
    EXPECT_EQ(p.entityTypeId, "2");
    EXPECT_EQ(p.identifierCode, "M");
    EXPECT_EQ(p.identifierType, "00");
    EXPECT_EQ(p.creationDate, kNow);
    EXPECT_EQ(p.lastUpdate, kNow);
}

TEST_F(PaperPayersTest, IdsCountDownAndTheLowestIsGivenAgainAfterItsDelete)
{
    exec("DELETE FROM Entities WHERE EntityID = -5");
    EXPECT_EQ(payers::nextPaperPayerId(*context.connection), -1);
    PaperPayer first = payer("P1", "ONE");
    ASSERT_EQ(payers::ValidatePaperPayerRow(*context.connection, first, kNow), "");
    payers::savePaperPayer(*context.connection, first, true);
    PaperPayer second = payer("P2", "TWO");
    ASSERT_EQ(payers::ValidatePaperPayerRow(*context.connection, second, kNow), "");
    payers::savePaperPayer(*context.connection, second, true);
    EXPECT_EQ(first.entityId, -1);
    EXPECT_EQ(second.entityId, -2);

    exec("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, PriceLocal) VALUES (-2, 0, "
         "'D0120', 250000)");
    payers::deletePaperPayer(*context.connection, -2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ProcedureRates WHERE PayerID = -2").toInt(), 0);
    EXPECT_EQ(payers::nextPaperPayerId(*context.connection), -2);
}

TEST_F(PaperPayersTest, DeleteGuardsNameTheProviderUseFirst)
{
    exec("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active) VALUES (-6, 'M', "
         "'FREE', 1)");
    addPlan(1, -5, "PLAN");
    exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES (-5, 1, 'A1')");
    exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES (-6, 1, 'A2')");
    EXPECT_EQ(payers::paperPayerInUse(*context.connection, -5),
              "Payer is in use. Please remove this payer from your provider(s) configuration "
              "first.");
    EXPECT_EQ(payers::paperPayerInUse(*context.connection, -6),
              "Payer is in use. Please remove this payer from your members(s) configuration "
              "first.");
    exec("DELETE FROM MemberNoXPayers WHERE PayerID = -6");
    EXPECT_EQ(payers::paperPayerInUse(*context.connection, -6), "");
    // An electronic payer is never removed here.
    payers::deletePaperPayer(*context.connection, 10);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Entities WHERE EntityID = 10").toInt(), 1);
}

class PaperPayersWindowTest : public ProvidersTest
{
protected:
    void type(frmManualPayers& w, int row, int column, const QString& text)
    {
        ASSERT_TRUE(w.jsPayers->editCell(row, column, text)) << column;
    }
    int storedCount(const char* where = "1 = 1")
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM Entities WHERE IdentifierCode = 'M' "
                                     "AND ") +
                      QString::fromLatin1(where))
            .toInt();
    }
};

TEST_F(PaperPayersWindowTest, InstalledForTheMainWindowAndListsInactivePayers)
{
    payers::install(context);
    ASSERT_TRUE(static_cast<bool>(context.masterDataWindows.showManualPayers));
    exec("UPDATE Entities SET Active = 0 WHERE EntityID = -5");
    int rows = -1;
    onShow["frmManualPayers"] = [&](QDialog& d) {
        auto& w = static_cast<frmManualPayers&>(d);
        rows = w.jsPayers->rowCount();
        EXPECT_EQ(w.jsPayers->value(0, frmManualPayers::kName).toString(), "PAPER PAYER");
        EXPECT_EQ(w.jsPayers->value(0, frmManualPayers::kActive).toInt(), 0);
    };
    context.masterDataWindows.showManualPayers();
    EXPECT_EQ(rows, 1); // the electronic payers are not listed
}

TEST_F(PaperPayersWindowTest, RefusedRowKeepsItsIdAndIsWrittenUnderItOnceCorrected)
{
    frmManualPayers w(context);
    w.LoadPaperPayers();
    const int row = w.jsPayers->rowCount();
    type(w, row, frmManualPayers::kIdentifier, "np01");
    EXPECT_FALSE(w.jsPayers->commitRow());
    EXPECT_EQ(lastBox(), "Please enter a valid Payer Name");
    EXPECT_TRUE(w.blnRowRefused);
    EXPECT_EQ(w.jsPayers->value(row, frmManualPayers::kEntityID).toInt(), -6);
    EXPECT_EQ(storedCount(), 1);

    type(w, row, frmManualPayers::kName, "new paper");
    type(w, row, frmManualPayers::kState, "ks");
    ASSERT_TRUE(w.jsPayers->commitRow());
    EXPECT_FALSE(w.blnRowRefused);
    EXPECT_EQ(scalar("SELECT AccountName || '|' || ETIN || '|' || State || '|' || Active FROM "
                     "Entities WHERE EntityID = -6")
                  .toString(),
              "NEW PAPER|NP01|KS|1");
    EXPECT_FALSE(w.jsPayers->hasPendingChanges());

    // A change of a stored row updates it in place.
    type(w, row, frmManualPayers::kCity, "wichita");
    ASSERT_TRUE(w.jsPayers->commitRow());
    EXPECT_EQ(scalar("SELECT City FROM Entities WHERE EntityID = -6").toString(), "WICHITA");
    EXPECT_EQ(storedCount(), 2);
}

TEST_F(PaperPayersWindowTest, OkKeepsTheWindowOpenUntilTheRowIsCorrected)
{
    bool closedFirst = true;
    bool closedAfter = false;
    onShow["frmManualPayers"] = [&](QDialog& d) {
        auto& w = static_cast<frmManualPayers&>(d);
        w.show();
        const int row = w.jsPayers->rowCount();
        type(w, row, frmManualPayers::kIdentifier, "NP02");
        type(w, row, frmManualPayers::kName, "BAD--NAME");
        w.btnOk->click();
        closedFirst = !w.isVisible();
        EXPECT_EQ(lastBox(), "Invalid characters were found in the Payer Name");
        type(w, row, frmManualPayers::kName, "GOOD NAME");
        w.btnOk->click();
        closedAfter = !w.isVisible();
    };
    frmManualPayers w(context);
    w.showModal();
    EXPECT_FALSE(closedFirst);
    EXPECT_TRUE(closedAfter);
    EXPECT_EQ(storedCount("AccountName = 'GOOD NAME'"), 1);
}

TEST_F(PaperPayersWindowTest, DeleteOfAPayerInUseIsRefusedAndAFreeOneGoesWithItsRates)
{
    exec("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active, ETIN) VALUES (-6, "
         "'M', 'FREE', 1, 'FREE')");
    exec("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, PriceLocal) VALUES (-6, 0, "
         "'D0120', 250000)");
    addPlan(1, -5, "PLAN");
    frmManualPayers w(context);
    w.LoadPaperPayers();
    ASSERT_EQ(w.jsPayers->rowCount(), 2);
    const int used = w.jsPayers->findRow(frmManualPayers::kEntityID, -5);
    const int free = w.jsPayers->findRow(frmManualPayers::kEntityID, -6);

    ASSERT_TRUE(w.jsPayers->setCurrentCell(used, frmManualPayers::kName));
    EXPECT_FALSE(w.jsPayers->deleteCurrentRow());
    EXPECT_EQ(lastBox(), "Payer is in use. Please remove this payer from your provider(s) "
                         "configuration first.");
    EXPECT_EQ(storedCount(), 2);

    ASSERT_TRUE(w.jsPayers->setCurrentCell(free, frmManualPayers::kName));
    EXPECT_TRUE(w.jsPayers->deleteCurrentRow());
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ProcedureRates").toInt(), 0);
    EXPECT_EQ(w.jsPayers->rowCount(), 1);
    EXPECT_FALSE(w.jsPayers->hasPendingChanges());
    EXPECT_EQ(w.jsPayers->currentRow(), 0);
}
