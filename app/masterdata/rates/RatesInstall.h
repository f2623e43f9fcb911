#pragma once

namespace app {
class AppContext;
}

namespace rates {

// The composition root's call: hands the procedure rates window to the main window
// (context.masterDataWindows), opened with `context`. Calling it again is harmless.
void install(app::AppContext& context);

} // namespace rates
