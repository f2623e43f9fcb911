#include "clearinghouse/CWebTransport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

void ensureCurlGlobal()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Exchange
{
    QByteArray body;
    QByteArray reason;
    long status = 0;
    QByteArray caFile;
    qint64 maxBody = 0;
    bool tooLarge = false;
    const std::function<bool()>* cancelCheck = nullptr;
    bool cancelled = false;
    QElapsedTimer sinceCheck;
};

// The status line's reason phrase is the server's text too.
constexpr qsizetype kMaxReason = 200;

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const qint64 n = static_cast<qint64>(size * count);
    if (exchange->body.size() + n > exchange->maxBody) {
        exchange->tooLarge = true;
        return 0; // ends the transfer
    }
    exchange->body.append(data, static_cast<qsizetype>(n));
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* exchange = static_cast<Exchange*>(user);
    if (!exchange->cancelCheck || !*exchange->cancelCheck)
        return 0;
    if (exchange->sinceCheck.isValid() && exchange->sinceCheck.elapsed() < 100)
        return 0;
    exchange->sinceCheck.start();
    if ((*exchange->cancelCheck)()) {
        exchange->cancelled = true;
        return 1; // CURLE_ABORTED_BY_CALLBACK
    }
    return 0;
}

// Keeps the reason phrase of the last status line (redirects and 100-continue add more).
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        const auto parts = line.split(' ');
        exchange->reason = parts.size() > 2
                               ? line.mid(parts[0].size() + parts[1].size() + 2, kMaxReason)
                               : QByteArray();
    }
    return size * count;
}

// The extra CA goes into the store that already holds the system's authorities, so a
// private CA adds trust without taking the public ones away.
CURLcode onSslContext(CURL*, void* sslContext, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (!store || X509_STORE_load_locations(store, exchange->caFile.constData(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

QString fallbackReason(long status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "HTTP status " + QString::number(status);
    }
}

QString errorText(long number, const QString& reason)
{
    return "ErrNo: " + QString::number(number) + " - " + reason;
}

struct CurlDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

CWebTransport::CWebTransport()
{
    ensureCurlGlobal();
}

CWebTransport::~CWebTransport() = default;

QString CWebTransport::scrub(QString text, const QString& request) const
{
    if (!password_.isEmpty()) {
        text.replace(password_, "***");
        const QString basic =
            QString::fromLatin1((userName_ + ':' + password_).toLatin1().toBase64());
        text.replace(basic, "***");
    }
    if (!request.isEmpty())
        text.replace(request, "***");
    const auto query = pagePath_.indexOf('?');
    if (query >= 0 && query + 1 < pagePath_.size())
        text.replace(pagePath_.mid(query + 1), "***");
    return text;
}

QString CWebTransport::ErrorExcerpt(const QString& reply) const
{
    // Scrubbed before the cut, so no secret is left half there; the part scrubbed is
    // bounded, so a huge reply costs no more than a small one.
    const qsizetype longest = qMax(password_.size(), pagePath_.size()) * 2 + userName_.size();
    QString text = scrub(reply.left(kExcerptChars + longest), QString());
    if (text.size() <= kExcerptChars && reply.size() <= kExcerptChars + longest)
        return text;
    return text.left(kExcerptChars) +
           QStringLiteral("... (%1 characters in all)").arg(reply.size());
}

bool CWebTransport::Send(int mode, QString& data, bool& errorFlag)
{
    const QString request = data;
    errorFlag = true;
    cancelled_ = false;

    // A host with a scheme, user part or path in it would send the account elsewhere.
    static const QRegularExpression hostForm(
        R"(^[A-Za-z0-9._\-]+(:[0-9]{1,5})?$|^\[[0-9A-Fa-f:.]+\](:[0-9]{1,5})?$)");
    if (!hostForm.match(serverName_).hasMatch()) {
        data = errorText(CURLE_URL_MALFORMAT, "Invalid server name");
        return false;
    }
    QString path = pagePath_;
    if (!path.startsWith('/'))
        path.prepend('/');
    const QByteArray url = (QString(ssl_ ? "https://" : "http://") + serverName_ + path).toLatin1();

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        data = errorText(CURLE_FAILED_INIT, "Could not start the request");
        return false;
    }
    CURL* c = curl.get();

    Exchange exchange;
    exchange.caFile = caFile_.toLocal8Bit();
    exchange.maxBody = maxReplyBytes_;
    exchange.cancelCheck = &cancelCheck_;
    const QByteArray body = request.toLatin1();
    // The account travels in the system's Latin-1, like the request.
    const QByteArray user = userName_.toLatin1();
    const QByteArray password = password_.toLatin1();
    const QByteArray modeHeader = "X-Qlv-Mode: " + QByteArray::number(mode);

    QByteArray noProxy = qgetenv("no_proxy");
    if (noProxy.isEmpty())
        noProxy = qgetenv("NO_PROXY");
    noProxy += noProxy.isEmpty() ? "" : ",";
    noProxy += "localhost,127.0.0.1,::1";

    curl_slist* rawHeaders = nullptr;
    rawHeaders = curl_slist_append(rawHeaders, "Content-Type: text/xml");
    rawHeaders = curl_slist_append(rawHeaders, modeHeader.constData());
    rawHeaders = curl_slist_append(rawHeaders, "Expect:");
    std::unique_ptr<curl_slist, SlistDeleter> headers(rawHeaders);

    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &exchange);
    }
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs_));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs_));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes_));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(lowSpeedBytes_));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedSeconds_));
    if (cancelCheck_) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &exchange);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        QString reason = curlError[0] ? QString::fromLatin1(curlError).trimmed()
                                      : QString::fromLatin1(curl_easy_strerror(result));
        if (result == CURLE_SSL_CACERT_BADFILE && !caFile_.isEmpty())
            reason = "The CA file cannot be read: " + caFile_;
        if (exchange.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            reason =
                QStringLiteral("The server's reply is larger than %1 bytes").arg(maxReplyBytes_);
        if (result == CURLE_OPERATION_TIMEDOUT && !exchange.cancelled &&
            reason.contains(QLatin1String("too slow")))
            reason = QStringLiteral("The server's reply came too slowly (less than %1 bytes a "
                                    "second for %2 seconds)")
                         .arg(lowSpeedBytes_)
                         .arg(lowSpeedSeconds_);
        if (exchange.cancelled) {
            cancelled_ = true;
            reason = QStringLiteral("Cancelled by the user");
        }
        data = scrub(errorText(result, reason), request);
        return false;
    }

    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &exchange.status);
    if (exchange.status != 200) {
        QString reason = QString::fromLatin1(exchange.reason).trimmed();
        if (reason.isEmpty())
            reason = fallbackReason(exchange.status);
        data = scrub(errorText(exchange.status, reason), request);
        return false;
    }

    data = QString::fromLatin1(exchange.body);
    errorFlag = false;
    return true;
}
