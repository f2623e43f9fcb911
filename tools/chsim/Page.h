#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

// One page of the simulated clearinghouse is one handler registered by path in a table.
// A page file holds its handler and one CHSIM_PAGE line; the build picks up every file
// under pages/.
namespace chsim {

// What the server shares between pages. Pages lock `mutex` while they touch it.
struct SimState
{
    std::mutex mutex;
    // user name -> password (Latin-1), from the accounts file.
    std::map<std::string, std::string> accounts;
    // Access tokens handed out, with the user they belong to.
    std::map<std::string, std::string> tokens;
    // The data set folder (--data), empty when none was given.
    std::string dataDir;

    // State of a group of pages, one object per type, made on first use: pages that work
    // together (a post that queues messages, the list that hands them out) share a type
    // from a header of their own under pages/.
    template <class T> T& slot()
    {
        auto& p = slots_[std::type_index(typeid(T))];
        if (!p)
            p = std::make_shared<T>();
        return *std::static_pointer_cast<T>(p);
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> slots_;
};

struct PageRequest
{
    std::string path;                               // as the client sent it, without the query
    std::multimap<std::string, std::string> params; // the query, name -> value
    int mode = -1;                                  // X-Qlv-Mode, -1 when missing
    std::string user;                               // the authenticated account
    std::string password;                           // its password, as authenticated
    std::string body;                               // Latin-1 bytes as sent
};

struct PageReply
{
    int status = 200;
    std::string body;
    std::string contentType = "text/xml";
};

using PageHandler = std::function<PageReply(const PageRequest&, SimState&)>;

struct PageEntry
{
    std::string path; // lower case
    PageHandler handler;
};

std::vector<PageEntry>& pageTable();

struct PageRegistration
{
    PageRegistration(const char* path, PageHandler handler);
};

// Control commands of pages ("POST /_control/<name>"), for tests and scripts that set up
// what a page serves; no authentication, user and password stay empty.
std::vector<PageEntry>& controlTable();

struct ControlRegistration
{
    ControlRegistration(const char* name, PageHandler handler);
};

} // namespace chsim

#define CHSIM_CONCAT_(a, b) a##b
#define CHSIM_CONCAT(a, b) CHSIM_CONCAT_(a, b)
#define CHSIM_PAGE(path, handler)                                                                  \
    static const ::chsim::PageRegistration CHSIM_CONCAT(chsimPage_, __LINE__)(path, handler)
