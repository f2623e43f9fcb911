#include "platform/grid/GridMessages.h"

#include <QMessageBox>

namespace grid {
namespace {

WarningHandler& handlerSlot()
{
    static WarningHandler handler;
    return handler;
}

QString& titleSlot()
{
    static QString title;
    return title;
}

} // namespace

void setWarningHandler(WarningHandler handler)
{
    handlerSlot() = std::move(handler);
}

void showWarning(QWidget* parent, const QString& message)
{
    if (handlerSlot()) {
        handlerSlot()(parent, message);
        return;
    }
    QMessageBox::warning(parent, titleSlot(), message);
}

void setWarningTitle(const QString& title)
{
    titleSlot() = title;
}
QString warningTitle()
{
    return titleSlot();
}

} // namespace grid
