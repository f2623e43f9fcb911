#include "clearinghouse/CFtpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <memory>
#include <mutex>

namespace {

// A listing longer than this is no listing of a drop folder.
constexpr qsizetype kMaxListingBytes = 16 * 1024 * 1024;

struct CurlDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

size_t toBuffer(char* data, size_t size, size_t count, void* user)
{
    auto* buffer = static_cast<QByteArray*>(user);
    const auto n = static_cast<qsizetype>(size * count);
    if (buffer->size() + n > kMaxListingBytes)
        return 0;
    buffer->append(data, n);
    return size * count;
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

size_t toFile(char* data, size_t size, size_t count, void* user)
{
    auto* file = static_cast<QFile*>(user);
    const auto n = static_cast<qint64>(size * count);
    return file->write(data, n) == n ? size * count : 0;
}

size_t fromFile(char* data, size_t size, size_t count, void* user)
{
    auto* file = static_cast<QFile*>(user);
    const qint64 n = file->read(data, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

CURLcode onSslContext(CURL*, void* sslContext, void* user)
{
    const auto* caFile = static_cast<QByteArray*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (!store || X509_STORE_load_locations(store, caFile->constData(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

struct CFtpClient::Session
{
    std::unique_ptr<CURL, CurlDeleter> curl{curl_easy_init()};
    char error[CURL_ERROR_SIZE] = {};
    QByteArray user, password, caFile, noProxy;
    const CFtpClient* owner = nullptr;

    // Every request of the session; curl_easy_reset keeps the open connection.
    void prepare(const QByteArray& url)
    {
        CURL* c = curl.get();
        curl_easy_reset(c);
        error[0] = 0;
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
        // Without these libcurl writes what it is not asked for to stdout.
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, discard);
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &caFile);
        }
        if (!user.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        }
        curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.constData());
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(owner->connectTimeoutMs_));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(kLowSpeedBytes));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kLowSpeedSeconds));
    }

    QString reason(CURLcode code) const
    {
        QString text = error[0] ? QString::fromLatin1(error).trimmed()
                                : QString::fromLatin1(curl_easy_strerror(code));
        if (!password.isEmpty())
            text.replace(QString::fromLatin1(password), QStringLiteral("***"));
        return text;
    }
};

CFtpClient::CFtpClient()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool CFtpClient::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")) ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool CFtpClient::fail(const QString& text)
{
    lastError_ = text;
    if (!password_.isEmpty())
        lastError_.replace(password_, QStringLiteral("***"));
    return false;
}

bool CFtpClient::open(Session& session)
{
    // A host with a scheme, user part or path in it would send the account elsewhere.
    static const QRegularExpression hostForm(R"(^[A-Za-z0-9._\-]+$|^\[[0-9A-Fa-f:.]+\]$)");
    if (!hostForm.match(server_).hasMatch())
        return fail(QStringLiteral("Invalid FTP server name: ") + server_.left(80));
    if (!session.curl)
        return fail(QStringLiteral("Could not start the FTP request"));
    session.owner = this;
    session.user = userName_.toLatin1();
    session.password = password_.toLatin1();
    session.caFile = caFile_.toLocal8Bit();
    session.noProxy = "localhost,127.0.0.1,::1";
    return true;
}

QByteArray CFtpClient::folderUrl() const
{
    QString folder = remoteFolder_;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QByteArray path;
    // A folder from the server's root is one CWD to "/" first; otherwise it is taken from
    // the account's home.
    if (folder.startsWith(QLatin1Char('/')))
        path = "/%2F";
    else
        path = "/";
    for (const auto& segment : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path += QUrl::toPercentEncoding(segment) + '/';
    const int port = port_ > 0 ? port_ : 21;
    return "ftp://" + server_.toLatin1() + ':' + QByteArray::number(port) + path;
}

bool CFtpClient::GetFiles(int maxFiles)
{
    lastError_.clear();
    fetched_.clear();
    skipped_.clear();
    const QString local = withSlash(localFolder_);
    if (local.isEmpty() || !QFileInfo(local).isDir())
        return fail(QStringLiteral("The local folder does not exist: ") + localFolder_);

    Session session;
    if (!open(session))
        return false;
    CURL* c = session.curl.get();
    const QByteArray folder = folderUrl();

    QByteArray listing;
    session.prepare(folder);
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &listing);
    if (const CURLcode rc = curl_easy_perform(c); rc != CURLE_OK)
        return fail(QStringLiteral("The FTP folder could not be listed: ") + session.reason(rc));

    QString mask = fileMask_.trimmed();
    if (mask.isEmpty() || mask == QLatin1String("*.*"))
        mask = QStringLiteral("*");
    const QRegularExpression pattern = QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive);
    QSet<QString> seen;
    for (const QByteArray& rawLine : listing.split('\n')) {
        const QString name = QString::fromLatin1(rawLine).remove(QLatin1Char('\r'));
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        if (!isPlainName(name)) {
            skipped_ << name;
            continue;
        }
        if (!pattern.match(name).hasMatch())
            continue;
        if (maxFiles > 0 && fetched_.size() >= maxFiles)
            break;
        if (QFileInfo::exists(local + name)) {
            skipped_ << name;
            continue;
        }

        QTemporaryFile part(local + QStringLiteral(".ftp-XXXXXX"));
        if (!part.open())
            return fail(QStringLiteral("Cannot write in ") + local + QStringLiteral(": ") +
                        part.errorString());
        const QByteArray fileUrl = folder + QUrl::toPercentEncoding(name);
        session.prepare(fileUrl);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, static_cast<QFile*>(&part));
        const CURLcode rc = curl_easy_perform(c);
        if (rc == CURLE_REMOTE_FILE_NOT_FOUND) {
            skipped_ << name; // a folder, or gone since the listing
            continue;
        }
        if (rc != CURLE_OK)
            return fail(
                QStringLiteral("%1 could not be fetched: %2").arg(name, session.reason(rc)));
        if (!part.flush() || !part.rename(local + name))
            return fail(QStringLiteral("%1 could not be saved in %2: %3")
                            .arg(name, local, part.errorString()));
        part.setAutoRemove(false);
        fetched_ << name;

        if (transferFlag_) {
            std::unique_ptr<curl_slist, SlistDeleter> dele(
                curl_slist_append(nullptr, ("DELE " + name.toLatin1()).constData()));
            session.prepare(fileUrl);
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(c, CURLOPT_POSTQUOTE, dele.get());
            if (const CURLcode drc = curl_easy_perform(c); drc != CURLE_OK)
                return fail(QStringLiteral("%1 was fetched but could not be removed from the "
                                           "server: %2")
                                .arg(name, session.reason(drc)));
        }
    }
    return true;
}

bool CFtpClient::PutFile(const QString& localName, const QString& remoteName)
{
    lastError_.clear();
    if (!isPlainName(localName) || !isPlainName(remoteName))
        return fail(QStringLiteral("Refused file name: ") +
                    (isPlainName(localName) ? remoteName : localName).left(80));
    QFile file(withSlash(localFolder_) + localName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(localName + QStringLiteral(" cannot be read: ") + file.errorString());

    Session session;
    if (!open(session))
        return false;
    CURL* c = session.curl.get();
    session.prepare(folderUrl() + QUrl::toPercentEncoding(remoteName));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, fromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, static_cast<QFile*>(&file));
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    if (const CURLcode rc = curl_easy_perform(c); rc != CURLE_OK)
        return fail(QStringLiteral("%1 could not be put on the server: %2")
                        .arg(remoteName, session.reason(rc)));
    return true;
}
