#include "app/shell/main/tests/MainWindowFixture.h"

#include "app/shell/MainWindowLoader.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/MainWindowInstall.h"
#include "app/shell/main/frmMain.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace {

constexpr int kErrSettingNotFound = kObjectErrorBase + 10;

} // namespace

TEST_F(MainWindowTest, PreparationRunsItsStepsInOrder)
{
    fakeParts();
    set("SyncAtStartUp", "3");
    set("SendRecvAtExiting", "0");
    set("PrintFormType", "1");
    set("NumOfDecimal", "3");
    auto w = preparedWindow();

    const std::vector<std::string> expected = {"prepareEligibilityPanel", "loadLookupData",
                                               "rollUpBatchStatuses",     "clearExpandedGroups",
                                               "loadTrackingGrid",        "restoreExpandedGroups"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(w->CurItemType, app::kViewTracking);
    EXPECT_EQ(w->lngSyncAtStartUp, 3);
    EXPECT_EQ(w->lngSendRecvAtExiting, 0);
    EXPECT_EQ(w->lngPrintFormType, 1);
    EXPECT_EQ(context.settings.numOfDecimal, 3);
    EXPECT_TRUE(w->blnFiltered); // TrackingRecCount missing: its default "10"
    ASSERT_TRUE(context.connection);
    EXPECT_TRUE(context.connection->isOpen());
    EXPECT_EQ(w->windowTitle(), kAppTitle);
    // The look-up lock ends the preparation: saving waits for a claim.
    EXPECT_FALSE(w->IsCommandEnabled(app::cmd::kSaveClaim));
    EXPECT_EQ(get("UseSavedTBSett"), "True");
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(MainWindowTest, EmptyTrackingCountMeansUnfiltered)
{
    set("TrackingRecCount", "");
    auto w = preparedWindow();
    EXPECT_FALSE(w->blnFiltered);
}

TEST_F(MainWindowTest, PreparationFailures)
{
    struct Case
    {
        const char* name;
        int number;      // raised by the look-up load
        bool prepared;   // PrepareForm's result
        size_t boxCount; // error boxes shown
    } cases[] = {
        {"other missing setting", kErrSettingNotFound, false, 0},
        {"database error", kObjectErrorBase + 5, false, 1},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        context.claimForm.loadLookupData = [&c] {
            throw MvError(c.number, "LoadLookupData", "Lists failed");
        };
        frmMain w(context);
        EXPECT_EQ(w.PrepareForm(), c.prepared) << c.name;
        ASSERT_EQ(boxes->boxes.size(), c.boxCount) << c.name;
        if (c.boxCount) {
            EXPECT_TRUE(boxes->boxes[0].text.contains("Lists failed")) << c.name;
        }
        EXPECT_THROW(w.Form_Load(), MvError) << c.name;
    }
}

TEST_F(MainWindowTest, MissingDefaultEtinDoesNotStopTheWindow)
{
    fakeParts();
    context.eligibility.prepareEligibilityPanel = [] {
        throw MvError(kErrSettingNotFound, "Settings.GetMvSetting",
                      "Setting not found: DefaultETIN");
    };
    frmMain w(context);
    EXPECT_NO_THROW(w.Form_Load());
    EXPECT_TRUE(boxes->boxes.empty());
    // Entering the eligibility view meets the same missing setting and goes on.
    EXPECT_NO_THROW(w.SetItemType(app::kViewEligibility));
    EXPECT_EQ(w.CurItemType, app::kViewEligibility);
}

TEST_F(MainWindowTest, MissingHeaderPictureIsNotFatal)
{
    auto w = preparedWindow();
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(w->headerPicture()->pixmap().isNull());
}

TEST_F(MainWindowTest, LayoutFileChoice)
{
    const QString dental = dir.filePath("prog/Dental.xcb");
    const QString named = dir.filePath("prog/Molvara.xcb");
    EXPECT_EQ(frmMain::layoutFilePath(), dental);
    ASSERT_TRUE(QFile::copy(dental, named));
    EXPECT_EQ(frmMain::layoutFilePath(), dental); // Dental.xcb wins
    QFile::remove(dental);
    EXPECT_EQ(frmMain::layoutFilePath(), named);
    {
        auto w = preparedWindow();
        EXPECT_NE(w->command(app::cmd::kExit), nullptr);
    }
    QFile::remove(named);
    frmMain w(context);
    EXPECT_FALSE(w.PrepareForm());
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Molvara.xcb"));
}

TEST_F(MainWindowTest, FrameHoldsPanesTabsAndStatusBar)
{
    fakeParts();
    context.web.websiteAddressOrDefault = [] { return QStringLiteral("www.example.test"); };
    context.web.hipaaAddressOrDefault = [] {
        return QStringLiteral("https://hipaa.example.test/hipaa/");
    };
    auto w = preparedWindow();

    auto* tabs = w->findChild<QTabWidget*>("tabMain");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 4);
    const char* captions[] = {"Claim Information", "Claim Detail Info", "Other Claim Info",
                              "Other Plans Info"};
    const char* pages[] = {"frmTabClaimInfo", "frmTabClaimDetail", "frmTabOtherInfo",
                           "frmTabOtherPlans"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
        ASSERT_TRUE(scroll && scroll->widget());
        EXPECT_EQ(scroll->widget()->objectName(), pages[i]);
    }
    auto* claims = w->findChild<QDockWidget*>("pane100");
    auto* elig = w->findChild<QDockWidget*>("pane101");
    ASSERT_TRUE(claims && elig);
    EXPECT_EQ(claims->windowTitle(), "Claims");
    EXPECT_EQ(elig->windowTitle(), "Eligibility");
    EXPECT_FALSE(claims->features() & QDockWidget::DockWidgetClosable);
    EXPECT_EQ(w->tabifiedDockWidgets(claims), QList<QDockWidget*>{elig});

    EXPECT_EQ(w->StatusPaneText(app::pane::kWebLink), "Go to www.example.test");
    EXPECT_EQ(w->findChild<QLabel*>("pane121")->toolTip(),
              "Click here to go to our website\nhttps://hipaa.example.test/hipaa/");
    EXPECT_EQ(w->StatusPaneText(app::pane::kStatus), "Ready");
    EXPECT_EQ(w->StatusPaneText(app::pane::kSpacer), "");
}

TEST_F(MainWindowTest, CommandsWithoutTheirPartAreDisabled)
{
    auto w = preparedWindow(); // no part present
    for (int id :
         {app::cmd::kNewBatch, app::cmd::kNewClaim, app::cmd::kSaveClaim, app::cmd::kPrintClaim,
          app::cmd::kSendReceive, app::cmd::kMembers, app::cmd::kOpenTrackedClaim})
        EXPECT_FALSE(w->IsCommandEnabled(id)) << id;
    for (int id :
         {app::cmd::kExit, app::cmd::kOptions, app::cmd::kTrackingView, app::cmd::kClaimFormView,
          app::cmd::kEligibilityView, app::cmd::kAbout, app::cmd::kHelp})
        EXPECT_TRUE(w->IsCommandEnabled(id)) << id;
    // Views without their part still switch; their frames hold a notice.
    EXPECT_NO_THROW(w->SetItemType(app::kViewClaimForm));
    EXPECT_THROW(w->NewClaim(), MvError);
}

TEST_F(MainWindowTest, FirstPaintRunsTheStartUpScheduleOnce)
{
    fakeParts();
    set("SyncAtStartUp", "4");
    set("SendRecvAtStartUp", "1");
    frmMain w(context);
    w.Form_Load();
    calls.clear();
    w.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    w.repaint();
    QApplication::processEvents();
    EXPECT_EQ(count("runScheduledTransfers 4 1"), 1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MainWindowTest, UserLayoutIsRestoredFromTheSecondStart)
{
    fakeParts();
    {
        auto w = preparedWindow(); // first start: design layout, UseSavedTBSett becomes True
        auto* views = w->findChild<QToolBar*>("tbViews");
        ASSERT_TRUE(views);
        EXPECT_FALSE(views->isHidden());
        views->hide();
        w->close(); // the exit sequence saves the layout
        EXPECT_EQ(ended, 1);
    }
    auto w = preparedWindow();
    EXPECT_TRUE(w->findChild<QToolBar*>("tbViews")->isHidden());
}

TEST_F(MainWindowTest, LoginLoaderOpensThePreparedWindow)
{
    fakeParts();
    mainwindow::install(context);
    mainWindowLoader().LoadMainWindow("DRSMITH");
    auto* w = dynamic_cast<frmMain*>(app::mainWindow());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->strUsername, "DRSMITH");
    EXPECT_TRUE(w->isVisible());
    delete w;
    EXPECT_EQ(app::mainWindow(), nullptr);

    // A window that cannot prepare is thrown away and the login hears why.
    context.batches.rollUpBatchStatuses = [] {
        throw MvError(kObjectErrorBase + 3, "RollUp", "Roll-up failed");
    };
    try {
        mainWindowLoader().LoadMainWindow("DRSMITH");
        FAIL() << "the loader must fail";
    } catch (const MvError& e) {
        EXPECT_EQ(e.source(), "PrepareForm");
        EXPECT_EQ(e.description(), "Could not load application");
    }
    EXPECT_EQ(app::mainWindow(), nullptr);
}

TEST_F(MainWindowTest, TheKeyboardMovesBetweenTabsAndReachesEveryMenuEntry)
{
    fakeParts();
    auto w = preparedWindow();
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->SetItemType(app::kViewClaimForm);
    auto* tabs = w->findChild<QTabWidget*>("tabMain");
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(0);
    tabs->currentWidget()->setFocusPolicy(Qt::StrongFocus);
    tabs->currentWidget()->setFocus();
    QTest::keyClick(tabs->currentWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QTest::keyClick(tabs->currentWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    QTest::keyClick(tabs->currentWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tabs->currentIndex(), 3); // round to the last tab

    // Within each menu every entry has an access key of its own.
    const auto accessKey = [](const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != u'&')
                continue;
            if (text.at(i + 1) == u'&') {
                ++i;
                continue;
            }
            return text.at(i + 1).toUpper();
        }
        return QChar();
    };
    std::function<void(const QString&, const QList<QAction*>&)> check =
        [&](const QString& where, const QList<QAction*>& actions) {
            QMap<QChar, QString> seen;
            for (QAction* a : actions) {
                if (a->isSeparator())
                    continue;
                const QChar key = accessKey(a->text());
                EXPECT_FALSE(key.isNull())
                    << where.toStdString() << ": " << a->text().toStdString();
                EXPECT_FALSE(seen.contains(key))
                    << where.toStdString() << ": " << a->text().toStdString() << " and "
                    << seen.value(key).toStdString();
                seen.insert(key, a->text());
                if (a->menu())
                    check(a->text(), a->menu()->actions());
            }
        };
    ASSERT_FALSE(w->menuBar()->actions().isEmpty());
    check("menu bar", w->menuBar()->actions());
}

TEST_F(MainWindowTest, ATallClaimTabScrollsInsteadOfGrowingTheWindow)
{
    fakeParts();
    // The Other Claim Info tab with its accident fields shown, on a 1366x768 screen.
    context.claimForm.otherInfoTab = [](QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName("frmTabOtherInfo");
        page->setMinimumSize(900, 1200);
        return page;
    };
    auto w = preparedWindow();
    w->SetItemType(app::kViewClaimForm);
    auto* tabs = w->findChild<QTabWidget*>("tabMain");
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(2);
    // Title bar and task bar take some 70 pixels of the 768.
    EXPECT_LE(w->minimumSizeHint().height(), 768 - 70);
    EXPECT_LE(w->minimumSizeHint().width(), 1366);
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(2));
    ASSERT_TRUE(scroll && scroll->widget());
    EXPECT_EQ(scroll->widget()->objectName(), "frmTabOtherInfo");
}

