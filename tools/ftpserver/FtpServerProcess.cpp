#include "tools/ftpserver/FtpServerProcess.h"

#include "platform/testsupport/TestPaths.h"

#include <QDeadlineTimer>

namespace ftptest {

namespace {
constexpr int kStartMs = 15000;
constexpr int kStopMs = 5000;
} // namespace

QString FtpServerProcess::scriptPath()
{
    return testsupport::sourceDir() + "/tools/ftpserver/ftpserver.py";
}

FtpServerProcess::FtpServerProcess(const FtpServerOptions& options)
{
    QStringList args{scriptPath(), "--root", options.root};
    if (!options.user.isEmpty())
        args << "--user" << options.user << "--password" << options.password;
    if (options.anonymous)
        args << "--anonymous";
    if (!options.certFile.isEmpty())
        args << "--cert" << options.certFile << "--key" << options.keyFile;
    if (options.tlsRequired)
        args << "--tls-required";
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start("/usr/bin/python3", args);
    if (!process_.waitForStarted(kStartMs)) {
        error_ = "the FTP server did not start: " + process_.errorString();
        return;
    }
    QDeadlineTimer deadline(kStartMs);
    while (!process_.canReadLine() && !deadline.hasExpired() &&
           process_.state() == QProcess::Running)
        process_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    const QByteArray line = process_.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        process_.waitForFinished(1000);
        error_ = "the FTP server gave no port: " + QString::fromLocal8Bit(line) + " " +
                 QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
        return;
    }
    port_ = line.mid(5).toInt();
}

FtpServerProcess::~FtpServerProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel(); // the server ends when its stdin closes
    if (!process_.waitForFinished(kStopMs)) {
        process_.kill();
        process_.waitForFinished(kStopMs);
    }
}

} // namespace ftptest
