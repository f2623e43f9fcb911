// The document list of the connector: "<Rq UN=…/>" (UN the authenticated account) is
// answered with "<Docs EC="0" ED="">" and one "<Document ID= Code= Name= IsCatalog=
// BodyFormat=/>" per document type of the account. "POST /_control/intdocs" with a body
// serves that body as it stands from then on; an empty body goes back to the built-in list.
#include "tools/chsim/Page.h"
#include "tools/chsim/pages/Mailbox.h"

#include <pugixml.hpp>

namespace {

struct IntDocs
{
    std::string reply; // empty: the built-in list
};

const char* const kBuiltInList =
    "<Docs EC=\"0\" ED=\"\">"
    "<Document ID=\"0\" Code=\"X12\" Name=\"X12 Documents\" IsCatalog=\"0\" BodyFormat=\"0\"/>"
    "<Document ID=\"7\" Code=\"QLVNOTIFMSG\" Name=\"Notification Message\" IsCatalog=\"0\" "
    "BodyFormat=\"0\"/>"
    "<Document ID=\"12\" Code=\"PRACTICERPT\" Name=\"Practice Report\" IsCatalog=\"0\" "
    "BodyFormat=\"0\"/>"
    "<Document ID=\"15\" Code=\"ATTACHMENT\" Name=\"Claim Attachment\" IsCatalog=\"0\" "
    "BodyFormat=\"1\"/>"
    "<Document ID=\"20\" Code=\"FEECATALOG\" Name=\"Fee Catalog\" IsCatalog=\"1\" "
    "BodyFormat=\"0\"/>"
    "</Docs>";

chsim::PageReply serveDocumentList(const chsim::PageRequest& request, chsim::SimState& state)
{
    pugi::xml_document rq;
    if (!rq.load_buffer(request.body.data(), request.body.size(), pugi::parse_default,
                        pugi::encoding_latin1) ||
        std::string(rq.document_element().name()) != "Rq")
        return {200, "<Docs EC=\"2\" ED=\"Invalid request\"/>", "text/xml"};
    if (chsim::upper(rq.document_element().attribute("UN").value()) != chsim::upper(request.user))
        return {200, "<Docs EC=\"3\" ED=\"The request names another account\"/>", "text/xml"};
    std::lock_guard lock(state.mutex);
    const auto& docs = state.slot<IntDocs>();
    return {200, docs.reply.empty() ? kBuiltInList : docs.reply, "text/xml"};
}

chsim::PageReply controlDocumentList(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::lock_guard lock(state.mutex);
    state.slot<IntDocs>().reply = request.body;
    return {200, "OK", "text/plain"};
}

CHSIM_PAGE("/qlvhipaaeng/QlvGetIntDocs.asp", serveDocumentList);
const chsim::ControlRegistration controlRegistration("intdocs", controlDocumentList);

} // namespace
