#pragma once

namespace app {
class AppContext;
}
namespace mainwindow {
// Makes the login load frmMain over the context.
void install(app::AppContext& context);
} // namespace mainwindow
