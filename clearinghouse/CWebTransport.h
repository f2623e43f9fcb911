#pragma once

#include <QString>

// The clearinghouse's request component: one Send posts one request text to one page of
// the clearinghouse server and brings back the reply text.
//
// Wire form: POST to http(s)://ServerName + PagePath, the request as Latin-1 text/xml,
// header "X-Qlv-Mode", HTTP Basic authentication with UserName and Password, server
// certificates always verified. HTTP 200 is success with the body as reply; anything else
// fails with "ErrNo: <number> - <reason>" in Data ("ErrNo: 401 - ..." when the server
// refused the account). Error texts never carry the password, the request or the query
// part of the page path.
class CWebTransport
{
public:
    static constexpr int kDefaultConnectTimeoutMs = 30 * 1000;
    static constexpr int kDefaultTotalTimeoutMs = 300 * 1000;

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

    // Mode 0 or 1. Data carries the request in and the reply (or the error text) out.
    // True with errorFlag false on success.
    bool Send(int mode, QString& data, bool& errorFlag);

    // True for the failure text of a refused account password ("ErrNo: 401").
    static bool IsRefusedAccount(const QString& data) { return data.left(10) == "ErrNo: 401"; }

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
};
