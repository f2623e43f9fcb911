#include "platform/net/Connectivity.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace net {

namespace {

bool interfacesConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : interfaces) {
        const auto flags = itf.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : itf.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // A link-local address alone is what an unconfigured cable gets.
            if (!ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal())
                return true;
        }
    }
    return false;
}

std::function<bool()>& probe()
{
    static std::function<bool()> p = interfacesConnected;
    return p;
}

} // namespace

bool isConnected()
{
    return probe()();
}

bool dialDefaultConnection(QString* reason)
{
    if (reason)
        *reason = QStringLiteral("Dial-up connections are not available on this system.");
    return false;
}

void setConnectedStateProbe(std::function<bool()> p)
{
    probe() = p ? std::move(p) : std::function<bool()>(interfacesConnected);
}

} // namespace net
