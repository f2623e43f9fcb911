#pragma once

// Makes the login load frmMain.
void installMainWindowLoader();

namespace app {
class AppContext;
}
namespace mainwindow {
// The composition root's call: installMainWindowLoader().
void install(app::AppContext& context);
} // namespace mainwindow
