#pragma once

#include <QWidget>

class NavButtonBar;

// Navigation window of a docking pane: white, borderless, one button bar jbbMain.
class frmDockEligibility : public QWidget
{
    Q_OBJECT
public:
    explicit frmDockEligibility(QWidget* parent = nullptr);

    NavButtonBar* jbbMain = nullptr;

protected:
    // A repaint never leaves the button of another view marked.
    void paintEvent(QPaintEvent* event) override;
};
