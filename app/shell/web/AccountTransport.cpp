#include "app/shell/web/AccountTransport.h"

#include "services/SettingsBracket.h"

namespace mWeb {

namespace {

int connectTimeoutMs = 0;
int totalTimeoutMs = 0;

QString caFileSetting()
{
    try {
        services::SettingsBracket bracket;
        return services::ReadSetting(QStringLiteral("sCAFile"));
    } catch (...) {
        // No extra CA: the system's authorities alone.
        return QString();
    }
}

} // namespace

std::unique_ptr<CWebTransport> makeTransport(bool ssl, const QString& serverName,
                                             const QString& userName, const QString& password,
                                             const QString& pagePath)
{
    auto t = std::make_unique<CWebTransport>();
    t->setSSL(ssl);
    t->setServerName(serverName);
    t->setUserName(userName);
    t->setPassword(password);
    t->setPagePath(pagePath);
    t->setCAFile(caFileSetting());
    if (connectTimeoutMs > 0)
        t->setConnectTimeoutMs(connectTimeoutMs);
    if (totalTimeoutMs > 0)
        t->setTotalTimeoutMs(totalTimeoutMs);
    return t;
}

void setTransportTimeouts(int connectMs, int totalMs)
{
    connectTimeoutMs = connectMs;
    totalTimeoutMs = totalMs;
}

} // namespace mWeb
