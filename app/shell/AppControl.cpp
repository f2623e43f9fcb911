#include "app/shell/AppControl.h"

#include <QApplication>
#include <QWidget>

namespace appcontrol {

namespace {

void defaultEnd()
{
    // Close every window first so that nothing is left on screen while the loop unwinds.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(0);
}

std::function<void()>& action()
{
    static std::function<void()> a = defaultEnd;
    return a;
}

} // namespace

void EndProgram()
{
    action()();
}

void setEndProgramAction(std::function<void()> a)
{
    action() = a ? std::move(a) : std::function<void()>(defaultEnd);
}

} // namespace appcontrol
