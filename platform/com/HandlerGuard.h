#pragma once

#include "platform/com/MvError.h"

#include <functional>

class QWidget;

// Shows an error that reached a window's handler. The shell replaces it with its
// standard error box; until then, and in tests, a plain box or a recorder stands in.
using ErrorBoxHandler = std::function<void(QWidget* parent, const MvError& error)>;

void setErrorBoxHandler(ErrorBoxHandler handler);
ErrorBoxHandler errorBoxHandler();

// Runs an event handler's body so that no error escapes into Qt's event loop: an MvError
// goes to the error box as it is, any other exception as number 0 with its text.
void guardHandler(QWidget* parent, const std::function<void()>& body);
