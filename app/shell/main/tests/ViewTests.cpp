/*
 * Drives a prepared main window with fake parts and checks how it moves between its views, runs
 * commands and guards an unsaved claim. A switch first leaves the old view, then enters the new
 * one, and the recorded order of calls shows both halves. Tests replace single slots of the shared
 * context after the window is built, and the window uses the new slot at its next call. The claim
 * state in that context, such as its changed flag and current id, decides whether a claim is
 * loaded, saved or asked about.
 */
#include "app/shell/main/tests/MainWindowFixture.h"

#include "app/claims/CurrentClaim.h"
#include "app/shell/main/NavButtonBar.h"
#include "app/shell/main/frmDockClaims.h"
#include "app/shell/main/frmDockEligibility.h"
#include "app/shell/main/frmMain.h"
#include "platform/com/MvError.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Looks at the widget's own hidden state, so the answer holds even when the window itself is not
// on screen. A name that is not found also counts as not shown.
bool shown(frmMain& w, const char* name)
{
    auto* f = w.findChild<QWidget*>(name);
    return f && !f->isHidden();
}

} // namespace

class ViewTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The window builds its pages from these slots, so they must be filled before it is
        // prepared.
        fakeParts();
        w = preparedWindow();
        // Drops the calls made while preparing, so each test's list starts with its own first
        // action.
        calls.clear();
    }
    void TearDown() override
    {
        // The window goes first because it uses the context that the base class then clears.
        w.reset();
        MainWindowTest::TearDown();
    }
    std::unique_ptr<frmMain> w;
};

TEST_F(ViewTest, EachSwitchLeavesTheOldViewAndEntersTheNew)
{
    // The expected calls are the leaving steps of `from` followed by the entering steps of `to`.
    // For 2 to 1, the tracking view saves its groups and empties its grid, then the claim is
    // loaded and locked. Views 0 and 4 have neither steps nor a frame of their own.
    struct Case
    {
        qint32 from, to;
        std::vector<std::string> calls;
        const char* frame; // the one frame shown afterwards, nullptr for none
    } cases[] = {
        {2,
         1,
         {"saveExpandedGroups", "clearTrackingGrid", "loadClaim", "loadClaimLines",
          "lockClaimTabs"},
         "fraClaim"},
        {1, 3, {"clearClaimLines", "prepareEligibilityPanel"}, "fraEligibility"},
        {3, 2, {"loadTrackingGrid", "restoreExpandedGroups"}, "fraClaimBatches"},
        // The shown view again: its data is read again.
        {2,
         2,
         {"saveExpandedGroups", "clearTrackingGrid", "loadTrackingGrid", "restoreExpandedGroups"},
         "fraClaimBatches"},
        {2, 0, {"saveExpandedGroups", "clearTrackingGrid"}, nullptr},
        {0, 4, {}, nullptr},
    };
    for (const auto& c : cases) {
        // Puts the window in the starting view whatever the previous row left behind; the calls
        // this makes are thrown away before the switch under test.
        w->SetItemType(c.from);
        calls.clear();
        w->SetItemType(c.to);
        EXPECT_EQ(calls, c.calls) << c.from << "->" << c.to;
        EXPECT_EQ(w->CurItemType, c.to);
        for (const char* f : {"fraClaim", "fraClaimBatches", "fraEligibility"})
            EXPECT_EQ(shown(*w, f), c.frame && std::string(f) == c.frame)
                << c.from << "->" << c.to << " " << f;
        // The label index is one less than the view number, so views 0 and 4 show no label.
        EXPECT_EQ(shown(*w, "picLabel(0)"), c.to == 1);
        EXPECT_EQ(shown(*w, "picLabel(1)"), c.to == 2);
        EXPECT_EQ(shown(*w, "picLabel(2)"), c.to == 3);
    }
}

