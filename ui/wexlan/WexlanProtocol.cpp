#include "ui/wexlan/WexlanProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>

#include <sys/socket.h>
#include <sys/stat.h>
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

bool isPrivateFolder(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString privateSocketFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = QDir(state).filePath(QStringLiteral("wexlan"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

QString resolveServerName(const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return QDir(runtime).filePath(name);
    const QString own = privateSocketFolder();
    // With no folder of our own, a name that cannot be served beats one that can be
    // taken over: the client reports that the window cannot be reached.
    return own.isEmpty() ? QStringLiteral("/nonexistent/wexlan-no-private-folder/") + name
                         : QDir(own).filePath(name);
}

QString cutText(const QString& text)
{
    // Room for the note, so a text cut by the client is not cut again by the server.
    if (text.size() <= kMaxTextChars + 64)
        return text;
    return text.left(kMaxTextChars) +
           QStringLiteral("... (cut: %1 characters in all)").arg(text.size());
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
