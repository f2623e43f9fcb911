#pragma once

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

// Test helper: runs the loopback clearinghouse simulator as a child process, reads its
// port, drives its control pages and stops it again. Every wait is bounded.
namespace chsimtest {

struct ChsimOptions
{
    QString accountsFile;
    // Both set: HTTPS with this certificate (PEM) and key.
    QString certFile;
    QString keyFile;
    // The data set folder of the pages that serve one; empty for none.
    QString dataDir;
    // The port asked for; 0 (or a port that is taken) for an ephemeral one.
    int port = 0;
};

class ChsimProcess
{
public:
    explicit ChsimProcess(const ChsimOptions& options);
    ~ChsimProcess();
    ChsimProcess(const ChsimProcess&) = delete;
    ChsimProcess& operator=(const ChsimProcess&) = delete;

    bool isRunning() const { return port_ > 0; }
    // Why it did not start.
    const QString& error() const { return error_; }
    int port() const { return port_; }
    // "127.0.0.1:<port>", the transport's ServerName.
    QString serverName() const;
    bool ssl() const { return !options_.certFile.isEmpty(); }

    // kind: "401", "500", "drop", "takedrop", "badbody", "delay" or "none"; page "*" for every
    // page; count -1 for every request, else that many requests.
    bool setFault(const QString& page, const QString& kind, int delayMs = 0, int count = -1);
    // Clears the faults; reset also forgets the recorded requests.
    bool clearFaults();
    bool reset();
    // Each item: path, mode, user, body, contentType, status.
    QJsonArray requests();
    // A control command of a page ("POST /_control/<command>?<query>"); true on HTTP 200.
    bool controlPost(const QString& command, const QString& query = {}, const QByteArray& body = {},
                     QByteArray* reply = nullptr);

    // The chsim program of this build tree.
    static QString binaryPath();
    static bool writeAccounts(const QString& path,
                              const QList<QPair<QString, QString>>& userPasswords);

private:
    bool control(const char* method, const QString& command, const QString& query,
                 const QByteArray& body, QByteArray* reply);

    ChsimOptions options_;
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// A self-signed certificate for 127.0.0.1 and localhost, written as PEM into dir
// ("chsim-cert.pem", "chsim-key.pem"); it is its own CA.
bool makeSelfSignedCert(const QString& dir, QString* certPath, QString* keyPath,
                        QString* error = nullptr);

} // namespace chsimtest
