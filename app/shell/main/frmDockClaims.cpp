#include "app/shell/main/frmDockClaims.h"

#include "app/IMainWindow.h"
#include "app/shell/main/NavButtonBar.h"
#include "platform/com/HandlerGuard.h"

#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

frmDockClaims::frmDockClaims(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDockClaims"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    jbbMain = new NavButtonBar(QStringLiteral("Claims"), this);
    jbbMain->setObjectName(QStringLiteral("jbbMain"));
    jbbMain->addItem(QStringLiteral("Claims Tracking"), QStringLiteral("2"),
                     style()->standardIcon(QStyle::SP_FileDialogListView));
    jbbMain->addItem(QStringLiteral("Claim Form"), QStringLiteral("1"),
                     style()->standardIcon(QStyle::SP_FileDialogContentsView));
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

void frmDockClaims::paintEvent(QPaintEvent* event)
{
    if (auto* w = app::mainWindow()) {
        if (w->CurItemType != app::kViewTracking)
            jbbMain->setMarked(QStringLiteral("2"), false);
        if (w->CurItemType != app::kViewClaimForm)
            jbbMain->setMarked(QStringLiteral("1"), false);
    }
    QWidget::paintEvent(event);
}
