#pragma once

namespace app {
class AppContext;
}
namespace web {
// Offers the web routines (context.web: web log-on, web site, info bar, brand addresses,
// the internet check, the password confirmation) and the reset window behind the login's
// "Forgot your password?". Call once at start-up, before the login shows.
void install(app::AppContext& context);
} // namespace web
