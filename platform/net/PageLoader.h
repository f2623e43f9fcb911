#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace net {

// Loads one web page at a time for a page view that cannot fetch by itself (the info bar).
// Only http and https addresses are fetched; certificates are verified and redirects never
// go from https to http. Exactly one of loaded or failed follows every load(), always
// from the event loop. A new load() drops the one in flight.
class PageLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 20 * 1000;
    static constexpr qint64 kDefaultMaxBytes = 2 * 1024 * 1024;

    explicit PageLoader(QObject* parent = nullptr);
    ~PageLoader() override;

    void load(const QUrl& url);
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }
    bool busy() const { return !reply_.isNull(); }

    // True for an absolute http or https address with a host.
    static bool isWebAddress(const QUrl& url);

signals:
    // The page as text, decoded by its declared character set (UTF-8 when none).
    void loaded(const QUrl& url, const QString& html);
    // The reason names no address: addresses carry user names in their query.
    void failed(const QUrl& url, const QString& reason);

private:
    void finish(QNetworkReply* reply);

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    int timeoutMs_ = kDefaultTimeoutMs;
    qint64 maxBytes_ = kDefaultMaxBytes;
};

} // namespace net
