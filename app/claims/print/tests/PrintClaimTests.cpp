// The print flow with a fake printer dialog that prints into PDF files.
#include "app/claims/CurrentClaim.h"
#include "app/claims/print/frmPrintCompsInfo.h"
#include "app/claims/print/mPrintClaim.h"
#include "app/claims/store/tests/StoreFixture.h"
#include "app/shell/mGlobals.h"
#include "app/shell/web/WebBrowser.h"
#include "app/testsupport/TestContext.h"
#include "platform/db/Connection.h"
#include "platform/print/ClaimFormLayout.h"
#include "platform/print/PrinterDialog.h"
#include "platform/print/tests/PdfText.h"
#include "platform/testsupport/TestPaths.h"
#include "services/SettingsBracket.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>

namespace {

// Answers from a script: true prints into the next PDF file of the folder, false cancels.
class FakePrinterDialog : public print::PrinterDialogService
{
public:
    explicit FakePrinterDialog(QString folder) : folder_(std::move(folder)) {}
    bool choose(QWidget*, QPrinter& printer) override
    {
        ++shown;
        if (!answer)
            return false;
        lastFile = QDir(folder_).filePath(unwritable ? QStringLiteral("gone/print.pdf")
                                                     : QStringLiteral("print-%1.pdf").arg(shown));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(lastFile);
        return true;
    }
    bool answer = true;
    bool unwritable = false; // a PDF file in a folder that does not exist
    int shown = 0;
    QString lastFile;

private:
    QString folder_;
};

} // namespace

class PrintClaimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"lib", "user", "prog/bin"})
            QDir().mkpath(dir.filePath(sub));
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        setExecutableFolder(dir.filePath("prog/bin"));
        for (const char* layout : {"PrintBlnkADA.dll", "PrintFrmADA.dll"})
            ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/platform/print/layouts/" + layout,
                                    dir.filePath(QStringLiteral("prog/") + layout)));
        db = std::make_unique<database::TestDatabase>();
        context.connection = std::make_unique<db::Connection>(db->connectionString());
        boxes = std::make_shared<msgbox::Recorder>();
        msgbox::setService(boxes);
        dialog = std::make_shared<FakePrinterDialog>(dir.path());
        print::setPrinterDialogService(dialog);
        mPrintClaim::setModalRunner([this](QDialog& window) {
            shownWindows << window.objectName();
            compsCaption = window.windowTitle();
        });
        context.claim.reset();
        main.CurItemType = app::kViewClaimForm;
        app::setMainWindow(&main);
        context.tracking.trackedClaimId = [this] { return trackedRow; };

        exec("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active) VALUES "
             "(-5, 'M', 'PAPER MUTUAL', 1), (300, 'I', 'WIRE DENTAL', 1)");
        exec("INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID, PlanID) VALUES "
             "(20, 1, -5, 'PAPER PLAN'), (30, 1, 300, 'WIRE PLAN')");
        exec("INSERT INTO Members (MemberID, FirstName, LastName) VALUES (1, 'JANE', 'DOE')");
    }

    void TearDown() override
    {
        app::setMainWindow(nullptr);
        context.claim.reset();
        mPrintClaim::setModalRunner(nullptr);
        print::setPrinterDialogService(nullptr);
        msgbox::setService(nullptr);
        while (services::SettingsOpen())
            services::CloseSettings();
        context.connection.reset();
        db.reset();
        setExecutableFolder(QString());
        CArdlow::resetDefaultRoots();
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        context.connection->execute(sql, params);
    }
    QString status(qint32 claimId)
    {
        return context.connection->scalar("SELECT Status FROM Claims WHERE ClaimID = ?", {claimId})
            .toString();
    }
    QVariant statusDate(qint32 claimId)
    {
        return context.connection->scalar("SELECT StatusDate FROM Claims WHERE ClaimID = ?",
                                          {claimId});
    }
    void setSetting(const QString& key, const QString& value)
    {
        CArdlow().SetMvSetting(key, value);
    }

    // A claim of plan `plan` in `status`, with `lines` service lines.
    qint32 addClaim(qint32 plan, const QString& status, int lines = 1)
    {
        exec("INSERT INTO Claims (BatchID, ClaimNumber, PayerID, PatientID, InsuredID, Status, "
             "StatusDate) VALUES (1, '0000000007', ?, 1, 1, ?, '2026-12-01 09:00:00')",
             {plan, status});
        const auto id = static_cast<qint32>(context.connection->lastInsertId());
        for (int i = 1; i <= lines; ++i)
            exec("INSERT INTO ClaimsDetails (ClaimID, LineID, ProcedureCode, Charges) "
                 "VALUES (?, ?, 'D0120', 500000)",
                 {id, i});
        return id;
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& b : boxes->boxes)
            texts << b.text;
        return texts;
    }
    // Where box 23 (the patient account) was printed, in inches from the paper's corner.
    QPointF accountPosition(const print::ClaimFormLayout& data)
    {
        const auto pages = readPdf(dialog->lastFile);
        const print::Field* account = data.field("23");
        if (pages.empty() || !account)
            return {};
        for (const PdfWord& w : pages[0])
            if (w.text == "0000000007")
                return w.box.topLeft() / 72 - account->rect.topLeft();
        return {};
    }

    QTemporaryDir dir;
    std::unique_ptr<database::TestDatabase> db;
    testsupport::TestContext context;
    std::shared_ptr<msgbox::Recorder>& boxes = context.boxes;
    std::shared_ptr<FakePrinterDialog> dialog;
    FakeMainWindow& main = context.main;
    qint32 trackedRow = 0;
    QStringList shownWindows;
    QString compsCaption;
};

