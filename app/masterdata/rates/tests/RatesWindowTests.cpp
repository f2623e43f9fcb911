#include "app/IMasterData.h"
#include "app/claims/lines/mProcedureRates.h"
#include "app/masterdata/rates/RatesInstall.h"
#include "app/masterdata/rates/frmAdminRates.h"
#include "app/masterdata/rates/frmLoadRates.h"
#include "app/masterdata/rates/tests/RatesFixture.h"
#include "app/testsupport/TestContext.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace rates;

namespace {

class RatesWindowTest : public RatesTest
{
protected:
    void TearDown() override
    {
        context.masterData.procCodesLookUp = nullptr;
        RatesTest::TearDown();
    }
    // A new rate typed as the user would, cell by cell.
    void typeRate(frmAdminRates& w, const QString& payer, const QString& plan, const QString& code,
                  const QString& rate)
    {
        const int row = w.jsRates->rowCount();
        ASSERT_TRUE(w.jsRates->editCell(row, kPayer, payer));
        ASSERT_TRUE(w.jsRates->setCurrentCell(row, kPlan));
        if (!plan.isEmpty()) {
            ASSERT_TRUE(w.jsRates->editCell(row, kPlan, plan));
        }
        ASSERT_TRUE(w.jsRates->editCell(row, kProcCode, code));
        if (!rate.isEmpty()) {
            ASSERT_TRUE(w.jsRates->editCell(row, kUnitRate, rate));
        }
    }
};

QStringList choiceNames(const frmAdminRates& w)
{
    QStringList out;
    for (const auto& item : w.jsRates->model()->choices(kPlan))
        out << item.text;
    return out;
}

} // namespace

TEST_F(RatesWindowTest, RateTypedInTheWindowPricesAClaimLine)
{
    rates::install(context);
    ASSERT_TRUE(static_cast<bool>(context.masterDataWindows.showAdminRates));
    bool closed = false;
    onShow["frmAdminRates"] = [&](QDialog& d) {
        auto& w = static_cast<frmAdminRates&>(d);
        w.show();
        typeRate(w, "ACME DENTAL", "PPO", "d01'20", "45.50");
        w.btnClose->click();
        closed = !w.isVisible();
    };
    context.masterDataWindows.showAdminRates();
    ASSERT_TRUE(closed) << lastBox().toStdString();

    const auto found = mProcedureRates::lookUp(*context.connection, 10, static_cast<qint32>(ppo),
                                               "D0120", {}, QDate(2026, 5, 1), 2);
    EXPECT_EQ(found.price, db::Money::fromCents(4550));
    EXPECT_EQ(found.rateID, scalar("SELECT RateID FROM ProcedureRates").toInt());
    EXPECT_EQ(scalar("SELECT RevCode || '|' || Mod1 FROM ProcedureRates").toString(), "|");
}

TEST_F(RatesWindowTest, ThePlanListFollowsTheRowsPayer)
{
    addRate(10, ppo, "D0120", 100);
    frmAdminRates w(context);
    w.FillPayerColumn();
    w.RefreshGrid();
    ASSERT_EQ(w.jsRates->rowCount(), 1);
    EXPECT_EQ(w.jsRates->text(0, kPlan), "PPO"); // every row shows its plan's name
    ASSERT_TRUE(w.jsRates->setCurrentCell(0, kPlan));
    EXPECT_EQ(choiceNames(w), QStringList({"<ALL PLANS FOR THIS PAYER>", "PPO", "HMO"}));

    ASSERT_TRUE(w.jsRates->editCell(0, kPayer, "BETA CARE"));
    EXPECT_TRUE(w.jsRates->value(0, kPlan).isNull());
    EXPECT_EQ(choiceNames(w), QStringList({"<ALL PLANS FOR THIS PAYER>", "BASIC"}));
    EXPECT_FALSE(w.jsRates->editCell(0, kPlan, "PPO")); // another payer's plan
    ASSERT_TRUE(w.jsRates->editCell(0, kPlan, "<ALL PLANS FOR THIS PAYER>"));
    ASSERT_TRUE(w.jsRates->commitRow());
    EXPECT_EQ(rates(), QStringList({"20|0|D0120||10000"}));
}