TEST_F(ViewTest, CommandEnablementFollowsTheView)
{
    using namespace app::cmd;
    // A prepared window starts in the tracking view, where printing is offered and saving is not.
    EXPECT_FALSE(w->IsCommandEnabled(kSaveClaim));
    EXPECT_TRUE(w->IsCommandEnabled(kPrintClaim));
    w->SetItemType(app::kViewClaimForm); // the claim lock enables saving
    EXPECT_TRUE(w->IsCommandEnabled(kSaveClaim));
    w->SetItemType(app::kViewEligibility);
    EXPECT_FALSE(w->IsCommandEnabled(kSaveClaim));
    EXPECT_FALSE(w->IsCommandEnabled(kPrintClaim));
    w->SetItemType(app::kViewTracking);
    EXPECT_TRUE(w->IsCommandEnabled(kPrintClaim));
    EXPECT_FALSE(w->IsCommandEnabled(kSaveClaim));
    // One action serves the menu and the tool bar.
    EXPECT_GE(w->command(kSaveClaim)->associatedObjects().size(), 2);
}

TEST_F(ViewTest, UnsavedClaimIsNotReloaded)
{
    auto& claim = context.claim;
    bool loadingDuringLoad = false;
    // Takes the place of the recorder in order to read the loading flag at the moment the lines
    // are loaded; afterwards it would already be off.
    context.claimForm.loadClaimLines = [&] {
        calls.emplace_back("loadClaimLines");
        loadingDuringLoad = claim.blnLoading;
    };
    claim.blnClaimChanged = true;
    claim.blnClaimReadOnly = true;
    w->SetItemType(app::kViewClaimForm);
    // Loading the record again would overwrite the user's unsaved edits, so that step is skipped,
    // while the lines and the lock still run once each.
    EXPECT_EQ(indexOf("loadClaim"), -1);
    EXPECT_EQ(count("loadClaimLines"), 1);
    EXPECT_EQ(count("lockClaimTabs"), 1);
    EXPECT_TRUE(loadingDuringLoad);
    EXPECT_FALSE(claim.blnLoading);
    EXPECT_FALSE(claim.blnClaimReadOnly); // the lock by status decides again
}

TEST_F(ViewTest, LeavingTheTrackingViewEmptiesTheClaimCount)
{
    w->SetStatusPaneText(app::pane::kClaimCount, "Claims count: 12");
    w->SetItemType(app::kViewClaimForm);
    EXPECT_EQ(w->StatusPaneText(app::pane::kClaimCount), "");
}

TEST_F(ViewTest, EligibilityViewCollapsesOpenAdvancedOptions)
{
    // This variable plays the panel's state: the question reads it and the toggle flips it.
    bool open = true;
    context.eligibility.eligibilityAdvancedOptionsOpen = [&] { return open; };
    context.eligibility.toggleEligibilityAdvancedOptions = [&] {
        calls.emplace_back("toggle");
        open = !open;
    };
    w->SetItemType(app::kViewEligibility);
    EXPECT_EQ(count("toggle"), 1);
    // Entering again must ask for the state before toggling; a blind second toggle would open the
    // options again.
    w->SetItemType(app::kViewEligibility);
    EXPECT_EQ(count("toggle"), 1); // already collapsed
}

TEST_F(ViewTest, NavigationButtonsSwitchAndShowTheView)
{
    // The buttons sit in two separate docks, so marking one must also clear the mark in the other
    // dock.
    auto* claims = w->findChild<frmDockClaims*>();
    auto* elig = w->findChild<frmDockEligibility*>();
    ASSERT_TRUE(claims && elig);
    claims->jbbMain->item("1")->click();
    EXPECT_EQ(w->CurItemType, app::kViewClaimForm);
    EXPECT_TRUE(claims->jbbMain->isMarked("1"));
    EXPECT_FALSE(claims->jbbMain->isMarked("2"));
    elig->jbbMain->item("3")->click();
    EXPECT_EQ(w->CurItemType, app::kViewEligibility);
    EXPECT_TRUE(elig->jbbMain->isMarked("3"));
    EXPECT_FALSE(claims->jbbMain->isMarked("1"));
    // A click on the group header applies the current view again.
    calls.clear();
    // The current view is eligibility, so applying it again shows up as one more preparation of
    // its panel.
    elig->jbbMain->groupHeader()->click();
    EXPECT_EQ(count("prepareEligibilityPanel"), 1);
    // The view commands mark the buttons as well.
    w->HandleMainCommand(app::cmd::kTrackingView);
    EXPECT_TRUE(claims->jbbMain->isMarked("2"));
    EXPECT_FALSE(elig->jbbMain->isMarked("3"));
}

