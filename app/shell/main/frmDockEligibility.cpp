#include "app/shell/main/frmDockEligibility.h"

#include "app/IMainWindow.h"
#include "app/shell/main/NavButtonBar.h"
#include "platform/com/HandlerGuard.h"

#include <QStyle>
#include <QVBoxLayout>

frmDockEligibility::frmDockEligibility(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDockEligibility"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    jbbMain = new NavButtonBar(QStringLiteral("Eligibility"), this);
    jbbMain->setObjectName(QStringLiteral("jbbMain"));
    jbbMain->addItem(QStringLiteral("Request"), QStringLiteral("3"),
                     style()->standardIcon(QStyle::SP_FileDialogInfoView));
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

void frmDockEligibility::paintEvent(QPaintEvent* event)
{
    if (auto* w = app::mainWindow()) {
        if (w->CurItemType != app::kViewEligibility)
            jbbMain->setMarked(QStringLiteral("3"), false);
    }
    QWidget::paintEvent(event);
}
