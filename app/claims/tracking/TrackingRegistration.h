#pragma once

namespace app {
class AppContext;
} // namespace app

namespace tracking {

// Offers the main window the claims-tracking view and its commands; the slots work on
// the view the factory made last, and do nothing while none exists.
void install(app::AppContext& context);

} // namespace tracking
