#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;
class QToolBar;

// The report window: shows a page file and prints it.
class frmReport : public QDialog
{
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr);

    // Shows the page file; never raises.
    void ViewReport(const QString& FileName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The buttons and the tool bar share one action, chosen by key.
    void buttonAction(const QString& key);
    void printPage();

    QPushButton* btnPrintDorvique;
    QPushButton* btnExitDorvique;
    QToolBar* tbReport;
    QTextBrowser* wbReport;
};