TEST_F(PrintClaimTest, GuardsStopBeforeThePrinterDialog)
{
    const qint32 withLine = addClaim(20, "K");
    const qint32 noLines = addClaim(20, "E", 0);
    const QString select = "Please select a claim before trying to use this option.";
    const QString noLine =
        "A claim must have at least one saved line item before it can be printed.";
    const struct
    {
        const char* name;
        qint32 view;
        qint32 claim;
        qint32 tracked;
        QString box;
    } cases[] = {
        {"no claim", app::kViewClaimForm, 0, 0, select},
        // A group row is current: the caller's claim does not count.
        {"tracking group row", app::kViewTracking, withLine, 0, select},
        {"no saved line", app::kViewClaimForm, noLines, 0, noLine},
        {"tracked claim without lines", app::kViewTracking, 0, noLines, noLine},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        main.CurItemType = c.view;
        trackedRow = c.tracked;
        mPrintClaim::PrintClaim(context, c.claim);
        EXPECT_EQ(boxTexts(), QStringList{c.box}) << c.name;
        EXPECT_EQ(boxes->boxes.front().style, msgbox::vbExclamation) << c.name;
        EXPECT_EQ(dialog->shown, 0) << c.name;
    }
    EXPECT_EQ(status(withLine), "K");
}

