#pragma once

#include <QDialog>
#include <QString>

class QCalendarWidget;
class QFrame;
class QPushButton;
class QRadioButton;
namespace grid {
class DataGrid;
}

// "Please select the Placement Status...": the placement status of one service line and,
// for a replacement, the prior placement date. Writes the line's Replacement and
// PriorPlacementDate cells itself on Ok.
class frmPriorPlacementDate : public QDialog
{
    Q_OBJECT
public:
    frmPriorPlacementDate(grid::DataGrid* grid, int row, QWidget* parent = nullptr);

    // The line's status letter, set by the caller before Activate: "" or "N" none, "I"
    // initial placement, "R" replacement.
    QString PlacementStatus;

    QFrame* fraPlacementStatus;
    QRadioButton* optPlacementStatus[3];
    QCalendarWidget* calMain;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Chooses the option of PlacementStatus and puts the line's date on the calendar.
    void Activate();
    void optPlacementStatus_Click(int index);
    void btnOk_Click();
    void btnCancel_Click();

private:
    grid::DataGrid* grid_;
    int row_;
    int formWidth_ = 0;
};
