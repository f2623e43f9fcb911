// The message list: "<RQ><RH UN= SZ= MM= CP=/><MsgIDs><Msg ID=/>…</MsgIDs>…</RQ>" first
// removes every acknowledged message of the account (the ids of every MsgIDs element),
// then lists up to SZ ready messages as <Msg MsgID=><Envelope>…</Envelope></Msg> under
// <Messages EC="0" MoreMsgs=…>. "POST /_control/messages" sets:
//   pageSize=N     list at most N per reply (0: the request's SZ)
//   alwaysMore=0|1 every reply says MoreMsgs="True" (a server that never ends)
//   user=U + body  queue the body (an Envelope element) for account U, ready at once
//   clear=1        forget every message
//   release=1      every delayed message is ready now
// and answers "count <n>" with the number of messages still waiting for every account.
#include "tools/chsim/Page.h"
#include "tools/chsim/pages/Mailbox.h"

#include <pugixml.hpp>

#include <algorithm>
#include <set>

namespace {

using chsim::Mailbox;

struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), size);
    }
};

chsim::PageReply serveList(const chsim::PageRequest& request, chsim::SimState& state)
{
    pugi::xml_document rq;
    if (!rq.load_buffer(request.body.data(), request.body.size(), pugi::parse_default,
                        pugi::encoding_latin1) ||
        std::string(rq.document_element().name()) != "RQ")
        return {200, "<Messages EC=\"2\" ED=\"Invalid request\" MoreMsgs=\"False\"/>", "text/xml"};
    const auto root = rq.document_element();
    int size = root.child("RH").attribute("SZ").as_int(200);

    std::set<int> acknowledged;
    for (const auto& ids : root.children("MsgIDs"))
        for (const auto& msg : ids.children("Msg"))
            acknowledged.insert(msg.attribute("ID").as_int(0));

    std::lock_guard lock(state.mutex);
    auto& box = state.slot<Mailbox>();
    if (box.pageSize > 0)
        size = box.pageSize;
    auto& queue = box.messages[chsim::upper(request.user)];
    queue.erase(
        std::remove_if(queue.begin(), queue.end(),
                       [&](const chsim::MailMessage& m) { return acknowledged.count(m.id) > 0; }),
        queue.end());

    const auto now = std::chrono::steady_clock::now();
    pugi::xml_document reply;
    auto list = reply.append_child("Messages");
    list.append_attribute("EC") = "0";
    auto more = list.append_attribute("MoreMsgs");
    int listed = 0;
    int ready = 0;
    for (const auto& m : queue) {
        if (m.readyAt > now)
            continue;
        ++ready;
        if (listed >= size)
            continue;
        pugi::xml_document env;
        if (!env.load_buffer(m.envelope.data(), m.envelope.size(), pugi::parse_default,
                             pugi::encoding_latin1))
            continue;
        auto item = list.append_child("Msg");
        item.append_attribute("MsgID") = m.id;
        item.append_copy(env.document_element());
        ++listed;
    }
    more = (box.alwaysMore || ready > listed) ? "True" : "False";
    StringWriter w;
    reply.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_latin1);
    return {200, w.out, "text/xml"};
}

chsim::PageReply controlMessages(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::lock_guard lock(state.mutex);
    auto& box = state.slot<Mailbox>();
    std::string user;
    for (const auto& [name, value] : request.params) {
        if (name == "pageSize")
            box.pageSize = std::atoi(value.c_str());
        else if (name == "alwaysMore")
            box.alwaysMore = value == "1";
        else if (name == "clear")
            box.messages.clear();
        else if (name == "release")
            for (auto& [u, q] : box.messages)
                for (auto& m : q)
                    m.readyAt = std::chrono::steady_clock::now();
        else if (name == "user")
            user = chsim::upper(value);
        else
            return {400, "unknown switch " + name, "text/plain"};
    }
    if (!user.empty() && !request.body.empty()) {
        pugi::xml_document check;
        if (!check.load_buffer(request.body.data(), request.body.size(), pugi::parse_default,
                               pugi::encoding_latin1))
            return {400, "the body is no XML", "text/plain"};
        box.messages[user].push_back(
            {box.nextMessageId++, request.body, std::chrono::steady_clock::now()});
    }
    size_t waiting = 0;
    for (const auto& [u, q] : box.messages)
        waiting += q.size();
    return {200, "count " + std::to_string(waiting), "text/plain"};
}

CHSIM_PAGE("/qlvhipaaeng/QlvDirList.asp", serveList);
const chsim::ControlRegistration controlRegistration("messages", controlMessages);

} // namespace
