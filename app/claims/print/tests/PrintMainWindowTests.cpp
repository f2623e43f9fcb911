// The Print command and the tracking view's "Print Claim" of the real main window reach
// the print routine the program installs.
#include "app/AppContext.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/print/ClaimPrintInstall.h"
#include "app/claims/tracking/TrackingRegistration.h"
#include "app/claims/tracking/TrackingView.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/frmMain.h"
#include "app/testsupport/TestContext.h"
#include "database/TestDatabase.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/print/PrinterDialog.h"
#include "platform/testsupport/TestPaths.h"
#include "settings/CArdlow.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecordingDialog : public print::PrinterDialogService
{
public:
    explicit RecordingDialog(QString file) : file_(std::move(file)) {}
    bool choose(QWidget* owner, QPrinter& printer) override
    {
        owners.push_back(owner);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file_);
        return true;
    }
    std::vector<QWidget*> owners;

private:
    QString file_;
};

} // namespace

TEST(PrintFromMainWindow, CommandsPrintTheClaimOfTheView)
{
    testsupport::TestContext context;
    claimprint::install(context);
    ASSERT_TRUE(context.batches.printClaim);
    tracking::install(context);

    QTemporaryDir dir;
    for (const char* sub : {"lib", "user", "prog/bin", "qsettings"})
        QDir().mkpath(dir.filePath(sub));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    setExecutableFolder(dir.filePath("prog/bin"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("qsettings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("qsettings"));
    ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/app/shell/main/Dental.xcb",
                            dir.filePath("prog/Dental.xcb")));
    for (const char* layout : {"PrintBlnkADA.dll", "PrintFrmADA.dll"})
        ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/platform/print/layouts/" + layout,
                                dir.filePath(QStringLiteral("prog/") + layout)));
    {
        database::TestDatabase database;
        CArdlow().SetMvSetting("ConnectionString", database.connectionString());
        {
            db::Connection c(database.connectionString());
            c.execute("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active) "
                      "VALUES (-5, 'M', 'PAPER MUTUAL', 1)");
            c.execute(
                "INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID) VALUES (20, 1, -5)");
            c.execute("INSERT INTO ClaimBatches (BatchID, BatchNumber, Status) "
                      "VALUES (1, '20261219001', 'S')");
            c.execute("INSERT INTO Claims (ClaimID, BatchID, BatchNumber, ClaimNumber, PayerID, "
                      "Status) VALUES (7, 1, '20261219001', 'C7', 20, 'K'), "
                      "(8, 1, '20261219001', 'C8', 20, 'S')");
            c.execute("INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges) VALUES "
                      "(7, 1, 'D0120', 500000), (8, 1, 'D0120', 500000)");
        }
        auto dialog = std::make_shared<RecordingDialog>(dir.filePath("out.pdf"));
        print::setPrinterDialogService(dialog);
        {
            frmMain window(context);
            window.strUsername = "Anna";
            ASSERT_TRUE(window.PrepareForm());
            window.SetItemType(app::kViewTracking);
            auto* grid = window.findChild<grid::DataGrid*>("jsBatches");
            ASSERT_NE(grid, nullptr);
            grid->setGroupExpanded("20261219001", true);
            const int row = grid->findRow(TrackingView::colClaimNumber, "C7");
            ASSERT_GE(row, 0);
            grid->setCurrentCell(row, TrackingView::colClaimNumber);
            // The tracking popup's command prints the current row's claim.
            window.HandleMainCommand(app::cmd::kPrintTrackedClaim);
            ASSERT_EQ(dialog->owners.size(), 1u);
            EXPECT_EQ(dialog->owners[0], &window);
            EXPECT_TRUE(QFile::exists(dir.filePath("out.pdf")));
            EXPECT_EQ(context.connection->scalar("SELECT Status FROM Claims WHERE ClaimID = 7")
                          .toString(),
                      "M");
            // The view was read again: the claim shows as printed.
            const int again = grid->findRow(TrackingView::colClaimNumber, "C7");
            ASSERT_GE(again, 0);
            EXPECT_EQ(grid->value(again, TrackingView::colStatus).toString(), "M");

            // The Print command on the claim form prints the claim on the tabs.
            context.claim.lngCurClaimID = 8;
            window.SetItemType(app::kViewClaimForm);
            window.HandleMainCommand(app::cmd::kPrintClaim);
            EXPECT_EQ(dialog->owners.size(), 2u);
            EXPECT_EQ(context.connection->scalar("SELECT Status FROM Claims WHERE ClaimID = 8")
                          .toString(),
                      "M");
        }
        print::setPrinterDialogService(nullptr);
        context.connection.reset();
    }
    context.claim.reset();
    setExecutableFolder(QString());
    CArdlow::resetDefaultRoots();
}
