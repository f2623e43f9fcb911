#pragma once

#include <QString>

class QWidget;
namespace app {
class AppContext;
}
namespace db {
class Connection;
}

// What the master-data windows and stores take from the context they were handed.
namespace members {

// The context's connection when it is open; MvError otherwise.
db::Connection& openConnection(app::AppContext& context);

// A box through the context's message service, titled with the program's box title unless
// a title is given.
int messageBox(app::AppContext& context, const QString& text, int style,
               const QString& title = QString(), QWidget* parent = nullptr);
// A warning box with the standard title.
void warn(app::AppContext& context, const QString& text, QWidget* parent = nullptr);

} // namespace members
