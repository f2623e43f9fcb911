#pragma once

#include <QString>
#include <QStyle>
#include <QWidget>

#include <vector>

class NavButtonBar;

// Navigation window of a docking pane: white, borderless, one button bar jbbMain whose
// item keys are the numbers of the views they switch to.
class DockNavPane : public QWidget
{
    Q_OBJECT
public:
    NavButtonBar* jbbMain = nullptr;

protected:
    struct Item
    {
        QString caption;
        qint32 view;
        QStyle::StandardPixmap icon;
    };
    DockNavPane(const QString& objectName, const QString& group, const std::vector<Item>& items,
                QWidget* parent);

    // A repaint never leaves the button of another view marked.
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<qint32> views_;
};
