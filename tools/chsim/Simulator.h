#pragma once

#include "tools/chsim/Page.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace chsim {

// A fault switch of one page (or of every page, path "*").
struct Fault
{
    // TakeThenDrop: the page does its work, then the connection closes without a reply.
    // Echo: a body that is no XML and holds the account's password; Huge: a body of size
    // bytes; Endless: a body that never ends; Trickle: one byte every delayMs, for ever.
    enum Kind {
        None,
        Unauthorized,
        ServerError,
        Drop,
        BadBody,
        Delay,
        TakeThenDrop,
        Echo,
        Huge,
        Endless,
        Trickle
    };
    Kind kind = None;
    int delayMs = 0;
    long long size = 0;
    int remaining = -1; // requests it still applies to; -1 for ever
};

struct RecordedRequest
{
    std::string path;
    int mode = -1;
    std::string user;
    std::string body;
    std::string contentType;
    int status = 0; // 0 while pending or when the connection was dropped
};

// The simulated clearinghouse: the page table behind HTTP Basic authentication, fault
// switches and a record of requests, with the control pages under "/_control/".
class Simulator
{
public:
    Simulator(std::map<std::string, std::string> accounts, std::string dataDir);

    void install(httplib::Server& server);
    // Ends pending delays so the server can stop at once.
    void shutdown();

private:
    void servePage(const httplib::Request& req, httplib::Response& res);
    void control(const httplib::Request& req, httplib::Response& res);
    Fault takeFault(const std::string& lowerPath);
    size_t record(RecordedRequest entry);
    void setStatus(size_t index, int status);
    std::string requestsJson();
    // False when the wait was cut short by shutdown.
    bool sleepFor(int ms);

    SimState state_;
    std::mutex mutex_; // faults_, requests_, stopping_
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, Fault> faults_;
    std::vector<RecordedRequest> requests_;
};

std::string toLower(std::string s);

} // namespace chsim
