#pragma once

#include <QString>

#include <functional>

// The computer's connection to the Internet, as far as the program asks about it.
namespace net {

// True when some network interface other than the loopback is up and carries an address
// that reaches beyond its own link.
bool isConnected();

// Starts the default dial-up connection without asking. There is no dial-up service
// here, so it reports failure and names the reason in `reason` when given.
bool dialDefaultConnection(QString* reason = nullptr);

// Tests replace the connected-state test; an empty function restores the real one.
void setConnectedStateProbe(std::function<bool()> probe);

} // namespace net
