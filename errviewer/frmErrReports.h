#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The stored-reports window: lists the index and shows the ticked reports together.
class frmErrReports : public QDialog
{
    Q_OBJECT
public:
    explicit frmErrReports(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadIndex();
    void selectAll();
    void viewReport();

    QTreeWidget* lvErrors;
    QPushButton* cmdSelectAll;
    QPushButton* cmdViewReport;
    QPushButton* cmdClose;
    bool selectAllState_ = false;
};
