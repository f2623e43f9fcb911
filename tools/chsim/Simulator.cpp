#include "tools/chsim/Simulator.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>

namespace chsim {

std::vector<PageEntry>& pageTable()
{
    static std::vector<PageEntry> table;
    return table;
}

PageRegistration::PageRegistration(const char* path, PageHandler handler)
{
    pageTable().push_back({toLower(path), std::move(handler)});
}

std::vector<PageEntry>& controlTable()
{
    static std::vector<PageEntry> table;
    return table;
}

ControlRegistration::ControlRegistration(const char* name, PageHandler handler)
{
    controlTable().push_back({toLower(name), std::move(handler)});
}

std::string toLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

namespace {

bool parseKind(const std::string& text, Fault::Kind& kind)
{
    static const std::map<std::string, Fault::Kind> kinds = {
        {"none", Fault::None},
        {"401", Fault::Unauthorized},
        {"500", Fault::ServerError},
        {"drop", Fault::Drop},
        {"badbody", Fault::BadBody},
        {"delay", Fault::Delay},
        {"takedrop", Fault::TakeThenDrop},
        {"echo", Fault::Echo},
        {"huge", Fault::Huge},
        {"endless", Fault::Endless},
        {"trickle", Fault::Trickle},
    };
    const auto it = kinds.find(toLower(text));
    if (it == kinds.end())
        return false;
    kind = it->second;
    return true;
}

// The Basic credentials of a request; false when there are none.
bool basicCredentials(const httplib::Request& req, std::string& user, std::string& password)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string scheme = "basic ";
    if (header.size() <= scheme.size() || toLower(header.substr(0, scheme.size())) != scheme)
        return false;
    const QByteArray decoded =
        QByteArray::fromBase64(QByteArray::fromStdString(header.substr(scheme.size())));
    const auto colon = decoded.indexOf(':');
    if (colon < 0)
        return false;
    user = decoded.left(colon).toStdString();
    password = decoded.mid(colon + 1).toStdString();
    return true;
}

// Closes the client's connection under the server's feet, so the client gets no reply at
// all. A TLS request knows its socket; a plain one is found by its two ends.
void dropConnection(const httplib::Request& req)
{
    if (req.ssl) {
        ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
        return;
    }
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in peer{}, local{};
        socklen_t peerLen = sizeof peer, localLen = sizeof local;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            peer.sin_family != AF_INET)
            continue;
        if (ntohs(peer.sin_port) == req.remote_port && ntohs(local.sin_port) == req.local_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

void unauthorized(httplib::Response& res)
{
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"chsim\"");
    res.set_content("Unauthorized", "text/plain");
}

} // namespace

Simulator::Simulator(std::map<std::string, std::string> accounts, std::string dataDir)
{
    state_.accounts = std::move(accounts);
    state_.dataDir = std::move(dataDir);
}

void Simulator::install(httplib::Server& server)
{
    server.Get("/_control/.*",
               [this](const httplib::Request& req, httplib::Response& res) { control(req, res); });
    server.Post("/_control/.*",
                [this](const httplib::Request& req, httplib::Response& res) { control(req, res); });
    server.Post(
        ".*", [this](const httplib::Request& req, httplib::Response& res) { servePage(req, res); });
}

void Simulator::shutdown()
{
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
}

bool Simulator::sleepFor(int ms)
{
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

Fault Simulator::takeFault(const std::string& lowerPath)
{
    std::lock_guard lock(mutex_);
    for (const std::string& key : {lowerPath, std::string("*")}) {
        auto it = faults_.find(key);
        if (it == faults_.end())
            continue;
        Fault fault = it->second;
        if (it->second.remaining > 0 && --it->second.remaining == 0)
            faults_.erase(it);
        return fault;
    }
    return {};
}

size_t Simulator::record(RecordedRequest entry)
{
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(entry));
    return requests_.size() - 1;
}

void Simulator::setStatus(size_t index, int status)
{
    std::lock_guard lock(mutex_);
    if (index < requests_.size())
        requests_[index].status = status;
}

