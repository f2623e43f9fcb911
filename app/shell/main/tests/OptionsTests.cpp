/*
 * Checks the options dialog from loading to storing: what each page shows for given settings, what
 * OK writes back and passes to the running main window, and which input is refused. Each test sets
 * stored values, builds a dialog, changes its controls directly and then compares the stored
 * settings. Two rules run through the tests: a refused OK must store nothing at all, and a margin
 * change must keep the printed area's size. SetUp gives every test the same known starting
 * settings, so expected values here depend on that list.
 */
#include "app/shell/main/tests/MainWindowFixture.h"

#include "app/shell/main/frmMain.h"
#include "app/shell/main/frmOptTabIntchgNumbers.h"
#include "app/shell/main/frmOptTabPrint.h"
#include "app/shell/main/frmOptTabSendRecSync.h"
#include "app/shell/main/frmOptions.h"
#include "platform/com/MvError.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

class OptionsTest : public MainWindowTest
{
protected:
    // Extends the base set-up with a main window and known option values. The window is built but
    // not prepared, since these tests only look at its public variables.
    void SetUp() override
    {
        // Must come first: the window needs the filled context, and the settings below must land
        // in the temporary folder.
        MainWindowTest::SetUp();
        // The options reach the running window through its public variables.
        main = std::make_unique<frmMain>(context);
        set("PrintFormType", "0");
        set("AskPrintAfterSave", "False");
        set("ADAMargins", "0,0,0,0");
        set("SyncAtStartUp", "2");
        set("SyncAfterSendRecv", "0");
        set("SyncAtExiting", "3");
        set("SendRecvAtStartUp", "0");
        set("SendRecvAtExiting", "1");
        set("InterchageControlNoIndex", "57");
        set("ClaimNoIndex", "120");
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so a test that switched to German would
        // otherwise change number formats in the tests after it.
        QLocale::setDefault(QLocale::c());
        // The window uses the context, so it goes before the base class clears that context and
        // the database.
        main.reset();
        MainWindowTest::TearDown();
    }
    // The numbers must be passed in stored form, padded with zeros, because the duplicate check
    // compares the padded text.
    void addClaim(const QString& claimNo, const QString& icn)
    {
        exec("INSERT INTO Claims (ClaimNumber, InterchangeControlNumber, BatchID, Status) VALUES "
             "(?, ?, 1, 'S')",
             {claimNo, icn});
    }
    std::unique_ptr<frmMain> main;
};

TEST_F(OptionsTest, PrintAfterSaveIsOfferedOnlyWithAPrintRoutine)
{
    set("AskPrintAfterSave", "True");
    // The routine does nothing; what counts is that the slot is filled.
    context.batches.printClaim = [](qint32) {};
    {
        // The inner block destroys this dialog before the slot is emptied, so the second dialog is
        // built afresh without a print routine.
        frmOptions o(context);
        o.show();
        // Visibility is asked relative to the page, because a page behind another tab is not
        // visible on screen even when its box is meant to be offered.
        EXPECT_TRUE(o.pagePrint->chkPrintAfterSave->isVisibleTo(o.pagePrint));
    }
    context.batches.printClaim = nullptr;
    frmOptions o(context);
    o.show();
    EXPECT_FALSE(o.pagePrint->chkPrintAfterSave->isVisibleTo(o.pagePrint));
    o.btnOk->click();
    EXPECT_EQ(get("AskPrintAfterSave"), "True"); // kept for when printing is installed
}

