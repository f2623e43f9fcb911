// The synchronisation page: the request "<Req RequestID= LastUpdate= UN= PB=/>" is
// answered with the rows of that request that changed at or after LastUpdate (all rows
// for an empty LastUpdate). Rows come from the data set ("<dataDir>/sync/<name>.xml") or
// from what a test set with "POST /_control/sync?request=N" (body: the reply document;
// an empty body goes back to the data set). A row's "_changed" attribute ("yyyy-mm-dd
// HH:MM:SS", default "2001-01-01 00:00:00") is the simulator's own and never sent.
#include "tools/chsim/Page.h"

#include <pugixml.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace {

struct SyncData
{
    std::map<int, std::string> overrides; // request number -> reply document
};

const char* fileName(int request)
{
    switch (request) {
    case 1:
        return "icd9.xml";
    case 2:
        return "procedures.xml";
    case 3:
        return "entities.xml";
    case 4:
        return "providers.xml";
    case 5:
        return "chsettings.xml";
    }
    return nullptr;
}

struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), size);
    }
};

chsim::PageReply serveSync(const chsim::PageRequest& request, chsim::SimState& state)
{
    pugi::xml_document req;
    if (!req.load_buffer(request.body.data(), request.body.size(), pugi::parse_default,
                         pugi::encoding_latin1) ||
        std::string(req.document_element().name()) != "Req")
        return {400, "not a synchronisation request", "text/plain"};
    const auto root = req.document_element();
    const int number = root.attribute("RequestID").as_int(0);
    const std::string lastUpdate = root.attribute("LastUpdate").value();
    if (!fileName(number))
        return {400, "unknown RequestID", "text/plain"};

    std::string source;
    std::string dataDir;
    {
        std::lock_guard lock(state.mutex);
        auto& data = state.slot<SyncData>();
        const auto it = data.overrides.find(number);
        if (it != data.overrides.end())
            source = it->second;
        dataDir = state.dataDir;
    }
    if (source.empty() && !dataDir.empty()) {
        std::ifstream in(dataDir + "/sync/" + fileName(number), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        source = text.str();
    }
    pugi::xml_document rows;
    if (source.empty() || !rows.load_buffer(source.data(), source.size()))
        rows.load_string("<Rows/>");

    pugi::xml_document reply;
    auto out = reply.append_child(rows.document_element().name());
    for (const auto& row : rows.document_element().children()) {
        if (row.type() != pugi::node_element)
            continue;
        const auto changedAttr = row.attribute("_changed");
        const std::string changed = changedAttr ? changedAttr.value() : "2001-01-01 00:00:00";
        if (!lastUpdate.empty() && changed < lastUpdate)
            continue;
        auto copy = out.append_copy(row);
        copy.remove_attribute("_changed");
    }
    StringWriter w;
    reply.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_latin1);
    return {200, w.out, "text/xml"};
}

chsim::PageReply controlSync(const chsim::PageRequest& request, chsim::SimState& state)
{
    const auto it = request.params.find("request");
    const int number = it == request.params.end() ? 0 : std::atoi(it->second.c_str());
    if (!fileName(number))
        return {400, "request=1..5 is required", "text/plain"};
    if (!request.body.empty()) {
        pugi::xml_document check;
        if (!check.load_buffer(request.body.data(), request.body.size()))
            return {400, "the body is no XML", "text/plain"};
    }
    std::lock_guard lock(state.mutex);
    auto& data = state.slot<SyncData>();
    if (request.body.empty())
        data.overrides.erase(number);
    else
        data.overrides[number] = request.body;
    return {200, "OK", "text/plain"};
}

const chsim::ControlRegistration controlRegistration("sync", controlSync);

} // namespace

CHSIM_PAGE("/qlvhipaaeng/Nuvrel.asp", serveSync);
