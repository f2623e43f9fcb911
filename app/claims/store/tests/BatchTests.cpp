#include "app/claims/CurrentClaim.h"
#include "app/claims/store/ClaimStoreInstall.h"
#include "app/claims/store/frmNewBatch.h"
#include "app/claims/store/mBatches.h"
#include "app/claims/store/tests/StoreFixture.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace mBatches;

class BatchTest : public StoreTest
{
};

TEST_F(BatchTest, GeneratedNumbersCountPerDayAndSkipNumbersInUse)
{
    addBatch("20261219002", "S");
    EXPECT_EQ(GenerateBatchNumber(context), "20261219001");
    EXPECT_EQ(GenerateBatchNumber(context), "20261219003"); // 002 is taken
    mFormsDentSettings::setToday(QDate(2026, 12, 20));
    EXPECT_EQ(GenerateBatchNumber(context), "20261220001");
}

TEST_F(BatchTest, GeneratorGivesUpAfterAHundredTakenNumbers)
{
    addBatch("TAKEN", "S");
    int tries = 0;
    try {
        GenerateBatchNumber(*context.connection, [&] {
            ++tries;
            return QStringLiteral("TAKEN");
        });
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), 9);
        EXPECT_EQ(e.source(), "GenerateBatchNumber");
        EXPECT_EQ(e.description(), "Unable to Generate Batch Number");
    }
    EXPECT_EQ(tries, 100);
}

TEST_F(BatchTest, OpenBatchFailureIsShownAndGivesNoBatch)
{
    // Every number of the day is taken.
    for (int i = 1; i <= 100; ++i)
        addBatch(QStringLiteral("20261219%1").arg(i, 3, 10, QLatin1Char('0')), "S");
    EXPECT_EQ(GetOpenBatch(context, false), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Unable to Generate Batch Number"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimBatches WHERE Status = 'N'").toInt(), 0);
}

TEST_F(BatchTest, OpenBatchIsTheNewestUnsentNewBatch)
{
    const qint32 older = addBatch("B1", "N");
    const qint32 queued = addBatch("B2", "N", QString(), "000000012");
    addBatch("B3", "S");
    EXPECT_EQ(GetOpenBatch(context, false), older);
    EXPECT_EQ(context.claim.strOpenBatchNumber, "B1");
    EXPECT_NE(older, queued);
}

TEST_F(BatchTest, RoomEndsAtAHundredClaims)
{
    const qint32 batch = addBatch("B1", "N");
    for (int i = 0; i < 99; ++i)
        addClaim(batch, QString::number(i), "S");
    EXPECT_TRUE(OpenBatchHasRoom(context));
    addClaim(batch, "LAST", "S");
    EXPECT_FALSE(OpenBatchHasRoom(context));
}

TEST_F(BatchTest, RoomCheckMakesAnOpenBatchWhenNoneIsOpen)
{
    addBatch("OLD", "P");
    EXPECT_TRUE(OpenBatchHasRoom(context));
    EXPECT_EQ(scalar("SELECT BatchNumber FROM ClaimBatches WHERE Status = 'N'").toString(),
              "20261219001");
    EXPECT_EQ(context.claim.strOpenBatchNumber, "20261219001");
}

TEST_F(BatchTest, NewBatchClosesTheOthersAndStartsUnstamped)
{
    const qint32 empty = addBatch("EMPTY", "N");
    const qint32 sent = addBatch("SENT", "W");
    CreateBatch(context, "abc12", false);
    const qint32 id = context.claim.lngCurBatchID;
    EXPECT_EQ(batchStatus(empty), "S");
    EXPECT_EQ(scalar("SELECT StatusDate FROM ClaimBatches WHERE BatchID = ?", {empty}).toString(),
              "2026-12-19 10:30:00");
    EXPECT_EQ(batchStatus(sent), "W");
    EXPECT_EQ(batchStatus(id), "N");
    EXPECT_EQ(scalar("SELECT BatchNumber FROM ClaimBatches WHERE BatchID = ?", {id}).toString(),
              "ABC12");
    EXPECT_EQ(scalar("SELECT Username FROM ClaimBatches WHERE BatchID = ?", {id}).toString(),
              "ANNA");
    EXPECT_TRUE(scalar("SELECT StatusDate FROM ClaimBatches WHERE BatchID = ?", {id}).isNull());
    EXPECT_EQ(context.claim.strOpenBatchNumber, "abc12");
}

