#pragma once

#include <QUrl>

#include <functional>

// Web pages open in the desktop's browser. Addresses come from the server's settings, so
// only http and https addresses are opened; anything else is refused.
namespace mWeb {

// False when the address was refused or the browser could not be started.
bool OpenWebPage(const QUrl& url);

// Tests record instead of starting a browser; an empty function restores the desktop's.
void setWebPageOpener(std::function<bool(const QUrl&)> opener);

} // namespace mWeb
