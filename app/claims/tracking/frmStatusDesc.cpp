#include "app/claims/tracking/frmStatusDesc.h"

#include "app/IMainWindow.h"
#include "app/claims/tracking/mTracking.h"
#include "app/shell/mFormsDentSettings.h"
#include "platform/com/HandlerGuard.h"

#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mousePressEvent(event);
}

QString WebsiteNameOrDefault()
{
    const QString name = mFormsDentSettings::GetWebsiteName();
    return name.isEmpty() ? QStringLiteral("MarvossTrack") : name;
}

namespace {

QFont verdana(qreal points, bool bold, bool underline = false)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

ClickableLabel* linkLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new ClickableLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // the site name comes from the settings
    label->setFont(verdana(8.25, true, true));
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(p);
    return label;
}

} // namespace

frmStatusDesc::frmStatusDesc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStatusDesc"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    lblStatusName = new QLabel(QStringLiteral("Status Name"), this);
    lblStatusName->setObjectName(QStringLiteral("lblStatusName"));
    lblStatusName->setFont(verdana(9.75, true));
    QPalette red = lblStatusName->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblStatusName->setPalette(red);

    lblStatusDesc = new QLabel(QStringLiteral("Status description"), this);
    lblStatusDesc->setObjectName(QStringLiteral("lblStatusDesc"));
    lblStatusDesc->setFont(verdana(8.25, false));
    lblStatusDesc->setWordWrap(true);
    lblStatusDesc->setTextFormat(Qt::PlainText);
    lblStatusDesc->setFixedWidth(340);
    lblStatusDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblGotoWebsite = linkLabel(QStringLiteral("lblGotoWebsite"), QString(), this);
    lblClose = linkLabel(QStringLiteral("lblClose"), QStringLiteral("Close this window"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatusName);
    layout->addWidget(lblStatusDesc, 1);
    layout->addSpacing(8);
    layout->addWidget(lblGotoWebsite);
    layout->addWidget(lblClose);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(lblGotoWebsite, &ClickableLabel::clicked, this, [this] {
        guardHandler(this, [] {
            if (app::IMainWindow* main = app::mainWindow())
                main->GotoWebSite();
        });
    });
    connect(lblClose, &ClickableLabel::clicked, this, &QDialog::close);
}

void frmStatusDesc::Form_Load()
{
    const QString site = WebsiteNameOrDefault();
    setWindowTitle(QStringLiteral("Marvoss Claim Dental claim status description"));
    lblGotoWebsite->setText(QStringLiteral("Go to the ") + site);
    if (const auto text = mTracking::DescribeStatus(Status, site)) {
        lblStatusName->setText(text->name);
        lblStatusDesc->setText(text->description);
    }
}

void frmStatusDesc::showEvent(QShowEvent* event)
{
    // Centred on the screen rather than on the main window.
    QDialog::showEvent(event);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}
