#include "errviewer/frmPB1Icon.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

QIcon brandIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(31, 73, 125));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(22);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("M"));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

frmPB1Icon::frmPB1Icon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPB1Icon"));
    setWindowTitle(QStringLiteral("Private Brand #1 Icon"));
    setWindowIcon(brandIcon());
}
