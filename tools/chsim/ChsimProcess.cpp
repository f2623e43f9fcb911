/*
 * Runs the simulator as a child process for tests and steers it over HTTP. The constructor turns
 * the options into command-line arguments, starts the binary and takes the port from what the
 * child announces. Later calls use that port through one shared request helper, which builds a new
 * client each time and reports plain success or failure. The destructor ends the child, so its
 * lifetime is tied to the object's.
 */
#include "tools/chsim/ChsimProcess.h"

#include "platform/testsupport/AnnouncedPort.h"
#include "platform/testsupport/TestPaths.h"

#include <httplib.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace chsimtest {

namespace {
constexpr int kStartMs = 10000;
constexpr int kStopMs = 5000;
} // namespace

QString ChsimProcess::binaryPath()
{
    // An unset and an empty variable count the same: both fall back to the default path.
    const QByteArray fromEnv = qgetenv("CHSIM_BINARY");
    return fromEnv.isEmpty() ? testsupport::binaryDir() + "/bin/chsim"
                             : QString::fromLocal8Bit(fromEnv);
}

bool ChsimProcess::writeAccounts(const QString& path,
                                 const QList<QPair<QString, QString>>& userPasswords)
{
    QJsonArray accounts;
    for (const auto& [user, password] : userPasswords)
        accounts.append(QJsonObject{{"user", user}, {"password", password}});
    QFile file(path);
    // An empty account list still succeeds, because the enclosing object is written anyway; a
    // failed write returns -1 and so gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QJsonDocument(QJsonObject{{"accounts", accounts}}).toJson()) > 0;
}

ChsimProcess::ChsimProcess(const ChsimOptions& options) : options_(options)
{
    QStringList args{"--accounts", options.accountsFile, "--exit-with-parent"};
    if (!options.dataDir.isEmpty())
        args << "--data" << options.dataDir;
    if (ssl())
        args << "--cert" << options.certFile << "--key" << options.keyFile;
    // With a port of 0 or less the flag is left out, and port_ still comes from the announcement
    // below.
    if (options.port > 0)
        args << "--port" << QString::number(options.port);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(binaryPath(), args);
    port_ = testsupport::readAnnouncedPort(process_, kStartMs, "chsim", error_);
}

ChsimProcess::~ChsimProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills only after 5 s; with the second wait, destruction can block
    // for about 10 s.
    process_.terminate();
    if (!process_.waitForFinished(kStopMs)) {
        process_.kill();
        process_.waitForFinished(kStopMs);
    }
}

QString ChsimProcess::serverName() const
{
    return "127.0.0.1:" + QString::number(port_);
}

bool ChsimProcess::control(const char* method, const QString& command, const QString& query,
                           const QByteArray& body, QByteArray* reply)
{
    if (!isRunning())
        return false;
    std::unique_ptr<httplib::ClientImpl> client;
    if (ssl()) {
        auto sslClient = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
        // The server's own certificate serves as the CA, so a self-signed one passes the
        // verification enabled next.
        sslClient->set_ca_cert_path(options_.certFile.toLocal8Bit().constData());
        sslClient->enable_server_certificate_verification(true);
        client = std::move(sslClient);
    } else {
        client = std::make_unique<httplib::ClientImpl>("127.0.0.1", port_);
    }
    client->set_connection_timeout(2, 0);
    client->set_read_timeout(5, 0);
    client->set_write_timeout(5, 0);
    // Put together as a QString: GCC 12's optimiser takes "literal" + std::string&& for an
    // overlapping copy and stops an optimised build (-Werror=restrict).
    QString path = QStringLiteral("/_control/") + command;
    // The query is appended as is, so callers must percent-encode it first, giving for example
    // /_control/fault?page=a&kind=b&delayMs=0&count=2.
    if (!query.isEmpty())
        path += QLatin1Char('?') + query;
    const std::string target = path.toStdString();
    // Any method other than "GET" is sent as a POST; a GET ignores the body.
    const httplib::Result result =
        std::string(method) == "GET" ? client->Get(target.c_str())
                                     : client->Post(target.c_str(), body.toStdString(), "text/xml");
    // No response and a non-200 status both fail, leaving *reply untouched.
    if (!result || result->status != 200)
        return false;
    if (reply)
        *reply = QByteArray::fromStdString(result->body);
    return true;
}

bool ChsimProcess::setFault(const QString& page, const QString& kind, int delayMs, int count)
{
    QUrlQuery query;
    query.addQueryItem("page", page);
    query.addQueryItem("kind", kind);
    query.addQueryItem("delayMs", QString::number(delayMs));
    // A negative count omits the parameter, whereas 0 is sent explicitly.
    if (count >= 0)
        query.addQueryItem("count", QString::number(count));
    return control("POST", "fault", query.toString(QUrl::FullyEncoded), {}, nullptr);
}

bool ChsimProcess::clearFaults()
{
    return control("POST", "clear", {}, {}, nullptr);
}

bool ChsimProcess::reset()
{
    return control("POST", "reset", {}, {}, nullptr);
}

QJsonArray ChsimProcess::requests()
{
    QByteArray reply;
    // A failed call yields an empty array, as does a reply that isn't a JSON array, so callers
    // can't tell either from an empty list.
    if (!control("GET", "requests", {}, {}, &reply))
        return {};
    return QJsonDocument::fromJson(reply).array();
}

} // namespace chsimtest

namespace chsimtest {

bool ChsimProcess::controlPost(const QString& command, const QString& query, const QByteArray& body,
                               QByteArray* reply)
{
    return control("POST", command, query, body, reply);
}

} // namespace chsimtest