TEST_F(OptionsTest, LoadsEveryOption)
{
    frmOptions o(context);
    ASSERT_EQ(o.tabDetailOtherInfo->count(), 3);
    EXPECT_EQ(o.tabDetailOtherInfo->tabText(0), "Send/Recv/Sync");
    EXPECT_EQ(o.tabDetailOtherInfo->tabText(1), "Print ADA");
    EXPECT_EQ(o.tabDetailOtherInfo->tabText(2), "Int. Ctrl. Nums.");
    EXPECT_TRUE(o.pagePrint->optPrintType[0]->isChecked());
    EXPECT_FALSE(o.pagePrint->chkPrintAfterSave->isChecked());
    EXPECT_EQ(o.pagePrint->txtTopMargin->text(), "0.49"); // "0,0,0,0" gives the defaults
    EXPECT_EQ(o.pagePrint->txtLeftMargin->text(), "0.24");
    // Numbers are shown padded: nine digits for the interchange number, ten for the claim number,
    // so 57 becomes 000000057.
    EXPECT_EQ(o.pageNumbers->txtInterchangeNumber->text(), "000000057");
    EXPECT_EQ(o.pageNumbers->txtClaimNumber->text(), "0000000120");
    EXPECT_TRUE(o.pageNumbers->txtBatchNumber->isReadOnly());
    // Eleven characters are the eight-digit day followed by a three-digit counter.
    EXPECT_EQ(o.pageNumbers->txtBatchNumber->text().size(), 11);
    // The expectations follow the three sync settings from SetUp, 2, 0 and 3. Zero means never, so
    // its box is unticked and its list disabled, though the list still holds the value 0.
    const bool ticked[3] = {true, false, true};
    const char* values[3] = {"2", "0", "3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o.pageSync->chkSync[i]->isChecked(), ticked[i]) << i;
        EXPECT_EQ(o.pageSync->cmbSyncWhen[i]->isEnabled(), ticked[i]) << i;
        EXPECT_EQ(o.pageSync->cmbSyncWhen[i]->ValueText(), values[i]) << i;
        EXPECT_EQ(o.pageSync->cmbSyncWhen[i]->count(), 5);
    }
    EXPECT_FALSE(o.pageSync->chkSendRecv[0]->isChecked());
    EXPECT_TRUE(o.pageSync->chkSendRecv[1]->isChecked());
    EXPECT_TRUE(boxes->boxes.empty());
}

