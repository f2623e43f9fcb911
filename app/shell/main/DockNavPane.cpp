#include "app/shell/main/DockNavPane.h"

#include "app/IMainWindow.h"
#include "app/shell/main/NavButtonBar.h"
#include "platform/com/HandlerGuard.h"

#include <QVBoxLayout>

DockNavPane::DockNavPane(const QString& objectName, const QString& group,
                         const std::vector<Item>& items, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    jbbMain = new NavButtonBar(group, this);
    jbbMain->setObjectName(QStringLiteral("jbbMain"));
    for (const Item& item : items) {
        jbbMain->addItem(item.caption, QString::number(item.view),
                         style()->standardIcon(item.icon));
        views_.push_back(item.view);
    }
    layout->addWidget(jbbMain);
    connect(jbbMain, &NavButtonBar::itemClicked, this, [this](const QString& key) {
        guardHandler(this, [&] {
            if (auto* w = app::mainWindow())
                w->SetItemType(key.toInt());
        });
    });
    connect(jbbMain, &NavButtonBar::groupClicked, this, [this] {
        guardHandler(this, [&] {
            if (auto* w = app::mainWindow())
                w->SetItemType(w->CurItemType);
        });
    });
}

void DockNavPane::paintEvent(QPaintEvent* event)
{
    if (auto* w = app::mainWindow()) {
        for (const qint32 view : views_)
            if (w->CurItemType != view)
                jbbMain->setMarked(QString::number(view), false);
    }
    QWidget::paintEvent(event);
}