TEST_F(ViewTest, SwitchAskedForWhileYieldingWaitsForTheFirst)
{
    // A second click queued behind the first arrives while the first switch yields.
    context.tracking.clearTrackingGrid = [this] {
        calls.emplace_back("clearTrackingGrid");
        // A zero timer fires only when events are processed, so the second switch is asked for in
        // the middle of the first. Tying it to the window cancels it if the window is gone.
        QTimer::singleShot(0, w.get(), [this] { w->SetItemType(app::kViewEligibility); });
    };
    w->SetItemType(app::kViewClaimForm);
    // All steps of the claim view come before clearClaimLines, the first step of leaving it. The
    // whole list is there when the outer call returns, so the waiting switch has run by then too.
    const std::vector<std::string> expected = {
        "saveExpandedGroups",     "clearTrackingGrid", "loadClaim",
        "loadClaimLines",         "lockClaimTabs",     "clearClaimLines",
        "prepareEligibilityPanel"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(w->CurItemType, app::kViewEligibility);
    EXPECT_TRUE(shown(*w, "fraEligibility"));
    EXPECT_FALSE(shown(*w, "fraClaim"));
}

TEST_F(ViewTest, SwitchAskedForByTheSwitchItselfRunsAtOnce)
{
    // The claim view finds no claim and creates one, which shows it through a switch of
    // its own: that switch loads the new claim before the outer one goes on.
    int loads = 0;
    context.claimForm.loadClaim = [this, &loads] {
        calls.emplace_back("loadClaim");
        // Only the first load starts another switch; without this condition the loads would call
        // each other without end.
        if (++loads == 1) {
            w->SetItemType(app::kViewClaimForm);
            calls.emplace_back("nested switch returned");
        }
    };
    w->SetItemType(app::kViewClaimForm);
    EXPECT_EQ(loads, 2);
    // A nested switch that was put off like a queued one would return before its own load; the two
    // loads and two locks show that both switches ran through.
    EXPECT_LT(indexOf("loadClaim"), indexOf("nested switch returned"));
    EXPECT_EQ(count("lockClaimTabs"), 2);
    EXPECT_EQ(w->CurItemType, app::kViewClaimForm);
    EXPECT_TRUE(shown(*w, "fraClaim"));
}

TEST_F(ViewTest, ErrorInsideASwitchReachesTheErrorBox)
{
    context.claimForm.loadClaim = [] {
        throw MvError(kObjectErrorBase + 7, "LoadClaim", "Claim not found");
    };
    // Called directly, the switch passes the error on to its caller.
    EXPECT_THROW(w->SetItemType(app::kViewClaimForm), MvError);
    // The switch is free again, and from a command the error is shown, not raised.
    w->HandleMainCommand(app::cmd::kTrackingView);
    EXPECT_EQ(w->CurItemType, app::kViewTracking);
    // Triggering the action takes the path of a menu click, where the guard catches the same error
    // and hands its description to the error box handler.
    w->command(app::cmd::kClaimFormView)->trigger();
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0], "Claim not found");
}