TEST_F(BatchTest, NewClaimJoinsTheOpenBatchAsEditing)
{
    const qint32 batch = addBatch("B1", "N");
    const qint32 editing = addClaim(batch, "OLD", "E");
    setSetting("ClaimNoIndex", "41");
    bool changedAtSwitch = true;
    main.onSetItemType = [&](qint32) { changedAtSwitch = context.claim.blnClaimChanged; };

    CreateClaim(context);

    const auto& claim = context.claim;
    EXPECT_EQ(claimStatus(editing), "O");
    EXPECT_EQ(claim.lngCurBatchID, batch);
    const db::Recordset rs =
        context.connection->query("SELECT * FROM Claims WHERE ClaimID = ?", {claim.lngCurClaimID});
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("ClaimNumber"), "0000000041");
    EXPECT_EQ(rs.value("BatchID").toInt(), batch);
    EXPECT_EQ(rs.text("BatchNumber"), "B1");
    EXPECT_EQ(rs.text("Status"), "E");
    EXPECT_EQ(rs.text("Username"), "anna");
    EXPECT_EQ(rs.value("InsuredID").toInt(), 0);
    EXPECT_EQ(rs.value("PatientID").toInt(), 0);
    EXPECT_EQ(rs.text("InsuredPatientRelation"), "");
    EXPECT_TRUE(rs.isNull("StatusDate"));
    EXPECT_EQ(main.switches, std::vector<qint32>{app::kViewClaimForm});
    EXPECT_FALSE(changedAtSwitch);
    EXPECT_TRUE(claim.blnClaimChanged);
}

