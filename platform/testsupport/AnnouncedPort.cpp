#include "platform/testsupport/AnnouncedPort.h"

#include <QDeadlineTimer>

namespace testsupport {

int readAnnouncedPort(QProcess& process, int timeoutMs, const QString& what, QString& error)
{
    if (!process.waitForStarted(timeoutMs)) {
        error = what + " did not start: " + process.errorString();
        return 0;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine() && !deadline.hasExpired() && process.state() == QProcess::Running)
        process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    const QByteArray line = process.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        process.waitForFinished(1000);
        error = what + " gave no port: " + QString::fromLocal8Bit(line) + " " +
                QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return 0;
    }
    const int port = line.mid(5).toInt();
    if (port <= 0)
        error = what + " gave a bad port: " + QString::fromLocal8Bit(line);
    return port > 0 ? port : 0;
}

} // namespace testsupport
