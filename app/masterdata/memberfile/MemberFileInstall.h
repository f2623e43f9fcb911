#pragma once

namespace app {
class AppContext;
}

namespace memberfile {

// The composition root's call: hands the member file import and export windows to the
// main window (context.masterDataWindows), opened with `context`. Calling it again is harmless.
void install(app::AppContext& context);

} // namespace memberfile
