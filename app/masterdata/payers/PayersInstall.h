#pragma once

namespace app {
class AppContext;
}

namespace payers {

// The composition root's call: hands the paper-claim payer window to the main window
// (context.masterDataWindows), opened with `context`. Calling it again is harmless.
void install(app::AppContext& context);

} // namespace payers
