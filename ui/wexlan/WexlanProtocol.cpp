#include "ui/wexlan/WexlanProtocol.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>

#include <sys/socket.h>
#include <unistd.h>

namespace wexlan {

namespace {
QMutex registryMutex;
QSet<QString>& inProcessServers()
{
    static QSet<QString> servers;
    return servers;
}
} // namespace

QString resolveServerName(const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name);
    return name;
}

QString serverName()
{
    QString name = qEnvironmentVariable("WEXLAN_SERVER_NAME");
    if (name.isEmpty())
        name = QStringLiteral("wexlan-%1").arg(::getuid());
    return resolveServerName(name);
}

void registerInProcessServer(const QString& fullName)
{
    QMutexLocker lock(&registryMutex);
    inProcessServers().insert(fullName);
}

void unregisterInProcessServer(const QString& fullName)
{
    QMutexLocker lock(&registryMutex);
    inProcessServers().remove(fullName);
}

bool isInProcessServer(const QString& fullName)
{
    QMutexLocker lock(&registryMutex);
    return inProcessServers().contains(fullName);
}

bool peerIsSameUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

QByteArray encodeLine(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QList<QJsonObject> takeMessages(QByteArray& buffer)
{
    QList<QJsonObject> out;
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        const QByteArray line = buffer.left(end);
        buffer.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            out.append(doc.object());
    }
    return out;
}

} // namespace wexlan
