// The catalog page: one chunk of a catalog file per post (clearinghouse/CatalogFormat.h).
// Chunks of one FileToken must come in block order from 1; the last one completes the
// catalog, which is recorded. Each chunk is answered with <Reply EC="0" ED="…"/>; one out
// of order, of another account's file or not in the chunk form gets EC 2 or 3.
// "POST /_control/catalogs":
//   refuse=N   the next N chunks are refused (EC 31); -1 for ever, 0 off
//   after=K    with refuse: K chunks are taken before the refusals begin
//   reset=1    forget the catalogs and the chunks in progress
//   list=1     answers one line per completed catalog, in order:
//              user TAB DocID TAB FileName TAB blocks TAB rows
#include "clearinghouse/CatalogFormat.h"
#include "tools/chsim/Page.h"
#include "tools/chsim/pages/XmlReply.h"

#include <pugixml.hpp>

#include <map>
#include <vector>

namespace {

struct Catalog
{
    std::string user;
    std::string docId;
    std::string fileName;
    int blocks = 0;
    int received = 0;
    std::vector<std::string> rows;
};

struct CatalogStore
{
    std::map<std::string, Catalog> inProgress; // by FileToken
    std::vector<Catalog> completed;
    int acceptFirst = 0;
    int refuse = 0;
};

chsim::PageReply receiveChunk(const chsim::PageRequest& request, chsim::SimState& state)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(request.body.data(), request.body.size(), pugi::parse_default,
                         pugi::encoding_latin1) ||
        std::string(doc.document_element().name()) != catalogformat::kRoot)
        return {200, chsim::replyXml("2", "Invalid catalog chunk"), "text/xml"};
    const auto root = doc.document_element();
    const std::string token = root.attribute(catalogformat::kFileToken).value();
    const int block = root.attribute(catalogformat::kBlock).as_int();
    const int blocks = root.attribute(catalogformat::kBlocks).as_int();
    if (token.empty() || block < 1 || blocks < block)
        return {200, chsim::replyXml("2", "Invalid catalog chunk"), "text/xml"};

    std::lock_guard lock(state.mutex);
    auto& store = state.slot<CatalogStore>();
    if (store.acceptFirst > 0) {
        --store.acceptFirst;
    } else if (store.refuse != 0) {
        if (store.refuse > 0)
            --store.refuse;
        return {200, chsim::replyXml("31", "Catalog chunk refused"), "text/xml"};
    }
    auto& catalog = store.inProgress[token];
    if (block == 1 && catalog.received == 0) {
        catalog.user = request.user;
        catalog.docId = root.attribute(catalogformat::kDocID).value();
        catalog.fileName = root.attribute(catalogformat::kFileName).value();
        catalog.blocks = blocks;
    }
    if (catalog.user != request.user || block != catalog.received + 1 || blocks != catalog.blocks) {
        if (catalog.received == 0)
            store.inProgress.erase(token);
        return {200, chsim::replyXml("3", "Catalog chunk out of order"), "text/xml"};
    }
    for (const auto& row : root.children(catalogformat::kRow))
        catalog.rows.emplace_back(row.text().get());
    catalog.received = block;
    const std::string answer =
        "Block " + std::to_string(block) + " of " + std::to_string(blocks) + " received";
    if (block == blocks) {
        store.completed.push_back(catalog);
        store.inProgress.erase(token);
    }
    return {200, chsim::replyXml("0", answer), "text/xml"};
}

chsim::PageReply controlCatalogs(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::lock_guard lock(state.mutex);
    auto& store = state.slot<CatalogStore>();
    for (const auto& [name, value] : request.params) {
        if (name == "refuse") {
            store.refuse = std::atoi(value.c_str());
        } else if (name == "after") {
            store.acceptFirst = std::atoi(value.c_str());
        } else if (name == "reset") {
            store = CatalogStore{};
        } else if (name == "list") {
            std::string out;
            for (const auto& c : store.completed)
                out += c.user + '\t' + c.docId + '\t' + c.fileName + '\t' +
                       std::to_string(c.blocks) + '\t' + std::to_string(c.rows.size()) + '\n';
            return {200, out, "text/plain"};
        } else {
            return {400, "unknown switch " + name, "text/plain"};
        }
    }
    return {200, "OK", "text/plain"};
}

CHSIM_PAGE(catalogformat::kPagePath, receiveChunk);
const chsim::ControlRegistration controlRegistration("catalogs", controlCatalogs);

} // namespace
