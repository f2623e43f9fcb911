#include "platform/net/PageLoader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace net {

PageLoader::PageLoader(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this))
{
}

PageLoader::~PageLoader()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

bool PageLoader::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void PageLoader::load(const QUrl& url)
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_.clear();
    }
    if (!isWebAddress(url)) {
        QTimer::singleShot(0, this, [this, url] {
            emit failed(url, QStringLiteral("Only web addresses can be shown."));
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > maxBytes_)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void PageLoader::finish(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply_ == reply)
        reply_.clear();
    const QUrl url = reply->request().url();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        // errorString() repeats the address, so only numbers go out.
        const QString reason = status > 0 && status != 200
                                   ? QStringLiteral("HTTP status %1").arg(status)
                                   : QStringLiteral("Network error %1").arg(int(reply->error()));
        emit failed(url, reason);
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.size() > maxBytes_) {
        emit failed(url, QStringLiteral("The page is too large."));
        return;
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    emit loaded(url, decoder.decode(body));
}

} // namespace net
