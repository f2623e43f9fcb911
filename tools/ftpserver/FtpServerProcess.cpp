#include "tools/ftpserver/FtpServerProcess.h"

#include "platform/testsupport/AnnouncedPort.h"
#include "platform/testsupport/TestPaths.h"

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
    port_ = testsupport::readAnnouncedPort(process_, kStartMs, "the FTP server", error_);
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
