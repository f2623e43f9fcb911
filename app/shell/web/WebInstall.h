#pragma once

// Installs the web routines into the main window's registry (web log-on, web site, info
// bar, brand addresses, the internet check, the password confirmation) and the reset
// window behind the login's "Forgot your password?". Call once at start-up, before the
// login shows.
void installWebServices();

namespace app {
class AppContext;
}
namespace web {
// The composition root's call: installWebServices().
void install(app::AppContext& context);
} // namespace web
