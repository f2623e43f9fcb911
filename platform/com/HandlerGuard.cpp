#include "platform/com/HandlerGuard.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void plainErrorBox(QWidget* parent, const MvError& error)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox::critical(parent, QCoreApplication::applicationName(),
                          QStringLiteral("Number: %1\nSource: %2\nDescription: %3")
                              .arg(error.number())
                              .arg(error.source(), error.description()));
}

ErrorBoxHandler& currentHandler()
{
    static ErrorBoxHandler handler = plainErrorBox;
    return handler;
}

} // namespace

void setErrorBoxHandler(ErrorBoxHandler handler)
{
    currentHandler() = handler ? std::move(handler) : ErrorBoxHandler(plainErrorBox);
}

ErrorBoxHandler errorBoxHandler()
{
    return currentHandler();
}

void guardHandler(QWidget* parent, const std::function<void()>& body)
{
    try {
        body();
    } catch (const MvError& e) {
        currentHandler()(parent, e);
    } catch (const std::exception& e) {
        currentHandler()(parent, MvError(0, QString(), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        currentHandler()(parent, MvError(0, QString(), QStringLiteral("Unexpected error")));
    }
}