void Simulator::servePage(const httplib::Request& req, httplib::Response& res)
{
    const std::string lowerPath = toLower(req.path);
    RecordedRequest entry;
    entry.path = req.path;
    entry.body = req.body;
    entry.contentType = req.get_header_value("Content-Type");
    const std::string modeText = req.get_header_value("X-Qlv-Mode");
    entry.mode = modeText == "0" ? 0 : modeText == "1" ? 1 : -1;

    std::string user, password;
    const bool hasCredentials = basicCredentials(req, user, password);
    entry.user = user;
    // Recorded on arrival, so a client that gave up waiting still finds its request.
    const size_t index = record(entry);
    const auto finish = [&](int status) { setStatus(index, status); };

    const auto page = std::find_if(pageTable().begin(), pageTable().end(),
                                   [&](const PageEntry& e) { return e.path == lowerPath; });
    if (page == pageTable().end()) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return finish(404);
    }

    PageRequest request;
    request.path = req.path;
    request.params.insert(req.params.begin(), req.params.end());
    request.mode = entry.mode;
    request.body = req.body;

    const Fault fault = takeFault(lowerPath);
    if (fault.kind == Fault::Delay && !sleepFor(fault.delayMs)) {
        dropConnection(req);
        return finish(0);
    }
    if (fault.kind == Fault::Drop) {
        dropConnection(req);
        return finish(0);
    }

    bool known = false;
    {
        std::lock_guard lock(state_.mutex);
        const auto account = state_.accounts.find(user);
        known = hasCredentials && account != state_.accounts.end() && account->second == password;
    }
    if (!known || fault.kind == Fault::Unauthorized) {
        unauthorized(res);
        return finish(401);
    }
    if (fault.kind == Fault::ServerError) {
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
        return finish(500);
    }
    if (fault.kind == Fault::BadBody) {
        res.status = 200;
        res.set_content("<<garbled reply", "text/xml");
        return finish(200);
    }

    if (fault.kind == Fault::Echo) {
        res.status = 200;
        res.set_content("<<garbled reply for " + user + " with " + password, "text/xml");
        return finish(200);
    }
    if (fault.kind == Fault::Huge) {
        res.status = 200;
        res.set_content(std::string(size_t(std::max(0LL, fault.size)), 'x'), "text/xml");
        return finish(200);
    }
    if (fault.kind == Fault::Endless || fault.kind == Fault::Trickle) {
        // Goes on until the client hangs up or the simulator stops.
        const int pauseMs = fault.kind == Fault::Trickle ? std::max(1, fault.delayMs) : 0;
        res.status = 200;
        res.set_chunked_content_provider("text/xml",
                                         [this, pauseMs](size_t, httplib::DataSink& sink) {
                                             static const std::string block(64 * 1024, 'x');
                                             if (pauseMs > 0)
                                                 return sleepFor(pauseMs) && sink.write("x", 1);
                                             return sink.write(block.data(), block.size());
                                         });
        return finish(200);
    }

    request.user = user;
    request.password = password;
    const PageReply reply = page->handler(request, state_);
    if (fault.kind == Fault::TakeThenDrop) {
        dropConnection(req);
        return finish(0);
    }
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
    finish(reply.status);
}

std::string Simulator::requestsJson()
{
    std::lock_guard lock(mutex_);
    QJsonArray list;
    for (const RecordedRequest& r : requests_) {
        list.append(QJsonObject{
            {"path", QString::fromStdString(r.path)},
            {"mode", r.mode},
            {"user", QString::fromLatin1(r.user.data(), static_cast<qsizetype>(r.user.size()))},
            {"body", QString::fromLatin1(r.body.data(), static_cast<qsizetype>(r.body.size()))},
            {"contentType", QString::fromStdString(r.contentType)},
            {"status", r.status},
        });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString();
}

void Simulator::control(const httplib::Request& req, httplib::Response& res)
{
    const std::string command = toLower(req.path.substr(std::string("/_control/").size()));
    if (command == "requests" && req.method == "GET") {
        res.set_content(requestsJson(), "application/json");
        return;
    }
    if (req.method != "POST") {
        res.status = 405;
        return;
    }
    if (command == "fault") {
        Fault fault;
        const std::string page = req.get_param_value("page");
        if (page.empty() || !parseKind(req.get_param_value("kind"), fault.kind)) {
            res.status = 400;
            res.set_content("page and kind (none, 401, 500, drop, takedrop, badbody, delay, echo, "
                            "huge, endless, trickle) are required",
                            "text/plain");
            return;
        }
        fault.delayMs = std::max(0, std::atoi(req.get_param_value("delayMs").c_str()));
        fault.size = std::atoll(req.get_param_value("size").c_str());
        if (req.has_param("count"))
            fault.remaining = std::atoi(req.get_param_value("count").c_str());
        std::lock_guard lock(mutex_);
        if (fault.kind == Fault::None || fault.remaining == 0)
            faults_.erase(toLower(page));
        else
            faults_[toLower(page)] = fault;
        res.set_content("OK", "text/plain");
        return;
    }
    if (command == "clear" || command == "reset") {
        std::lock_guard lock(mutex_);
        faults_.clear();
        if (command == "reset")
            requests_.clear();
        res.set_content("OK", "text/plain");
        return;
    }
    const auto page = std::find_if(controlTable().begin(), controlTable().end(),
                                   [&](const PageEntry& e) { return e.path == command; });
    if (page == controlTable().end()) {
        res.status = 404;
        return;
    }
    PageRequest request;
    request.path = req.path;
    request.params.insert(req.params.begin(), req.params.end());
    request.body = req.body;
    const PageReply reply = page->handler(request, state_);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

} // namespace chsim
