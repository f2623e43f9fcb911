#include "app/shell/main/tests/MainWindowFixture.h"

#include "app/shell/main/frmCalendar.h"
#include "app/shell/main/frmMain.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace {

// Runs `onShow` with the calendar once it is on screen; closes it if the test did not.
void whenCalendarShows(std::function<void(frmCalendar*)> onShow, bool& shown)
{
    shown = false;
    auto* timer = new QTimer;
    timer->setInterval(10);
    int tries = 0;
    QObject::connect(timer, &QTimer::timeout, [=, &shown]() mutable {
        auto* cal = qobject_cast<frmCalendar*>(QApplication::activeModalWidget());
        if (cal) {
            shown = true;
            timer->stop();
            timer->deleteLater();
            onShow(cal);
            if (cal->isVisible())
                cal->reject();
        } else if (++tries > 200) { // two seconds at most
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

TEST(CalendarDates, DateFromText)
{
    struct Case
    {
        const char* text;
        QDate date;
    } cases[] = {
        {"02/29/2008", QDate(2008, 2, 29)},
        {"1/5/2004", QDate(2004, 1, 5)},
        {"13/45/2008", QDate()},
        {"02/30/2005", QDate()},
        {"2008-02-29", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmCalendar::dateFromText(c.text), c.date) << c.text;
}

TEST_F(MainWindowTest, DateBoxCheck)
{
    struct Case
    {
        const char* text;
        const char* message; // nullptr: passes
    } cases[] = {
        {"02/29/2008", nullptr},
        {"13/45/2008", "Field: Date, invalid date."},
        {"02/30/2005", "Field: Date, invalid date."},
        {"1/05/2004", nullptr}, // one-digit month and day are read as meant
        {"3/5/2004", nullptr},
        {"01/05/04", "Field: Date, invalid date year. Please use four (4) digits."},
        {"01/05/2004x", "Field: Date, maximun length exceed: 10"},
    };
    for (const auto& c : cases) {
        boxes->boxes.clear();
        QLineEdit box;
        box.setText(c.text);
        EXPECT_EQ(frmCalendar::checkDateBox(&box), c.message == nullptr) << c.text;
        if (c.message) {
            ASSERT_EQ(boxes->boxes.size(), 1u) << c.text;
            EXPECT_EQ(boxes->boxes[0].text, c.message);
            EXPECT_EQ(boxes->boxes[0].style, msgbox::vbExclamation);
        } else {
            EXPECT_TRUE(boxes->boxes.empty());
        }
    }
}

TEST_F(MainWindowTest, PickDateWritesTheChosenDay)
{
    frmMain w(context);
    QLineEdit box(&w);
    box.setText("02/29/2008");
    bool shown = false;
    QDate opened;
    whenCalendarShows(
        [&](frmCalendar* cal) {
            opened = cal->calMain->selectedDate();
            EXPECT_EQ(cal->windowTitle(), "Pick date...");
            emit cal->calMain->clicked(QDate(2008, 2, 3));
        },
        shown);
    w.PickDate(&box);
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, QDate(2008, 2, 29));
    EXPECT_EQ(box.text(), "02/03/2008");
}

TEST_F(MainWindowTest, PickDateOnAnEmptyBoxOpensOnTodayAndClosingWritesNothing)
{
    frmMain w(context);
    QLineEdit box(&w);
    bool shown = false;
    QDate opened;
    whenCalendarShows([&](frmCalendar* cal) { opened = cal->calMain->selectedDate(); }, shown);
    w.PickDate(&box);
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, QDate::currentDate());
    EXPECT_EQ(box.text(), "");
}

TEST_F(MainWindowTest, PickDateRefusesABadDate)
{
    frmMain w(context);
    QLineEdit box(&w);
    box.setText("13/45/2008");
    bool shown = false;
    whenCalendarShows([](frmCalendar*) {}, shown);
    w.PickDate(&box);
    // Let the watcher look a few times: no calendar may come.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(shown);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Field: Date, invalid date.");
    EXPECT_EQ(box.text(), "13/45/2008");
}

TEST_F(MainWindowTest, PickDateUsesTheClaimsValidatorWhenPresent)
{
    int asked = 0;
    context.claimForm.validateTextField = [&](QLineEdit*, const QString& name, int kind,
                                              int maxLength, bool required, int tab) {
        ++asked;
        EXPECT_EQ(name, "Date");
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(maxLength, 10);
        EXPECT_FALSE(required);
        EXPECT_EQ(tab, -1);
        return false;
    };
    frmMain w(context);
    QLineEdit box(&w);
    box.setText("01/01/2001");
    w.PickDate(&box);
    EXPECT_EQ(asked, 1);
}