TEST_F(BatchTest, NoClaimWithoutABatch)
{
    NewClaim values;
    values.claimNumber = "X";
    EXPECT_THROW(InsertClaim(*context.connection, values, now()), MvError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Claims").toInt(), 0);

    // Nor through the program when no open batch can be made.
    for (int i = 1; i <= 100; ++i)
        addBatch(QStringLiteral("20261219%1").arg(i, 3, 10, QLatin1Char('0')), "S");
    CreateClaim(context);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Claims").toInt(), 0);
    EXPECT_TRUE(main.switches.empty());
}

TEST_F(BatchTest, ResendByStatus)
{
    struct Case
    {
        const char* before;
        const char* after;
    } cases[] = {
        {"P", "S"}, {"D", "S"}, {"W", "S"},
        {"V", "S"}, {"M", "K"}, // a printed paper claim is printed again, never sent
        {"X", "S"},             // a rejected claim goes out again too
        {"E", "E"}, {"K", "K"}, {"S", "S"},
    };
    for (const auto& c : cases) {
        const qint32 batch = addBatch(QStringLiteral("R") + c.before, "P");
        const qint32 id = addClaim(batch, QStringLiteral("C") + c.before, c.before);
        MarkClaimForResend(context, id);
        EXPECT_EQ(claimStatus(id), c.after) << c.before;
        EXPECT_EQ(batchStatus(batch), "S") << c.before;
    }
}

TEST_F(BatchTest, ResendWithdrawsTheBatchsQueuedDocument)
{
    const qint32 batch = addBatch("Q1", "W");
    const qint32 first = addClaim(batch, "Q1A", "W");
    const qint32 second = addClaim(batch, "Q1B", "W");
    const qint32 other = addBatch("Q2", "W");
    const qint32 otherClaim = addClaim(other, "Q2A", "W");
    exec("INSERT INTO Outbox (Username, DocNo, DocID, Body, Errors) VALUES ('OTHER', 'Q1', 1, "
         "'<DATA/>', 3), ('ME', 'Q2', 1, '<DATA/>', 0)");
    exec("INSERT INTO Message (DocNo, StatusID, IncMsg) SELECT DocNo, 1, MsgID FROM Outbox");

    MarkClaimForResend(context, first);

    // Both claims of the withdrawn document are saved again; the other batch keeps its own.
    EXPECT_EQ(claimStatus(first), "S");
    EXPECT_EQ(claimStatus(second), "S");
    EXPECT_EQ(batchStatus(batch), "S");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox WHERE DocNo = 'Q1'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Message WHERE DocNo = 'Q1'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox WHERE DocNo = 'Q2'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Message WHERE DocNo = 'Q2'").toInt(), 1);
    EXPECT_EQ(claimStatus(otherClaim), "W");
}

TEST_F(BatchTest, RollUpFromClaimStatuses)
{
    struct Case
    {
        QStringList claims;
        const char* interchange;
        const char* statusDate; // "" never stamped
        const char* before;
        const char* after;
    } cases[] = {
        {{"M"}, "", "", "N", "M"},
        {{"P", "D"}, "000000001", "", "W", "P"},
        {{"S", "E"}, "", "", "S", "N"},
        {{"S", "P"}, "000000002", "", "W", "V"},
        {{"S", "P"}, "", "", "W", "N"},
        {{"M", "K"}, "", "", "N", "V"},
        {{"W"}, "000000003", "", "N", "V"},
        {{"P", "X"}, "000000004", "", "V", "X"},
        {{}, "", "", "S", "S"},                       // an empty batch keeps its status
        {{"P"}, "", "2026-01-01 08:00:00", "W", "W"}, // changed before the last roll-up
        {{"P"}, "", "2026-06-01 08:00:01", "W", "P"}, // changed since
    };
    std::vector<qint32> ids;
    int n = 0;
    for (const auto& c : cases) {
        const qint32 batch =
            addBatch(QStringLiteral("RB%1").arg(++n), c.before, c.statusDate, c.interchange);
        for (const QString& status : c.claims)
            addClaim(batch, QStringLiteral("C%1%2").arg(n).arg(status), status);
        ids.push_back(batch);
    }
    setSetting("LastBatchStatusUpd", "2026-06-01 08:00:00");

    RollUpBatchStatuses(context);

    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(batchStatus(ids[i]), cases[i].after) << "case " << i + 1;
    EXPECT_EQ(setting("LastBatchStatusUpd"), "2026-12-19 10:30:00");
    EXPECT_EQ(scalar("SELECT StatusDate FROM ClaimBatches WHERE BatchID = ?", {ids[0]}).toString(),
              "2026-12-19 10:30:00");
}

TEST_F(BatchTest, FailedRollUpChangesNothing)
{
    const qint32 batch = addBatch("RB", "N");
    addClaim(batch, "C1", "M");
    setSetting("LastBatchStatusUpd", "2000-01-01");
    // A trigger refuses the fifth update, after the first has run.
    exec("CREATE TRIGGER refuse BEFORE UPDATE OF Status ON ClaimBatches WHEN NEW.Status = 'X' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    addClaim(batch, "C2", "X");

    RollUpBatchStatuses(context);

    EXPECT_EQ(batchStatus(batch), "N");
    EXPECT_EQ(setting("LastBatchStatusUpd"), "2000-01-01");
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST(BatchNumberText, TypedNumbers)
{
    struct Case
    {
        const char* typed;
        const char* stored; // nullptr: invalid
    } cases[] = {
        {"  123  ", "123"}, {"12.5", "12"}, {"13.5", "14"},   {"-7", "7"},
        {"0", "0"},         {"", nullptr},  {"   ", nullptr}, {"12AB", nullptr},
    };
    for (const auto& c : cases) {
        const auto stored = NormalizeBatchNumber(QString::fromLatin1(c.typed));
        if (!c.stored)
            EXPECT_FALSE(stored.has_value()) << c.typed;
        else
            EXPECT_EQ(stored.value_or("?"), QString::fromLatin1(c.stored)) << c.typed;
    }
}

class NewBatchWindowTest : public StoreTest
{
};

TEST_F(NewBatchWindowTest, TypedNumberMakesTheBatchAndItsFirstClaim)
{
    frmNewBatch dlg(context);
    dlg.txtBatchNumber->setText("  12.5 ");
    dlg.btnSave->click();
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(scalar("SELECT BatchNumber FROM ClaimBatches WHERE Status = 'N'").toString(), "12");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Claims WHERE BatchID = ?", {context.claim.lngCurBatchID})
                  .toInt(),
              1);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(NewBatchWindowTest, RefusedNumbersKeepTheDialogOpen)
{
    addBatch("77", "S");
    struct Case
    {
        const char* typed;
        const char* message;
    } cases[] = {
        {"seven", "Invalid Bacth Number."},
        {"77", "Invalid Bacth Number: Batch number already exists."},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        frmNewBatch dlg(context);
        dlg.txtBatchNumber->setText(c.typed);
        dlg.btnSave->click();
        ASSERT_EQ(boxes->boxes.size(), 1u) << c.typed;
        EXPECT_EQ(boxes->boxes[0].text, c.message);
        EXPECT_EQ(boxes->boxes[0].title, "Create a new batch number");
        EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
        EXPECT_EQ(dlg.txtBatchNumber->selectedText(), dlg.txtBatchNumber->text());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimBatches").toInt(), 1);
}

// The batch is made while the dialog is open: when the database refuses it, the dialog
// stays with its number and the error box says why.
TEST_F(NewBatchWindowTest, AFailedBatchKeepsTheDialogOpen)
{
    exec("CREATE TRIGGER refuse BEFORE INSERT ON ClaimBatches BEGIN "
         "SELECT RAISE(ABORT, 'the disk is full'); END");
    QStringList errors;
    const ErrorBoxHandler before = errorBoxHandler();
    setErrorBoxHandler([&](QWidget*, const MvError& e) { errors << e.description(); });
    frmNewBatch dlg(context);
    dlg.show();
    dlg.txtBatchNumber->setText("4711");
    dlg.btnSave->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.txtBatchNumber->text(), "4711");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("the disk is full")) << errors[0].toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ClaimBatches").toInt(), 0);

    exec("DROP TRIGGER refuse");
    errors.clear();
    dlg.btnSave->click();
    setErrorBoxHandler(before);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The caption sends the user to the options dialog, which offers the setting.
    EXPECT_TRUE(dlg.chkAutoGenBatchNo->text().contains("Tools -> Options Menu"));
}

TEST_F(NewBatchWindowTest, EmptyBoxGeneratesAndTheTickIsStoredAtOnce)
{
    frmNewBatch dlg(context);
    dlg.chkAutoGenBatchNo->setChecked(true);
    EXPECT_EQ(setting("AutoGenBatchNo"), "1");
    dlg.btnSave->click();
    EXPECT_EQ(scalar("SELECT BatchNumber FROM ClaimBatches").toString(), "20261219001");
}

class ClaimSlotsTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp(); // installs the store as the composition root does
    }
    void TearDown() override
    {
        claimstore::setModalRunner(nullptr);
        StoreTest::TearDown();
    }
    int batches() { return scalar("SELECT COUNT(*) FROM ClaimBatches").toInt(); }
};

