/*
 * Tests the three tracking windows on their own, without a TrackingView: the error browser, the
 * status description and the view options. Each test creates the window, sets its input fields,
 * calls Form_Load by hand and then reads the child widgets by object name. Input must be set
 * before Form_Load, which fills the window from it. The options tests also check what OK leaves in
 * the settings and in the ViewClaims1 database view.
 */
#include "app/claims/tracking/frmStatusDesc.h"
#include "app/claims/tracking/frmView.h"
#include "app/claims/tracking/frmViewError.h"
#include "app/claims/tracking/tests/TrackingFixture.h"
#include "app/shell/mFormsDentSettings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

// Finds a child by type and object name. A wrong name fails the test with that name in the
// message, but the null pointer is still returned.
template <class T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

class ViewErrorTest : public TrackingTest
{
protected:
    // Creates a rejected claim with n errors, tied to it by interchange alone because no reference
    // is given. The batch, claim and interchange are all derived from n, so different counts do
    // not collide.
    qint32 claimWithErrors(int n)
    {
        // Pads n to four digits: 3 gives "00000" + "0003", the nine-character "000000003".
        const QString icn = QStringLiteral("00000%1").arg(n, 4, 10, QChar('0'));
        const qint32 batch = addBatch(QStringLiteral("B%1").arg(n), "X", {}, icn);
        const qint32 claim = addClaim(batch, QStringLiteral("C%1").arg(n), "X", icn);
        for (int i = 1; i <= n; ++i)
            addError(icn, 1, QVariant(), QStringLiteral("error %1").arg(i));
        return claim;
    }
    // Hides the fixture's SQL count() within this class; here the name means the position label,
    // such as "1 / 3".
    QString count(frmViewError& w) { return child<QLabel>(w, "lblMsgCount")->text(); }
    bool prev(frmViewError& w) { return child<QPushButton>(w, "btnPrev")->isEnabled(); }
    bool next(frmViewError& w) { return child<QPushButton>(w, "btnNext")->isEnabled(); }
};

TEST_F(ViewErrorTest, WalksThroughThreeErrors)
{
    frmViewError w(context);
    w.ErrorClaimID = claimWithErrors(3);
    w.Form_Load();
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(count(w), "1 / 3");
    EXPECT_FALSE(prev(w));
    EXPECT_TRUE(next(w));
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtMessage")->toPlainText(), "error 1");
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtDataElement")->toPlainText(), "DE");
    EXPECT_FALSE(child<QPlainTextEdit>(w, "txtErrorDate")->toPlainText().isEmpty());
    child<QPushButton>(w, "btnNext")->click();
    child<QPushButton>(w, "btnNext")->click();
    EXPECT_EQ(count(w), "3 / 3");
    EXPECT_TRUE(prev(w));
    EXPECT_FALSE(next(w));
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtMessage")->toPlainText(), "error 3");
    child<QPushButton>(w, "btnPrev")->click();
    EXPECT_EQ(count(w), "2 / 3");
    EXPECT_TRUE(prev(w) && next(w));
}

// A long clearinghouse message is shown whole, apostrophes and all: the box grows to it.
TEST_F(ViewErrorTest, ALongMessageIsShownWhole)
{
    // Breaks the 200 letters into twenty runs of nine, each followed by a space, so the box has
    // places to wrap.
    const QString message = QStringLiteral("Subscriber's member number is missing or invalid. ") +
                            QString(200, QChar('x')).replace(QRegularExpression("(x{9})x"), "\\1 ");
    const qint32 batch = addBatch("BL", "X", {}, "000000555");
    const qint32 claim = addClaim(batch, "CL", "X", "000000555");
    addError("000000555", 1, QVariant(), message);
    frmViewError w(context);
    w.ErrorClaimID = claim;
    w.Form_Load();
    w.show();
    // The box gets its final size once the pending show and layout events have run, so these come
    // before the scroll range is read.
    QApplication::processEvents();
    auto* box = child<QPlainTextEdit>(w, "txtMessage");

    EXPECT_EQ(box->toPlainText(), message);
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << "the whole text is in sight";
    // Compared with a neighbouring field, because the absolute height depends on the font.
    EXPECT_GT(box->height(), child<QPlainTextEdit>(w, "txtName")->height());
}

TEST_F(ViewErrorTest, OneErrorDisablesBothButtons)
{
    frmViewError w(context);
    w.ErrorClaimID = claimWithErrors(1);
    w.Form_Load();
    EXPECT_EQ(count(w), "1 / 1");
    EXPECT_FALSE(prev(w));
    EXPECT_FALSE(next(w));
}

TEST_F(ViewErrorTest, NoErrorsWarnsAndShowsAnEmptyWindow)
{
    const qint32 batch = addBatch("B", "X", {}, "000000001");
    const qint32 claim = addClaim(batch, "CL", "X", "000000001");
    // Three near misses, none of which may be shown for this claim: code 0, a reference naming
    // another claim, and the right reference under a different interchange.
    addError("000000001", 0, "CL");
    addError("000000001", 1, "UNKNOWN");
    addError("000000002", 1, "CL");
    frmViewError w(context);
    w.ErrorClaimID = claim;
    w.Form_Load();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Error not found in database.");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
    EXPECT_EQ(count(w), " 0 / 0");
    EXPECT_FALSE(prev(w) || next(w));
    EXPECT_TRUE(child<QPlainTextEdit>(w, "txtMessage")->toPlainText().isEmpty());
}