TEST_F(ViewTest, LookupFieldsAreGreyAndLocked)
{
    auto* batch = w->findChild<QLineEdit*>("txtBatchNumber");
    auto* patientId = w->findChild<QLineEdit*>("txtPatientID");
    auto* claimNo = w->findChild<QLineEdit*>("txtClaimNumber");
    ASSERT_TRUE(batch && patientId && claimNo);
    EXPECT_TRUE(batch->isReadOnly());
    // The grey is the palette's base colour, the background of the text area. It is set apart from
    // the lock, as the patient box below shows.
    EXPECT_EQ(batch->palette().color(QPalette::Base), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_FALSE(patientId->isReadOnly()); // greyed only
    EXPECT_EQ(patientId->palette().color(QPalette::Base), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_FALSE(claimNo->isReadOnly());
    EXPECT_TRUE(w->findChild<QLineEdit*>("txtSecondaryInsuredLastName")->isReadOnly());
}

TEST_F(ViewTest, CommandDispatch)
{
    // Pairs a command number with the exact calls it must make, so an extra call fails the row as
    // well. Command 113 passes 0 although the current claim is 42: it does not take its number
    // from the current claim, while 1024 does. Command 1027 applies the tracking view again after
    // the options, which explains its reload steps.
    struct Case
    {
        int id;
        std::vector<std::string> calls;
    } cases[] = {
        {111, {"openTrackedClaim"}},
        {112, {"deleteTrackedClaim"}},
        {113, {"printClaim 0"}},
        {114, {"showClaimErrors"}},
        {115, {"markClaimSaved"}},
        {116, {"showBatchProperties"}},
        {1024, {"printClaim 42"}},
        {1032, {"sendReceive"}}, // SyncAfterSendRecv 4 is not due in the fake
        {1033, {"sync all"}},
        {1035, {"showMembers 6 ''"}},
        {1027,
         {"showViewOptions", "saveExpandedGroups", "clearTrackingGrid", "loadTrackingGrid",
          "restoreExpandedGroups"}},
        {9999, {}}, // no such command
    };
    context.claim.lngCurClaimID = 42;
    for (const auto& c : cases) {
        calls.clear();
        w->HandleMainCommand(c.id);
        EXPECT_EQ(calls, c.calls) << c.id;
    }
}

TEST_F(ViewTest, NewBatchFollowsTheAutomaticNumberSetting)
{
    set("AutoGenBatchNo", "1");
    // With automatic numbers the window is loaded but not shown; the generated number goes
    // straight into a new batch with a first claim.
    w->NewBatch();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"loadNewBatch auto", "createBatch 20260101001 +claim"}));
    calls.clear();
    set("AutoGenBatchNo", "0");
    // Without them the window is shown and no batch is created by this call, since the number has
    // yet to be entered.
    w->NewBatch();
    EXPECT_EQ(calls, (std::vector<std::string>{"loadNewBatch", "showNewBatchWindow"}));
}

TEST_F(ViewTest, NewClaimAsksAboutUnsavedChanges)
{
    // `saveValid` is what validation returns and matters only when the answer is Yes; `created`
    // tells whether a new claim must follow.
    struct Case
    {
        bool changed;
        int answer;
        bool saveValid;
        bool created;
    } cases[] = {
        {false, msgbox::vbOK, true, true},     // nothing asked
        {true, msgbox::vbCancel, true, false}, // stays
        {true, msgbox::vbNo, true, true},      // discards
        {true, msgbox::vbYes, false, false},   // save refused: stays
        {true, msgbox::vbYes, true, true},     // saved, then created
    };
    for (const auto& c : cases) {
        calls.clear();
        boxes->boxes.clear();
        // The first answer is for the question about changes, the second for the message after a
        // successful save. Assigning the list anew drops answers the previous row did not use.
        boxes->answers = {c.answer, msgbox::vbOK};
        // Must be set for each row, because a saved claim clears the flag.
        context.claim.blnClaimChanged = c.changed;
        // The slot refers to the current row, so it is replaced in each round.
        context.claimForm.validateClaim = [&] { return c.saveValid; };
        w->NewClaim();
        EXPECT_EQ(indexOf("createClaim") >= 0, c.created) << c.changed << " " << c.answer;
        EXPECT_EQ(boxes->boxes.empty(), !c.changed);
    }
}