TEST_F(PrintClaimTest, UnsavedEditsAreSavedFirstOrNothingPrints)
{
    const qint32 id = addClaim(30, "E");
    auto& claim = context.claim;
    const struct
    {
        const char* name;
        int answer;
        bool saves;
        int printed;
    } cases[] = {
        {"No keeps the edits and prints nothing", msgbox::vbNo, true, 0},
        {"a refused save prints nothing", msgbox::vbYes, false, 0},
        {"a save prints the saved claim", msgbox::vbYes, true, 1},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        boxes->answers = {c.answer};
        dialog->shown = 0;
        main.saves = 0;
        main.blnAskPrintAfterSave = true;
        claim.lngCurClaimID = id;
        claim.blnClaimChanged = true;
        bool offeredPrintDuringSave = true;
        main.onSaveClaim = [&] {
            offeredPrintDuringSave = main.blnAskPrintAfterSave;
            claim.blnClaimChanged = !c.saves;
            return c.saves;
        };
        mPrintClaim::PrintClaim(context, id);
        ASSERT_FALSE(boxes->boxes.empty()) << c.name;
        EXPECT_EQ(boxes->boxes.front().style, msgbox::vbYesNo | msgbox::vbQuestion) << c.name;
        EXPECT_EQ(main.saves, c.answer == msgbox::vbYes ? 1 : 0) << c.name;
        if (main.saves) {
            EXPECT_FALSE(offeredPrintDuringSave) << c.name;
        }
        EXPECT_TRUE(main.blnAskPrintAfterSave) << c.name;
        EXPECT_EQ(dialog->shown, c.printed) << c.name;
    }
    // A claim without edits prints at once.
    boxes->boxes.clear();
    claim.blnClaimChanged = false;
    mPrintClaim::PrintClaim(context, id);
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(dialog->shown, 2);
}

TEST_F(PrintClaimTest, Outcomes)
{
    const struct
    {
        const char* name;
        qint32 plan;
        const char* status;
        bool dialogAnswer;
        bool unwritable;
        const char* layoutSetting; // nullptr: the delivered layout
        qint32 printType;
        const char* statusAfter;
        bool printed;
        bool refreshed;
        const char* window;
        bool errorBox;
    } cases[] = {
        {"electronic payer", 30, "S", true, false, nullptr, 0, "S", true, false, "", false},
        {"paper payer, not printed", 20, "K", true, false, nullptr, 0, "M", true, true, "", false},
        {"paper payer, saved", 20, "S", true, false, nullptr, 0, "M", true, true, "", false},
        {"paper payer, printed again", 20, "M", true, false, nullptr, 1, "M", true, true, "",
         false},
        {"paper payer, processed", 20, "P", true, false, nullptr, 0, "P", true, true, "", false},
        {"plan row gone", 99, "K", true, false, nullptr, 0, "K", true, false, "", false},
        {"printer dialog cancelled", 20, "K", false, false, nullptr, 0, "K", false, false, "",
         false},
        {"layout missing", 20, "K", true, false, "gone/PrintBlnkADA.dll", 0, "K", false, false,
         "frmPrintCompsInfo", false},
        {"printer cannot start", 20, "K", true, true, nullptr, 0, "K", false, false, "", true},
        {"print type without layout", 20, "K", true, false, nullptr, 2, "K", false, false, "",
         true},
    };
    for (const auto& c : cases) {
        const qint32 id = addClaim(c.plan, c.status);
        boxes->boxes.clear();
        shownWindows.clear();
        main.switches.clear();
        dialog->answer = c.dialogAnswer;
        dialog->unwritable = c.unwritable;
        dialog->lastFile.clear();
        main.lngPrintFormType = c.printType;
        setSetting("PrintBlnkADAFile", c.layoutSetting ? dir.filePath(c.layoutSetting)
                                                       : dir.filePath("prog/PrintBlnkADA.dll"));
        mPrintClaim::PrintClaim(context, id);
        EXPECT_EQ(status(id), c.statusAfter) << c.name;
        EXPECT_EQ(statusDate(id).toString() == "2026-12-01 09:00:00", QString(c.statusAfter) != "M")
            << c.name;
        EXPECT_EQ(!dialog->lastFile.isEmpty() && QFile::exists(dialog->lastFile), c.printed)
            << c.name;
        EXPECT_EQ(main.switches == std::vector<qint32>{app::kViewClaimForm}, c.refreshed) << c.name;
        EXPECT_EQ(shownWindows.join(","), c.window) << c.name;
        EXPECT_EQ(boxes->boxes.size(), c.errorBox ? 1u : 0u)
            << c.name << boxTexts().join("|").toStdString();
        if (c.errorBox) {
            EXPECT_EQ(boxes->boxes.front().style, msgbox::vbCritical) << c.name;
        }
    }
    EXPECT_EQ(compsCaption, "Marvoss Claim Dental Printing Components Information");
}

