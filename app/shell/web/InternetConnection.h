#pragma once

class QWidget;

namespace mWeb {

// True when the computer is connected. Otherwise MvError kObjectErrorBase with source
// "InternetConnect": "No LAN Internet connection found" for an account on a local
// network, else "Dial-Up connection couldn't be entablished" (there is no dial-up here,
// so nothing is dialled). Never returns false; the caller shows the error.
bool EnsureInternetConnection(QWidget* owner);

} // namespace mWeb
