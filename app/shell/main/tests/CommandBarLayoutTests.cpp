#include "app/IMainWindow.h"
#include "app/shell/main/CommandBarLayout.h"
#include "platform/com/MvError.h"
#include "platform/testsupport/TestPaths.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

QString shipped()
{
    return testsupport::sourceDir() + "/app/shell/main/Dental.xcb";
}

void collect(const QList<CommandBarLayout::Item>& items, std::set<int>& ids)
{
    for (const auto& i : items) {
        if (i.kind == CommandBarLayout::Item::Control)
            ids.insert(i.id);
        else if (i.kind == CommandBarLayout::Item::Submenu)
            collect(*i.items, ids);
    }
}

QString write(QTemporaryDir& dir, const char* text)
{
    const QString path = dir.filePath("layout.xcb");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

} // namespace

TEST(CommandBarLayout, ShippedLayoutPlacesEveryCommandInTheMenus)
{
    const CommandBarLayout layout = loadCommandBarLayout(shipped());
    std::set<int> inMenus;
    collect(layout.menuBar, inMenus);
    namespace c = app::cmd;
    for (int id : {c::kOpenTrackedClaim,
                   c::kDeleteTrackedClaim,
                   c::kPrintTrackedClaim,
                   c::kClaimErrors,
                   c::kMarkClaimSaved,
                   c::kBatchProperties,
                   c::kNewBatch,
                   c::kNewClaim,
                   c::kSaveClaim,
                   c::kPrintClaim,
                   c::kExit,
                   c::kTrackingViewOptions,
                   c::kTrackingView,
                   c::kClaimFormView,
                   c::kEligibilityView,
                   c::kSendReceive,
                   c::kSynchronize,
                   c::kMembers,
                   c::kProviders,
                   c::kReferringProviders,
                   c::kManualPayers,
                   c::kProcedureRates,
                   c::kImportMembers,
                   c::kExportMembers,
                   c::kUpdateCheck,
                   c::kHelp,
                   c::kAbout,
                   c::kWebSite,
                   c::kConnectorAccount,
                   c::kOptions}) {
        EXPECT_TRUE(layout.commands.count(id)) << id;
        EXPECT_TRUE(inMenus.count(id)) << id;
    }
    EXPECT_FALSE(layout.toolBars.isEmpty());
}

TEST(CommandBarLayout, OneActionPerCommandInMenusAndBars)
{
    QMainWindow w;
    const auto actions = applyCommandBarLayout(&w, loadCommandBarLayout(shipped()));
    QAction* save = actions.at(app::cmd::kSaveClaim);
    auto* bar = w.findChild<QToolBar*>("tbStandard");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->actions().contains(save));
    save->setEnabled(false);
    EXPECT_FALSE(bar->widgetForAction(save)->isEnabled());
    EXPECT_EQ(save->objectName(), "cmd1023");
}

TEST(CommandBarLayout, BadFilesAreRefused)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<CommandBars><MenuBar><Menu caption='F'><Control id='5'/></Menu></MenuBar></CommandBars>",
         "unknown command"},
        {"<CommandBars><Commands><Command id='1' caption='a'/><Command id='1' "
         "caption='b'/></Commands>"
         "</CommandBars>",
         "defined twice"},
        {"<Other/>", "no CommandBars"},
        {"<CommandBars><Commands>", ""},
    };
    for (const auto& c : cases) {
        try {
            loadCommandBarLayout(write(dir, c.text));
            ADD_FAILURE() << c.text;
        } catch (const MvError& e) {
            EXPECT_TRUE(e.description().contains(c.reason)) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains("layout.xcb"));
        }
    }
    try {
        loadCommandBarLayout(dir.filePath("missing.xcb"));
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}