// Changes something on every page so that one OK has to carry all of it, to the stored settings as
// well as to the window's variables.
TEST_F(OptionsTest, OkStoresEveryOptionAndUpdatesTheMainWindow)
{
    frmOptions o(context);
    o.pagePrint->optPrintType[1]->setChecked(true);
    o.pagePrint->chkPrintAfterSave->setChecked(true);
    o.pagePrint->vsTopMargin->setValue(-10); // ten clicks up: +0.10 inch
    EXPECT_EQ(o.pagePrint->txtTopMargin->text(), "0.59");
    o.pagePrint->vsLeftMargin->setValue(1); // one click down
    // One step is 0.01 inch, and a positive value moves down: 0.24 - 0.01 = 0.23. The right margin
    // gains the same, 0.20 to 0.21, while the bottom goes from 0.02 to -0.08; a negative margin is
    // accepted.
    EXPECT_EQ(o.pagePrint->txtLeftMargin->text(), "0.23");
    o.pageSync->chkSync[1]->setChecked(true);
    o.pageSync->cmbSyncWhen[1]->setValue(4);
    o.pageSync->chkSync[2]->setChecked(false); // unticked stores Never
    EXPECT_EQ(o.pageSync->cmbSyncWhen[2]->ValueText(), "0");
    o.pageSync->chkSendRecv[0]->setChecked(true);
    o.pageSync->chkSendRecv[1]->setChecked(false);
    // The sign is dropped for an interchange number, so this is stored as 000000123.
    o.pageNumbers->txtInterchangeNumber->setText("-123");
    o.pageNumbers->txtClaimNumber->setText("42");

    // Calling the handler directly gives its result: true only when everything was accepted and
    // stored.
    ASSERT_TRUE(o.btnOk_Click());
    EXPECT_EQ(get("PrintFormType"), "1");
    EXPECT_EQ(get("AskPrintAfterSave"), "True");
    // The area keeps its size: what the top gains the bottom loses.
    EXPECT_EQ(get("ADAMargins"), "0.59,-0.08,0.23,0.21");
    EXPECT_EQ(get("SyncAtStartUp"), "2");
    EXPECT_EQ(get("SyncAfterSendRecv"), "4");
    EXPECT_EQ(get("SyncAtExiting"), "0");
    EXPECT_EQ(get("SendRecvAtStartUp"), "1");
    EXPECT_EQ(get("SendRecvAtExiting"), "0");
    EXPECT_EQ(get("InterchageControlNoIndex"), "000000123");
    EXPECT_EQ(get("ClaimNoIndex"), "0000000042");
    // The running window has to follow at once, without reading the settings again.
    EXPECT_EQ(main->lngPrintFormType, 1);
    EXPECT_TRUE(main->blnAskPrintAfterSave);
    EXPECT_EQ(main->lngSyncAfterSendRecv, 4);
    EXPECT_EQ(main->lngSyncAtExiting, 0);
    EXPECT_EQ(main->lngSendRecvAtStartUp, 1);
    EXPECT_EQ(main->lngSendRecvAtExiting, 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Settings saved successfully.");
    EXPECT_EQ(boxes->boxes[0].title, "Application Options");
    EXPECT_EQ(o.result(), QDialog::Accepted);
}

TEST_F(OptionsTest, UnchangedDefaultsStoreTheDefaultMargins)
{
    frmOptions o(context);
    ASSERT_TRUE(o.btnOk_Click());
    // The order is top, bottom, left, right. SetUp stored four zeros, which stand for the
    // defaults, and OK writes those defaults out in full.
    EXPECT_EQ(get("ADAMargins"), "0.49,0.02,0.24,0.2");
}

TEST_F(OptionsTest, MarginsDoNotDependOnTheRegionalFormat)
{
    // German writes a decimal comma, yet the box shows a point and the stored text keeps it; with
    // a comma the four stored values could no longer be told apart.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    set("ADAMargins", "0.5,0.1,0.3,0.2");
    frmOptions o(context);
    EXPECT_EQ(o.pagePrint->txtTopMargin->text(), "0.50");
    // One step up adds 0.01 to the top and takes it from the bottom: 0.50 becomes 0.51 and 0.10
    // becomes 0.09.
    o.pagePrint->vsTopMargin->setValue(-1);
    ASSERT_TRUE(o.btnOk_Click());
    EXPECT_EQ(get("ADAMargins"), "0.51,0.09,0.3,0.2");
}

TEST_F(OptionsTest, NumberNormalisation)
{
    // The two numbers follow different rules. An interchange number is read as a number, rounded,
    // stripped of its sign and cut to its last nine digits; a claim number must consist of digits
    // once outer blanks are gone. An empty result means refused.
    struct Case
    {
        const char* typed;
        const char* interchange; // "" refused
        const char* claim;
    } cases[] = {
        {"-123", "000000123", ""}, // a claim number is digits only
        {"12.5", "000000012", ""}, // half to even
        {"13.5", "000000014", ""},
        {" 7 ", "000000007", "0000000007"},
        {"AB'12", "", ""},
        {"'", "", ""},
        {"1234567890", "234567890", "1234567890"},
        {"00042", "000000042", "0000000042"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frmOptions::normalisedInterchangeNumber(c.typed), c.interchange) << c.typed;
        EXPECT_EQ(frmOptions::normalisedClaimNumber(c.typed), c.claim) << c.typed;
    }
    // Too large a number raises an error instead of returning the empty text, so callers must
    // handle both outcomes.
    EXPECT_THROW(frmOptions::normalisedInterchangeNumber("99999999999"), MvError);
}

TEST_F(OptionsTest, RefusedNumberLeavesEveryOptionUnchanged)
{
    // Typed "500" and "900" collide with this row only after padding, which shows that the check
    // runs on the normalised number.
    addClaim("0000000500", "000000900");
    // Each row pairs the two typed numbers with the message, the icon and the object name of the
    // box that must get the focus.
    struct Case
    {
        const char* interchange;
        const char* claim;
        const char* message;
        int icon;
        const char* focused;
    } cases[] = {
        {"abc", "42", "Please provide the Next Interchange Number. (Numeric values Only).",
         msgbox::vbExclamation, "txtInterchangeNumber"},
        {"900", "42", "Interchange Number: '000000900' already exists in database.",
         msgbox::vbCritical, "txtInterchangeNumber"},
        {"901", "  ", "Please provide the Next Claim Number. (Numeric values Only).",
         msgbox::vbExclamation, "txtClaimNumber"},
        {"901", "AB12", "Please provide the Next Claim Number. (Numeric values Only).",
         msgbox::vbExclamation, "txtClaimNumber"},
        {"901", "500", "Claim Number: '0000000500' already exists in database.", msgbox::vbCritical,
         "txtClaimNumber"},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        frmOptions o(context);
        o.show();
        // Valid changes on the other pages come first; if OK stored page by page before checking
        // the numbers, the comparisons below would catch them.
        o.pagePrint->optPrintType[1]->setChecked(true);
        o.pagePrint->vsTopMargin->setValue(-5);
        o.pageSync->chkSync[0]->setChecked(false);
        o.pageNumbers->txtInterchangeNumber->setText(c.interchange);
        o.pageNumbers->txtClaimNumber->setText(c.claim);
        EXPECT_FALSE(o.btnOk_Click()) << c.message;
        ASSERT_EQ(boxes->boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes->boxes[0].text, c.message);
        EXPECT_EQ(boxes->boxes[0].style, c.icon) << c.message;
        // focusWidget gives the child that last received the focus inside the dialog, so this
        // works even when the dialog is not the active window.
        EXPECT_EQ(o.focusWidget() ? o.focusWidget()->objectName() : QString(), c.focused)
            << c.message;
        // These are still the values from SetUp, unpadded numbers included, so not even a
        // normalised form was written.
        EXPECT_EQ(get("PrintFormType"), "0") << c.message;
        EXPECT_EQ(get("ADAMargins"), "0,0,0,0") << c.message;
        EXPECT_EQ(get("SyncAtStartUp"), "2") << c.message;
        EXPECT_EQ(get("InterchageControlNoIndex"), "57") << c.message;
        EXPECT_EQ(get("ClaimNoIndex"), "120") << c.message;
        EXPECT_EQ(main->lngPrintFormType, 0);
        EXPECT_NE(o.result(), QDialog::Accepted);
    }
}

TEST_F(OptionsTest, MarginsTakeTypedValuesAndTheBatchNumberIsTheNextFreeOne)
{
    // The counter's number is taken by a batch typed by hand, and so is the one after it.
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    set("BatchNoIndex", "4@" + day);
    // With 004 and 005 taken, the search has to go past more than one used number and arrive at
    // 006.
    exec("INSERT INTO ClaimBatches (BatchNumber, Status) VALUES (?, 'S'), (?, 'S')",
         {day + "004", day + "005"});
    set("ADAMargins", "0.5,0.1,0.3,0.2");
    {
        frmOptions o(context);
        o.show();
        EXPECT_EQ(o.pageNumbers->txtBatchNumber->text(), day + "006");
        EXPECT_FALSE(o.pagePrint->txtTopMargin->isReadOnly());
        // The text is typed key by key, so the field must truly accept input; setText would work
        // on a read-only box too.
        o.pagePrint->txtTopMargin->clear();
        QTest::keyClicks(o.pagePrint->txtTopMargin, "0.6");
        QTest::keyClicks(o.pagePrint->txtLeftMargin, "x"); // 0.30x
        boxes->boxes.clear();
        EXPECT_FALSE(o.btnOk_Click());
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(boxes->boxes[0].text, "Please type the margin in inches, for example 0.49.");
        EXPECT_EQ(o.focusWidget(), o.pagePrint->txtLeftMargin);
        EXPECT_EQ(get("ADAMargins"), "0.5,0.1,0.3,0.2");
        // Correcting the one bad margin is enough: the same dialog can be confirmed again, and the
        // 0.6 typed before is still there.
        o.pagePrint->txtLeftMargin->setText("0.25");
        EXPECT_TRUE(o.btnOk_Click());
    }
    // Top and bottom together stay 0.6, so a top of 0.6 leaves 0 for the bottom; left and right
    // stay 0.5, so 0.25 leaves 0.25.
    EXPECT_EQ(get("ADAMargins"), "0.6,0,0.25,0.25");
    EXPECT_EQ(get("BatchNoIndex"), "4@" + day); // shown, not stored

    // Under a comma locale the regional form is read.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    frmOptions o(context);
    o.pagePrint->txtTopMargin->setText("0,7");
    EXPECT_TRUE(o.btnOk_Click());
    // Top and bottom started at 0.6 and 0, so a top of 0.7 gives a bottom of -0.1. The comma is
    // read on input, but the stored form keeps the point.
    EXPECT_EQ(get("ADAMargins"), "0.7,-0.1,0.25,0.25");
}

TEST_F(OptionsTest, NumberBeyondRangeShowsTheErrorBoxAndStoresNothing)
{
    frmOptions o(context);
    o.pagePrint->optPrintType[1]->setChecked(true);
    // The box takes nine characters; a number beyond the range still fits in them.
    o.pageNumbers->txtInterchangeNumber->setText("9e15");
    // The overflow error does not leave the handler: it is shown in a box and the handler returns
    // false, with the print type chosen above left unstored.
    EXPECT_FALSE(o.btnOk_Click());
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Overflow"));
    EXPECT_TRUE(boxes->boxes[0].text.contains("Application Options"));
    EXPECT_EQ(get("PrintFormType"), "0");
}

TEST_F(OptionsTest, CancelStoresNothing)
{
    frmOptions o(context);
    o.pagePrint->optPrintType[1]->setChecked(true);
    o.pageNumbers->txtClaimNumber->setText("777");
    o.btnCancel->click();
    EXPECT_EQ(o.result(), QDialog::Rejected);
    EXPECT_EQ(get("PrintFormType"), "0");
    EXPECT_EQ(get("ClaimNoIndex"), "120");
}

TEST_F(OptionsTest, ResetShowsTheDefaultMarginsOnly)
{
    set("ADAMargins", "1,0.5,0.8,0.4");
    frmOptions o(context);
    o.pagePrint->btnReset->click();
    EXPECT_EQ(o.pagePrint->txtTopMargin->text(), "0.49");
    EXPECT_EQ(o.pagePrint->txtLeftMargin->text(), "0.24");
    // The loaded margin stays at 1.0 inch: the button changes the text in the boxes and not the
    // value behind it.
    EXPECT_DOUBLE_EQ(o.pagePrint->dblTopMargin, 1.0);
}

// The new-batch screen's "never show again" sends the user here to take it back.
TEST_F(OptionsTest, AutomaticBatchNumbersCanBeTakenBack)
{
    set("AutoGenBatchNo", "1");
    {
        // The block ends this dialog, so the one built after it shows what was really stored and
        // not what is left in its controls.
        frmOptions o(context);
        EXPECT_TRUE(o.pageNumbers->chkAutoGenBatchNo->isChecked());
        o.pageNumbers->chkAutoGenBatchNo->setChecked(false);
        ASSERT_TRUE(o.btnOk_Click());
    }
    EXPECT_EQ(get("AutoGenBatchNo"), "0");
    frmOptions o(context);
    EXPECT_FALSE(o.pageNumbers->chkAutoGenBatchNo->isChecked());
    // Ticking and then cancelling must leave the stored 0 alone.
    o.pageNumbers->chkAutoGenBatchNo->setChecked(true);
    o.btnCancel->click();
    EXPECT_EQ(get("AutoGenBatchNo"), "0");
}