TEST_F(TrackingTest, StatusDescriptionWindow)
{
    frmStatusDesc w;
    w.Status = "W";
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), "Marvoss Claim Dental claim status description");
    EXPECT_EQ(child<QLabel>(w, "lblGotoWebsite")->text(), "Go to the MarvossTrack");
    EXPECT_EQ(child<QLabel>(w, "lblStatusName")->text(), "Waiting Ack");
    EXPECT_TRUE(child<QLabel>(w, "lblStatusDesc")->text().endsWith("visit the MarvossTrack."));
    emit child<ClickableLabel>(w, "lblGotoWebsite")->clicked();
    EXPECT_EQ(main.websiteVisits, 1);

    mFormsDentSettings::WriteSetting("WebsiteName", "OtherSite");
    frmStatusDesc unknown;
    // A status the window does not know leaves the label texts at their placeholders, while the
    // site name is still taken from the setting just written.
    unknown.Status = "Z";
    unknown.Form_Load();
    EXPECT_EQ(child<QLabel>(unknown, "lblStatusName")->text(), "Status Name");
    EXPECT_EQ(child<QLabel>(unknown, "lblStatusDesc")->text(), "Status description");
    EXPECT_EQ(child<QLabel>(unknown, "lblGotoWebsite")->text(), "Go to the OtherSite");
}

class ViewOptionsTest : public TrackingTest
{
protected:
    QString stored() { return mFormsDentSettings::ReadSetting("TrackingRecCount"); }
    // Counts batches rather than rows, since a batch with several claims could appear more than
    // once.
    qint64 processedShown() { return count("SELECT COUNT(DISTINCT BatchID) FROM ViewClaims1"); }
    void SetUp() override
    {
        TrackingTest::SetUp();
        // Seven processed batches with one claim each: fewer than the default of 10, more than the
        // limits typed in the tests.
        for (int i = 0; i < 7; ++i)
            addClaim(addBatch(QStringLiteral("P%1").arg(i), "P"), QStringLiteral("C%1").arg(i),
                     "P");
    }
};

TEST_F(ViewOptionsTest, LoadsTheSettingWithItsDefault)
{
    frmView w(context);
    w.Form_Load();
    EXPECT_EQ(stored(), "10"); // missing: default stored back
    EXPECT_TRUE(child<QRadioButton>(w, "optProcessed(1)")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(w, "txtCount")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(w, "txtCount")->text(), "10");

    // An empty setting differs from an absent one: it means all batches and is not replaced by the
    // default.
    mFormsDentSettings::WriteSetting("TrackingRecCount", "");
    frmView all(context);
    all.Form_Load();
    EXPECT_TRUE(child<QRadioButton>(all, "optProcessed(0)")->isChecked());
    EXPECT_FALSE(child<QLineEdit>(all, "txtCount")->isEnabled());
    // Switching to the limited option offers 10 again, as there is no stored number to show.
    child<QRadioButton>(all, "optProcessed(1)")->setChecked(true);
    EXPECT_EQ(child<QLineEdit>(all, "txtCount")->text(), "10");
}

TEST_F(ViewOptionsTest, OkStoresTheRoundedCount)
{
    const struct Case
    {
        const char* typed;
        const char* stored;
        // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A minus sign is
        // dropped, and 0.4 rounds to 0, which sets no limit: all 7 batches show.
        qint64 shown;
    } cases[] = {{"3", "3", 3},   {"-5", "5", 5},  {"0.4", "0", 7},
                 {"2.5", "2", 2}, {"3.5", "4", 4}, {" 6 ", "6", 6}};
    for (const Case& c : cases) {
        frmView w(context);
        w.Form_Load();
        // Chosen explicitly, because each window starts from what the previous case stored.
        child<QRadioButton>(w, "optProcessed(1)")->setChecked(true);
        child<QLineEdit>(w, "txtCount")->setText(c.typed);
        w.btnOk_Click();
        EXPECT_EQ(w.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(stored(), c.stored) << c.typed;
        EXPECT_EQ(processedShown(), c.shown) << c.typed;
    }
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ViewOptionsTest, AllBatchesStoresEmpty)
{
    frmView w(context);
    w.Form_Load();
    child<QRadioButton>(w, "optProcessed(0)")->setChecked(true);
    w.btnOk_Click();
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(child<QLineEdit>(w, "txtCount")->text(), "");
    EXPECT_EQ(processedShown(), 7);
}

TEST_F(ViewOptionsTest, BadCountsKeepTheWindowOpenAndStoreNothing)
{
    mFormsDentSettings::WriteSetting("TrackingRecCount", "2");
    // The first two are not numbers and get the plain warning. The last is numeric but beyond the
    // 32-bit maximum of 2147483647, and is reported as an overflow instead.
    for (const char* typed : {"abc", "", "9999999999"}) {
        boxes->boxes.clear();
        frmView w(context);
        w.Form_Load();
        child<QLineEdit>(w, "txtCount")->setText(typed);
        w.btnOk_Click();
        EXPECT_NE(w.result(), QDialog::Accepted) << typed;
        // The earlier value is still there, so nothing was written before the input was checked.
        EXPECT_EQ(stored(), "2") << typed;
        ASSERT_EQ(boxes->boxes.size(), 1u) << typed;
        if (QString(typed) == "9999999999") {
            EXPECT_TRUE(boxes->boxes[0].text.contains("Source: View Options"));
            EXPECT_TRUE(boxes->boxes[0].text.contains("Overflow"));
        } else {
            EXPECT_EQ(boxes->boxes[0].text, "Please type a valid number in this field.");
            EXPECT_EQ(boxes->boxes[0].title, "View Options");
        }
    }
}