TEST_F(RatesWindowTest, RefusedAndDuplicateRowsStayPendingAndCloseKeepsTheWindow)
{
    addRate(10, ppo, "D0120", 100);
    bool closedWithBadRow = true;
    bool closedWithDuplicate = true;
    bool closedAfterCancel = false;
    onShow["frmAdminRates"] = [&](QDialog& d) {
        auto& w = static_cast<frmAdminRates&>(d);
        w.show();
        typeRate(w, "ACME DENTAL", "", "D0120", "");
        w.btnClose->click();
        closedWithBadRow = !w.isVisible();
        EXPECT_EQ(lastBox(), "Please select a Plan for this rate.");
        EXPECT_TRUE(w.blnRowRefused);

        ASSERT_TRUE(w.jsRates->editCell(1, kPlan, "PPO"));
        ASSERT_TRUE(w.jsRates->editCell(1, kUnitRate, "2"));
        w.btnClose->click();
        closedWithDuplicate = !w.isVisible();
        EXPECT_TRUE(lastBox().contains("Rate already exists in database."))
            << lastBox().toStdString();
        EXPECT_TRUE(w.jsRates->hasPendingChanges());

        w.jsRates->cancelRowEdit();
        w.btnClose->click();
        closedAfterCancel = !w.isVisible();
    };
    frmAdminRates w(context);
    w.showModal();
    EXPECT_FALSE(closedWithBadRow);
    EXPECT_FALSE(closedWithDuplicate);
    EXPECT_TRUE(closedAfterCancel);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ProcedureRates").toInt(), 1);
}

TEST_F(RatesWindowTest, F5OpensTheCodePickersInTheCodeAndModifierColumnsOnly)
{
    QStringList asked;
    context.masterData.procCodesLookUp = [&](const QString& code, const QString& type) {
        asked << type + ":" + code;
        return type == "P" ? QString("d1110") : QString("ab");
    };
    addRate(10, ppo, "D0120", 100);
    frmAdminRates w(context);
    w.FillPayerColumn();
    w.RefreshGrid();
    for (const int column : {int(kPayer), int(kPlan), int(kUnitRate), int(kEffectiveDate),
                             int(kProcCode), int(kMod2)}) {
        ASSERT_TRUE(w.jsRates->setCurrentCell(0, column));
        emit w.jsRates->keyDown(Qt::Key_F5, Qt::NoModifier, QString());
    }
    EXPECT_EQ(asked, QStringList({"P:D0120", "M:"}));
    EXPECT_EQ(w.jsRates->value(0, kProcCode).toString(), "D1110");
    EXPECT_EQ(w.jsRates->value(0, kMod2).toString(), "AB");
}

TEST_F(RatesWindowTest, RebuildFromUsageAsksFirstAndRefreshesTheGrid)
{
    addRate(10, ppo, "D2140", 100);
    addClaim(7, hmo);
    addLine(7, 1, "D0120", 5000, 2);
    frmAdminRates w(context);
    w.FillPayerColumn();
    w.RefreshGrid();
    boxes->answers = {msgbox::vbNo};
    w.btnLoadFromUsage->click();
    EXPECT_EQ(rates().size(), 1);
    boxes->answers = {msgbox::vbYes};
    w.btnLoadFromUsage->click();
    EXPECT_EQ(lastBox(), "Procedure rates information has been successfully\r\ngenerated based on "
                         "the usage of Dorvique.");
    EXPECT_EQ(rates(), QStringList({"10|" + QString::number(hmo) + "|D0120||250000"}));
    ASSERT_EQ(w.jsRates->rowCount(), 1);
    EXPECT_EQ(w.jsRates->text(0, kPlan), "HMO");

    // A rebuild that fails says so and keeps what was there.
    exec("CREATE TRIGGER RefuseRates BEFORE INSERT ON ProcedureRates BEGIN SELECT RAISE(ABORT, "
         "'disk full'); END");
    boxes->answers = {msgbox::vbYes};
    w.btnLoadFromUsage->click();
    EXPECT_TRUE(lastBox().contains("The procedure rates could not be generated"))
        << lastBox().toStdString();
    EXPECT_EQ(rates(), QStringList({"10|" + QString::number(hmo) + "|D0120||250000"}));
}