TEST_F(ClaimSlotsTest, NewBatchAsksAboutUnsavedChangesFirst)
{
    struct Case
    {
        int answer;
        bool saves;
        int newBatches;
        int saveCalls;
    } cases[] = {
        {msgbox::vbCancel, true, 0, 0},
        {msgbox::vbYes, false, 0, 1}, // the save failed: the claim stays
        {msgbox::vbYes, true, 1, 1},
        {msgbox::vbNo, true, 1, 0},
    };
    int number = 0;
    for (const auto& c : cases) {
        const int before = batches();
        boxes->boxes.clear();
        boxes->answers = {c.answer};
        main.saves = 0;
        main.onSaveClaim = [&] { return c.saves; };
        // A claim opened from the tracking view and edited (a new one left as it came
        // would go without a question).
        context.claim.blnClaimChanged = true;
        context.claim.lngNewClaimID = 0;
        context.batches.createBatch(QStringLiteral("NB%1").arg(++number), true);
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(boxes->boxes[0].text, "Do you want to save the current claim?\r\n"
                                        "If you choose NO, all changes will be lost.");
        EXPECT_EQ(boxes->boxes[0].style, msgbox::vbYesNoCancel | msgbox::vbQuestion);
        EXPECT_EQ(batches() - before, c.newBatches) << c.answer;
        EXPECT_EQ(main.saves, c.saveCalls) << c.answer;
    }

    // Without unsaved changes nothing is asked.
    boxes->boxes.clear();
    context.claim.blnClaimChanged = false;
    context.batches.createBatch("QUIET", true);
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Claims WHERE BatchNumber = 'QUIET'").toInt(), 1);
}

TEST_F(ClaimSlotsTest, NewBatchWindowIsShownForEachUseAndCancelMakesNothing)
{
    int shown = 0;
    claimstore::setModalRunner([&](QDialog& dlg) {
        ++shown;
        auto& w = static_cast<frmNewBatch&>(dlg);
        EXPECT_TRUE(w.chkAutoGenBatchNo->isChecked() == false);
        w.btnCancel->click();
        return 0;
    });
    context.batches.loadNewBatchWindow(false);
    context.batches.showNewBatchWindow();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(batches(), 0);
    EXPECT_EQ(claimstore::newBatchWindow(), nullptr);

    // Cancel at the unsaved-claim question: the window is not shown.
    context.claim.blnClaimChanged = true;
    boxes->answers = {msgbox::vbCancel};
    context.batches.showNewBatchWindow();
    EXPECT_EQ(shown, 1);
}

TEST_F(ClaimSlotsTest, SlotsSpeakTheMainWindowsLanguage)
{
    context.claim.blnClaimChanged = true;
    boxes->answers = {msgbox::vbCancel};
    EXPECT_FALSE(context.claimForm.confirmDiscardClaim()); // false: stay open
    context.claim.blnClaimChanged = false;
    EXPECT_TRUE(context.claimForm.confirmDiscardClaim());

    QLineEdit box;
    box.setText("13/45/2026");
    EXPECT_FALSE(context.claimForm.validateTextField(&box, "Date", 3, 10, false, -1));
    EXPECT_EQ(boxes->boxes.back().text, "Field: Date, invalid date.");
}