TEST_F(ViewTest, NewClaimInAFullBatchWarns)
{
    // The claim is unchanged, so no question comes first and the one box counted below must be the
    // warning.
    context.batches.openBatchHasRoom = [] { return false; };
    w->NewClaim();
    EXPECT_EQ(indexOf("createClaim"), -1);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(
        boxes->boxes[0].text,
        "You have reached the number of allowed claims in batch. Please, create a new batch.");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
}

// Walks through the ways a save can end, on one window. The steps build on each other: slots
// replaced earlier stay in force, and the view is set back to the claim form after each save that
// left it.
TEST_F(ViewTest, SaveClaimPaths)
{
    w->SetItemType(app::kViewClaimForm);
    auto& claim = context.claim;
    claim.lngCurClaimID = 7;

    // A refused service line leaves everything as it was.
    claim.blnClaimChanged = true;
    context.claimForm.commitClaimLines = [] { return false; };
    EXPECT_FALSE(w->SaveClaim());
    // The flag has to survive a refusal, or the user could leave the claim later without being
    // asked about the lost edits.
    EXPECT_TRUE(claim.blnClaimChanged);
    EXPECT_EQ(w->CurItemType, app::kViewClaimForm);

    // A failed record save keeps the claim changed.
    context.claimForm.commitClaimLines = [] { return true; };
    context.claimForm.saveClaimRecord = [] { return false; };
    EXPECT_FALSE(w->SaveClaim());
    EXPECT_TRUE(claim.blnClaimChanged);

    // Saved with the print question: No prints nothing and shows the tracking view.
    context.claimForm.saveClaimRecord = [] { return true; };
    w->blnAskPrintAfterSave = true;
    boxes->boxes.clear();
    boxes->answers = {msgbox::vbNo};
    calls.clear();
    EXPECT_TRUE(w->SaveClaim());
    EXPECT_FALSE(claim.blnClaimChanged);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Claim saved successfully.\r\nDo you want to print it now?");
    // The 7 is the current claim id set at the top. This also proves that the list holds no print
    // yet, so the one found after the Yes answer comes from that save.
    EXPECT_EQ(indexOf("printClaim 7"), -1);
    EXPECT_EQ(w->CurItemType, app::kViewTracking);

    // Yes prints the claim.
    w->SetItemType(app::kViewClaimForm);
    boxes->answers = {msgbox::vbYes};
    EXPECT_TRUE(w->SaveClaim());
    EXPECT_GE(indexOf("printClaim 7"), 0);

    // A print that fails is reported; the save still ends in the tracking view.
    w->SetItemType(app::kViewClaimForm);
    context.batches.printClaim = [](qint32) {
        throw MvError(0, QString(), QStringLiteral("No printer is installed."));
    };
    boxes->answers = {msgbox::vbYes};
    errorBoxes.clear();
    // The claim is already stored when printing fails, so the result stays true and the error is
    // only reported.
    EXPECT_TRUE(w->SaveClaim());
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_TRUE(errorBoxes[0].contains("No printer is installed."));
    EXPECT_EQ(w->CurItemType, app::kViewTracking);

    // Without a print routine the question is not asked.
    w->SetItemType(app::kViewClaimForm);
    // An empty slot overrides the ask setting, which is still on from above, so the plain message
    // appears instead of the question.
    context.batches.printClaim = nullptr;
    boxes->boxes.clear();
    EXPECT_TRUE(w->SaveClaim());
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Claim saved successfully.");
    EXPECT_EQ(w->CurItemType, app::kViewTracking);
}

TEST_F(ViewTest, StatesLookUpHandsTheCodeBack)
{
    QLineEdit box;
    box.setText("ny");
    // The box serves as both input and output: its text goes to the picker as the current code,
    // and the picker's answer is written back to it.
    w->StatesLookUp(&box);
    EXPECT_EQ(box.text(), "NY");
    box.setText("");
    w->StatesLookUp(&box); // closed without a choice: what it had
    EXPECT_EQ(box.text(), "");
}