TEST_F(PrintClaimTest, MarginsPlaceThePreprintedFormAndNotTheWholeForm)
{
    const print::ClaimFormLayout data =
        print::ClaimFormLayout::load(dir.filePath("prog/PrintBlnkADA.dll"));
    const qint32 id = addClaim(30, "S");
    const struct
    {
        const char* margins;
        qint32 printType;
        QPointF origin;
    } cases[] = {
        {"0,0,0,0", 0, {0.24, 0.49}}, // the defaults
        {"0.5,0,0,0", 0, {0, 0.5}},
        {"0.59,-0.08,0.3,0.14", 0, {0.3, 0.59}},
        {"0,0,0,0", 1, {0.24, 0.49}},
        {"0.5,0,0.5,0", 1, {0.24, 0.49}}, // the whole form keeps its place
    };
    for (const auto& c : cases) {
        setSetting("ADAMargins", c.margins);
        main.lngPrintFormType = c.printType;
        mPrintClaim::PrintClaim(context, id);
        const QPointF at = accountPosition(data);
        EXPECT_NEAR(at.x(), c.origin.x(), 0.03) << c.margins << " type " << c.printType;
        EXPECT_NEAR(at.y(), c.origin.y(), 0.03) << c.margins << " type " << c.printType;
    }
    // The text's own top sits a little below its box's; the shift between margins is exact.
    setSetting("ADAMargins", "0.5,0,0.25,0");
    main.lngPrintFormType = 0;
    mPrintClaim::PrintClaim(context, id);
    const QPointF a = accountPosition(data);
    setSetting("ADAMargins", "0.75,0,0.5,0");
    mPrintClaim::PrintClaim(context, id);
    const QPointF b = accountPosition(data);
    EXPECT_NEAR(b.x() - a.x(), 0.25, 0.001);
    EXPECT_NEAR(b.y() - a.y(), 0.25, 0.001);
}

TEST_F(PrintClaimTest, PrintingComponentsWindow)
{
    setSetting("WebsiteAddress", "http://www.dental-example.test/");
    for (const char* picture : {"MarvossEDI_logo.gif", "MarvossClaim_close_window.gif"})
        ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + "/app/shell/brand/" + picture,
                                dir.filePath(QStringLiteral("prog/") + picture)));
    std::vector<QUrl> opened;
    mWeb::setWebPageOpener([&](const QUrl& url) {
        opened.push_back(url);
        return false; // a browser that fails to start keeps the window open
    });
    frmPrintCompsInfo window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Marvoss Claim Dental Printing Components Information");
    EXPECT_EQ(window.lblMessage1->text(),
              "Marvoss EDI Printing Components are required to use this feature of Marvoss Claim "
              "Dental, please click the link below to download this software.");
    EXPECT_EQ(window.lblLink1->text(), "Download Marvoss EDI Printing Components");
    EXPECT_EQ(window.lblMessage2->text(), "Or");
    EXPECT_EQ(window.lblLink2->text(), "Go to www.dental-example.test download section");
    EXPECT_FALSE(window.imgLogo->pixmap().isNull());
    EXPECT_FALSE(window.imgCloseThisWindow->pixmap().isNull());
    const auto click = [](QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                            w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    };
    click(window.lblLink1);
    click(window.lblLink2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(),
              "https://www.dental-example.test/downloads/MarvossClaimReportsInstall.msi");
    EXPECT_EQ(opened[1].toString(), "https://www.dental-example.test/downloads");
    EXPECT_TRUE(window.isVisible());
    click(window.imgCloseThisWindow);
    EXPECT_FALSE(window.isVisible());
    mWeb::setWebPageOpener(nullptr);
}
