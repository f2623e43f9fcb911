#include "app/claims/lines/tests/LinesFixture.h"

#include "app/claims/lines/LineColumns.h"
#include "app/claims/lines/frmPriorPlacementDate.h"
#include "platform/grid/DataGrid.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace claimlines;

class PriorPlacement : public LinesTest
{
protected:
    void SetUp() override
    {
        LinesTest::SetUp();
        row = enterLine("D2740");
        ASSERT_TRUE(tab->CommitClaimLines());
    }
    grid::DataGrid* g() { return control<grid::DataGrid>(tab, "jsDetail"); }
    void setLine(const QVariant& status, const QVariant& date)
    {
        g()->setValue(row, col::kReplacement, status);
        g()->setValue(row, col::kPriorPlacementDate, date);
    }
    // Opens the dialog from the cell button; `drive` acts in it while it is shown.
    void open(const std::function<void(frmPriorPlacementDate&)>& drive)
    {
        context.dialogs.set([&](QDialog& d) { drive(static_cast<frmPriorPlacementDate&>(d)); });
        tab->jsDetail_ButtonClick(row, col::kReplacement);
    }
    int chosen(frmPriorPlacementDate& d)
    {
        for (int i = 0; i < 3; ++i)
            if (d.optPlacementStatus[i]->isChecked())
                return i;
        return -1;
    }
    QString status() { return g()->value(row, col::kReplacement).toString(); }
    QVariant date() { return g()->value(row, col::kPriorPlacementDate); }
    int row = 0;
};

TEST_F(PriorPlacement, OpensOnTheLinesStatus)
{
    struct Case
    {
        QVariant status;
        int option;
        bool large;
    } cases[] = {
        {QVariant(), 0, false}, {"N", 0, false}, {"I", 1, false}, {"R", 2, true}, {"X", -1, true}};
    for (const auto& c : cases) {
        setLine(c.status, QVariant());
        open([&](frmPriorPlacementDate& d) {
            EXPECT_EQ(chosen(d), c.option) << c.status.toString().toStdString();
            EXPECT_EQ(d.calMain->isVisibleTo(&d), c.large);
            EXPECT_EQ(d.height(), c.large ? 4395 / 15 : 2095 / 15);
            EXPECT_EQ(d.calMain->selectedDate(), QDate::currentDate());
        });
    }
}

TEST_F(PriorPlacement, ReplacementRoundTrip)
{
    setLine("R", QDate(2004, 3, 15));
    open([&](frmPriorPlacementDate& d) {
        EXPECT_EQ(chosen(d), 2);
        EXPECT_EQ(d.calMain->selectedDate(), QDate(2004, 3, 15));
        d.calMain->setSelectedDate(QDate(2004, 3, 18));
        emit d.calMain->clicked(QDate(2004, 3, 18)); // choosing a day closes as Ok does
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(status(), "R");
    EXPECT_EQ(date().toDate(), QDate(2004, 3, 18));
    EXPECT_TRUE(tab->CommitClaimLines());
}

TEST_F(PriorPlacement, InitialPlacementEmptiesTheDate)
{
    setLine("R", QDate(2004, 3, 15));
    open([&](frmPriorPlacementDate& d) {
        d.optPlacementStatus[1]->click();
        EXPECT_FALSE(d.calMain->isVisibleTo(&d)) << "the dialog shrinks at once";
        EXPECT_EQ(d.btnCancel->y(), d.btnOk->y());
        d.btnOk->click();
    });
    EXPECT_EQ(status(), "I");
    EXPECT_FALSE(date().isValid());
}

TEST_F(PriorPlacement, NoneWritesEmptyText)
{
    setLine("N", QVariant());
    open([&](frmPriorPlacementDate& d) { d.btnOk->click(); });
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(date().isValid());
}

TEST_F(PriorPlacement, AnUnknownStatusIsNotTurnedIntoAReplacement)
{
    setLine("X", QVariant());
    open([&](frmPriorPlacementDate& d) { d.btnOk->click(); });
    EXPECT_EQ(status(), "X");
    EXPECT_FALSE(date().isValid());
}

TEST_F(PriorPlacement, CancelChangesNothing)
{
    setLine("R", QDate(2004, 3, 15));
    open([&](frmPriorPlacementDate& d) {
        d.optPlacementStatus[0]->click();
        d.btnCancel->click();
    });
    EXPECT_EQ(status(), "R");
    EXPECT_EQ(date().toDate(), QDate(2004, 3, 15));
}

TEST_F(PriorPlacement, StoredWithTheLine)
{
    setLine(QVariant(), QVariant());
    open([&](frmPriorPlacementDate& d) {
        d.optPlacementStatus[2]->click();
        d.calMain->setSelectedDate(QDate(2010, 7, 4));
        d.btnOk->click();
    });
    ASSERT_TRUE(tab->CommitClaimLines());
    conn().beginTransaction();
    writeLines();
    conn().commit();
    tab->linesSaved(false);
    tab->LoadClaimLines();
    EXPECT_EQ(g()->value(0, col::kReplacement).toString(), "R");
    EXPECT_EQ(g()->value(0, col::kPriorPlacementDate).toDate(), QDate(2010, 7, 4));
}