TEST_F(RatesWindowTest, LoadWindowImportsForTheChosenPayerAndOffersTheErrors)
{
    const QString path = dir.filePath("rates.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            (rateRecord("D0120", "12") + "\r\n" + rateRecord("D0120", "x") + "\r\n").toLatin1());
    }
    QStringList opened;
    int refreshed = 0;
    onShow["frmLoadRates"] = [&](QDialog& d) {
        auto& w = static_cast<frmLoadRates&>(d);
        w.openDocument = [&](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        };
        w.txtFileName->setText("  " + path + " ");
        w.btnLoad->click();
        EXPECT_EQ(lastBox(), "Please, select a payer.");
        EXPECT_EQ(boxes->boxes.back().title, "Marvoss EDI - Marvoss Claim Dental");

        w.cmbPayers->setDataValue("20");
        w.FillPlanCombo(20);
        w.cmbPlans->setDataValue(QString::number(basic));
        w.chkDeleteBeforeLoad->setChecked(true);
        w.btnLoad->click();
        EXPECT_EQ(boxes->boxes.back().title, "Load Result");
        EXPECT_EQ(lastBox(), "Load Result: \r\nTotal Records: \t\t2\r\nInserted Records: \t\t1\r\n"
                             "Updated Records: \t\t0\r\nDiscarded Records: \t1\r\n");
        EXPECT_EQ(w.txtFileName->text(), path);
        EXPECT_EQ(w.lblProcessing->text(), "2/2");
        EXPECT_TRUE(w.btnViewErrors->isEnabled());
        w.btnViewErrors->click();
    };
    frmAdminRates w(context);
    w.FillPayerColumn();
    w.RefreshGrid();
    QObject::connect(w.jsRates->model(), &QAbstractItemModel::modelReset, [&] { ++refreshed; });
    w.btnLoadFromFile->click();
    EXPECT_EQ(opened, QStringList({path + ".err.txt"}));
    EXPECT_EQ(rates(), QStringList({"20|" + QString::number(basic) + "|D0120||120000"}));
    EXPECT_EQ(w.jsRates->rowCount(), 1);
    EXPECT_GE(refreshed, 1);
}

TEST_F(RatesWindowTest, CloseDuringALoadCancelsItAndNoRateChanges)
{
    addRate(20, 0, "D0120", 100);
    const QString path = dir.filePath("rates.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 50; ++i)
            f.write((rateRecord("D1110", QString::number(i + 1), "", "",
                                QString("203001%1").arg(i % 28 + 1, 2, 10, QChar('0'))) +
                     "\r\n")
                        .toLatin1());
    }
    frmLoadRates w(context);
    w.FillPayerCombo();
    w.cmbPayers->setDataValue("20");
    w.chkDeleteBeforeLoad->setChecked(true);
    w.txtFileName->setText(path);
    QString captionDuringLoad;
    // Runs when the load first lets the window handle its events.
    QTimer::singleShot(0, &w, [&] {
        captionDuringLoad = w.btnClose->text();
        w.btnClose->click();
    });
    w.btnLoad->click();
    EXPECT_EQ(captionDuringLoad, "&Cancel");
    EXPECT_EQ(lastBox(), "The load was cancelled. No rate was changed.");
    EXPECT_EQ(rates(), QStringList({"20|0|D0120||10000"}));
    EXPECT_FALSE(w.btnViewErrors->isEnabled());
    EXPECT_EQ(w.btnClose->text(), "&Close");
    EXPECT_FALSE(w.isLoading());
}
