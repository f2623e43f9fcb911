#pragma once

#include <QString>
#include <QStringList>

// The FTP component with which the connector fetches files for sending and forwards
// received ones. Set the properties, then GetFiles or PutFile; each call opens its own
// connection. TLS is used where the server offers it (AUTH TLS), with the server's
// certificate verified; a server that offers none is spoken to in the clear. The account
// is sent only when UserName is set; otherwise the login is anonymous.
//
// Names on the server that hold "/", "\" or ".." are refused: a file never lands outside
// LocalFolder and never goes outside RemoteFolder.
class CFtpClient
{
public:
    static constexpr int kDefaultConnectTimeoutMs = 30 * 1000;
    static constexpr int kLowSpeedBytes = 16;
    static constexpr int kLowSpeedSeconds = 60;

    CFtpClient();

    QString LocalFolder() const { return localFolder_; }
    void setLocalFolder(const QString& v) { localFolder_ = v; }
    void setPassword(const QString& v) { password_ = v; }
    int Port() const { return port_; }
    void setPort(int v) { port_ = v; }
    QString RemoteFolder() const { return remoteFolder_; }
    void setRemoteFolder(const QString& v) { remoteFolder_ = v; }
    // A file pattern ("*.x12", "837*.*"), matched without regard to case; empty: every file.
    QString FileMask() const { return fileMask_; }
    void setFileMask(const QString& v) { fileMask_ = v; }
    QString Server() const { return server_; }
    void setServer(const QString& v) { server_ = v; }
    QString UserName() const { return userName_; }
    void setUserName(const QString& v) { userName_ = v; }
    // True: a fetched file is removed from the server once it is safely in LocalFolder.
    bool TransferFlag() const { return transferFlag_; }
    void setTransferFlag(bool v) { transferFlag_ = v; }
    // An extra trusted CA file (PEM) beside the system's, for a server's private CA.
    void setCAFile(const QString& v) { caFile_ = v; }
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    // Fetches the files of RemoteFolder that match FileMask into LocalFolder, at most
    // maxFiles of them (0: all). Each file is fetched once, into a temporary file renamed
    // into place when complete; with TransferFlag it is then removed from the server. A
    // file whose name is taken in LocalFolder stays on the server for a later call (the
    // local one, not yet sent, is never replaced). False on a failure (LastError says
    // which); the files fetched before it stay.
    bool GetFiles(int maxFiles = 0);
    // Puts LocalFolder + localName into RemoteFolder as remoteName. False on a failure.
    bool PutFile(const QString& localName, const QString& remoteName);

    // Why the last call failed; never holds the password.
    QString LastError() const { return lastError_; }
    // What the last GetFiles fetched, and the names it left on the server (refused,
    // not a file, or taken locally).
    QStringList Fetched() const { return fetched_; }
    QStringList Skipped() const { return skipped_; }

    // A plain name of one folder: no separators, no "..", no control characters.
    static bool isPlainName(const QString& name);

private:
    struct Session;
    bool fail(const QString& text);
    bool open(Session& session);
    QByteArray folderUrl() const;

    QString localFolder_;
    QString password_;
    int port_ = 0;
    QString remoteFolder_;
    QString fileMask_;
    QString server_;
    QString userName_;
    bool transferFlag_ = false;
    QString caFile_;
    int connectTimeoutMs_ = kDefaultConnectTimeoutMs;
    QString lastError_;
    QStringList fetched_;
    QStringList skipped_;
};
