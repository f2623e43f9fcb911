#pragma once

// Installs the web routines into the main window's registry (web log-on, web site, info
// bar, brand addresses, the internet check, the password confirmation) and the reset
// window behind the login's "Forgot your password?". Call once at start-up, before the
// login shows; the program's link does it through molvara_install_web.
void installWebServices();
