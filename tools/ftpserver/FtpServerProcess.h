#pragma once

#include <QProcess>
#include <QString>

// Test helper: runs the local FTP server (ftpserver.py on Debian's pyftpdlib, through
// /usr/bin/python3) on 127.0.0.1 and a free port, serving one folder, and stops it again.
// Every wait is bounded.
namespace ftptest {

struct FtpServerOptions
{
    QString root; // the folder served; it must exist
    QString user; // empty: no account
    QString password;
    bool anonymous = false;
    // Both set: TLS is offered with this certificate (PEM) and key.
    QString certFile;
    QString keyFile;
    bool tlsRequired = false;
};

class FtpServerProcess
{
public:
    explicit FtpServerProcess(const FtpServerOptions& options);
    ~FtpServerProcess();
    FtpServerProcess(const FtpServerProcess&) = delete;
    FtpServerProcess& operator=(const FtpServerProcess&) = delete;

    bool isRunning() const { return port_ > 0; }
    const QString& error() const { return error_; }
    int port() const { return port_; }

    static QString scriptPath();

private:
    QProcess process_;
    int port_ = 0;
    QString error_;
};

} // namespace ftptest