TEST_F(MainWindowTest, NavigationPaneTabsKeepTheirNamesAtTheNarrowestAndAfterARestart)
{
    fakeParts();
    const auto paneTabsFit = [](frmMain& w) {
        // The panes' tab bar is the main window's own, not the claim tabs'.
        for (QTabBar* bar : w.findChildren<QTabBar*>()) {
            if (qobject_cast<QTabWidget*>(bar->parentWidget()) || !bar->isVisible())
                continue;
            const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                const int needed = bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + padding;
                if (bar->tabRect(i).width() < needed)
                    return ::testing::AssertionFailure()
                           << bar->tabText(i).toStdString()
                           << " is cut: " << bar->tabRect(i).width() << " < " << needed;
            }
        }
        return ::testing::AssertionSuccess();
    };
    {
        auto w = preparedWindow();
        w->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_TRUE(paneTabsFit(*w));
        // The user drags the panes as narrow as they go.
        w->resizeDocks({w->findChild<QDockWidget*>("pane100")}, {1}, Qt::Horizontal);
        QCoreApplication::processEvents();
        EXPECT_TRUE(paneTabsFit(*w));
        w->close(); // the exit sequence saves the layout
    }
    auto w = preparedWindow();
    w->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(paneTabsFit(*w)) << w->findChild<QDockWidget*>("pane100")->width();
}
