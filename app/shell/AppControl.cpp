#include "app/shell/AppControl.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace appcontrol {

namespace {

bool ending = false;

void defaultEnd()
{
    // Close every window first so that nothing is left on screen while the loop unwinds.
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    // Before the event loop runs (start-up) an exit request would be lost; the quit then
    // waits for the loop, which ends as soon as it starts, and start-up reads EndRequested.
    if (QThread::currentThread()->loopLevel() == 0)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    else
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
    ending = true;
    action()();
}

bool EndRequested()
{
    return ending;
}

void setEndProgramAction(std::function<void()> a)
{
    ending = false;
    action() = a ? std::move(a) : std::function<void()>(defaultEnd);
}

} // namespace appcontrol
