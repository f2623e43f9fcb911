#pragma once

#include <QString>

#include <functional>

// The clearinghouse's request component: one Send posts one request text to one page of
// the clearinghouse server and brings back the reply text.
//
// Wire form: POST to http(s)://ServerName + PagePath, the request as Latin-1 text/xml,
// header "X-Qlv-Mode", HTTP Basic authentication with UserName and Password, server
// certificates always verified. HTTP 200 is success with the body as reply; anything else
// fails with "ErrNo: <number> - <reason>" in Data ("ErrNo: 401 - ..." when the server
// refused the account). Error texts never carry the password, the request or the query
// part of the page path.
//
// Every reply is bounded: at most MaxReplyBytes, and a transfer that moves fewer than
// LowSpeedBytes a second for LowSpeedSeconds fails, so a server can neither fill memory
// nor hold the program with a reply that trickles. A cancel check set by the caller is
// asked while the transfer runs; when it answers true the send fails at once.
class CWebTransport
{
public:
    static constexpr int kDefaultConnectTimeoutMs = 30 * 1000;
    static constexpr int kDefaultTotalTimeoutMs = 300 * 1000;
    // The largest reply of the system (the code tables) is a few megabytes.
    static constexpr qint64 kDefaultMaxReplyBytes = 64LL * 1024 * 1024;
    static constexpr int kDefaultLowSpeedBytes = 16;
    static constexpr int kDefaultLowSpeedSeconds = 60;
    // Reply text that callers place in an error message is cut to this many characters.
    static constexpr int kExcerptChars = 300;

    CWebTransport();
    ~CWebTransport();
    CWebTransport(const CWebTransport&) = delete;
    CWebTransport& operator=(const CWebTransport&) = delete;

    void setSSL(bool ssl) { ssl_ = ssl; }
    void setServerName(const QString& serverName) { serverName_ = serverName; }
    void setUserName(const QString& userName) { userName_ = userName; }
    void setPassword(const QString& password) { password_ = password; }
    void setPagePath(const QString& pagePath) { pagePath_ = pagePath; }

    bool SSL() const { return ssl_; }
    const QString& ServerName() const { return serverName_; }
    const QString& UserName() const { return userName_; }
    const QString& PagePath() const { return pagePath_; }

    // An extra trusted CA file (PEM) beside the system's; callers fill it from sCAFile.
    void setCAFile(const QString& path) { caFile_ = path; }
    const QString& CAFile() const { return caFile_; }

    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
    void setTotalTimeoutMs(int ms) { totalTimeoutMs_ = ms; }
    void setMaxReplyBytes(qint64 bytes) { maxReplyBytes_ = bytes; }
    void setLowSpeed(int bytesPerSecond, int seconds)
    {
        lowSpeedBytes_ = bytesPerSecond;
        lowSpeedSeconds_ = seconds;
    }
    // Asked about ten times a second during a transfer (and at least once a second while
    // the server is silent); true cancels the send.
    void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
    // Whether the last Send ended because the cancel check asked for it.
    bool Cancelled() const { return cancelled_; }

    // Mode 0 or 1. Data carries the request in and the reply (or the error text) out.
    // True with errorFlag false on success.
    bool Send(int mode, QString& data, bool& errorFlag);

    // True for the failure text of a refused account password ("ErrNo: 401").
    static bool IsRefusedAccount(const QString& data) { return data.left(10) == "ErrNo: 401"; }

    // Reply text fit for an error message: the account's password (also in its Basic
    // form) and the page's query taken out, then cut to kExcerptChars characters with a
    // note of the whole length.
    QString ErrorExcerpt(const QString& reply) const;

private:
    QString scrub(QString text, const QString& request) const;

    bool ssl_ = true;
    QString serverName_;
    QString userName_;
    QString password_;
    QString pagePath_;
    QString caFile_;
    int connectTimeoutMs_ = kDefaultConnectTimeoutMs;
    int totalTimeoutMs_ = kDefaultTotalTimeoutMs;
    qint64 maxReplyBytes_ = kDefaultMaxReplyBytes;
    int lowSpeedBytes_ = kDefaultLowSpeedBytes;
    int lowSpeedSeconds_ = kDefaultLowSpeedSeconds;
    std::function<bool()> cancelCheck_;
    bool cancelled_ = false;
};
