#pragma once

#include "clearinghouse/CWebTransport.h"

#include <QString>

#include <memory>

namespace mWeb {

// A transport for one request to a clearinghouse page, with the extra CA file of the
// sCAFile setting when one is set.
std::unique_ptr<CWebTransport> makeTransport(bool ssl, const QString& serverName,
                                             const QString& userName, const QString& password,
                                             const QString& pagePath);

// Tests shorten the transport's time-outs; 0 keeps the defaults.
void setTransportTimeouts(int connectMs, int totalMs);

} // namespace mWeb
