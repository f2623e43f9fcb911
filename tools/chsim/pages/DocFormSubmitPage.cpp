// The document page: a posted claim document (root DATA, one element per segment) is
// answered with <Reply EC="0" ED="…"/> and queues, for the posting account, an interchange
// acknowledgement (TA1) for its ISA13 and a notification with one error row per claim
// (CLM01), a file report and the values of the file naming (pages/Acknowledgements.h). An
// interchange that breaks the dental guide gets a TA1 that
// rejects it, naming the first rule broken, and no notification. "POST /_control/documents" sets
// the switches:
//   rejectInterchange=0|1   the TA1 reports errors
//   checkGuide=0|1          reject an interchange that breaks the dental guide (default 1)
//   rejected=C1,C2 duplicate=C3 processed=C1   claim results (processed is the default)
//   refuse=N [refuseText=T]  the next N documents are refused (-1 for ever, 0 off)
//   notifyDelayMs=N notifyFirst=0|1 notification=0|1 ack=0|1
//   reset=1                 switches and messages back to the start
//   replyNext=1 + body      the next document is answered with the body as it stands
//   held=1                  answers "held <n>", the interchanges taken for all accounts
// An interchange control number that the account posted before is answered as a duplicate
// and queues nothing again.
#include "claimfile/tests/GuideRules.h"
#include "clearinghouse/EnvelopeFormat.h"
#include "clearinghouse/PostReply.h"
#include "tools/chsim/Page.h"
#include "tools/chsim/pages/Acknowledgements.h"
#include "tools/chsim/pages/Mailbox.h"
#include "tools/chsim/pages/XmlReply.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

using chsim::Mailbox;

std::string reply(const std::string& ec, const std::string& ed)
{
    return chsim::replyXml(ec, ed);
}

// The claim document's segments: one element per segment, its data elements as attributes
// named after it (NM101, NM102, ...).
std::vector<chsim::Segment> segmentsOf(const pugi::xml_document& doc)
{
    std::vector<chsim::Segment> out;
    for (const auto& node : doc.select_nodes("//*")) {
        const auto e = node.node();
        const std::string id = e.name();
        chsim::Segment s{id};
        for (const auto& a : e.attributes()) {
            const std::string name = a.name();
            if (name.size() <= id.size() || name.compare(0, id.size(), id) != 0)
                continue;
            const size_t n = std::strtoul(name.c_str() + id.size(), nullptr, 10);
            if (n == 0 || n > 99)
                continue;
            if (s.size() <= n)
                s.resize(n + 1);
            s[n] = a.value();
        }
        out.push_back(std::move(s));
    }
    return out;
}

// A clearinghouse refuses an interchange that breaks the dental guide: the first rule
// broken, or empty text when the document keeps them all.
std::string guideViolation(const std::string& body)
{
    const QStringList errors =
        checkGuideRulesOfDocument(QString::fromLatin1(body.data(), qsizetype(body.size())));
    return errors.isEmpty() ? std::string() : errors.first().toLatin1().toStdString();
}

chsim::PageReply serveDocument(const chsim::PageRequest& request, chsim::SimState& state)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(request.body.data(), request.body.size(), pugi::parse_default,
                         pugi::encoding_latin1) ||
        std::string(doc.document_element().name()) != "DATA")
        return {200, reply("2", "Invalid document"), "text/xml"};
    const std::string icn = doc.select_node("//ISA/@ISA13").attribute().value();
    auto sent = chsim::describeInterchange(segmentsOf(doc), "837_" + icn + ".xml");
    sent.icn = icn;
    const std::string violation = guideViolation(request.body);

    std::lock_guard lock(state.mutex);
    auto& box = state.slot<Mailbox>();
    if (box.rawReplyNext) {
        box.rawReplyNext = false;
        return {200, box.rawReply, "text/xml"};
    }
    if (box.refuseDocuments != 0) {
        if (box.refuseDocuments > 0)
            --box.refuseDocuments;
        return {200, reply("12", box.refuseText), "text/xml"};
    }
    if (icn.empty())
        return {200, reply("3", "The document has no interchange control number"), "text/xml"};

    const std::string user = chsim::upper(request.user);
    if (!box.received[user].insert(icn).second)
        return {200,
                reply(postreply::kDuplicateInterchange,
                      "Duplicate interchange: control number " + icn + " was received before"),
                "text/xml"};
    const bool rejected = box.rejectInterchange || (box.checkGuide && !violation.empty());
    chsim::queueAnswers(box, user, sent, rejected,
                        !box.checkGuide || violation.empty()
                            ? std::string("Invalid interchange content")
                            : "Invalid interchange content: " + violation);
    return {200, reply(postreply::kAccepted, "Document received"), "text/xml"};
}

std::set<std::string> split(const std::string& list)
{
    std::set<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.insert(item);
    return out;
}

chsim::PageReply controlDocuments(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::lock_guard lock(state.mutex);
    auto& box = state.slot<Mailbox>();
    if (request.params.count("held")) {
        size_t held = 0;
        for (const auto& [user, icns] : box.received)
            held += icns.size();
        return {200, "held " + std::to_string(held), "text/plain"};
    }
    for (const auto& [name, value] : request.params) {
        if (name == "reset") {
            box = Mailbox{};
        } else if (name == "rejectInterchange") {
            box.rejectInterchange = value == "1";
        } else if (name == "checkGuide") {
            box.checkGuide = value != "0";
        } else if (name == "rejected") {
            for (const auto& c : split(value)) {
                box.rejected.insert(c);
                box.duplicate.erase(c);
            }
        } else if (name == "duplicate") {
            for (const auto& c : split(value)) {
                box.duplicate.insert(c);
                box.rejected.erase(c);
            }
        } else if (name == "processed") {
            for (const auto& c : split(value)) {
                box.rejected.erase(c);
                box.duplicate.erase(c);
            }
        } else if (name == "refuse") {
            box.refuseDocuments = std::atoi(value.c_str());
        } else if (name == "refuseText") {
            box.refuseText = value;
        } else if (name == "notifyDelayMs") {
            box.notifyDelayMs = std::atoi(value.c_str());
        } else if (name == "notifyFirst") {
            box.notifyFirst = value == "1";
        } else if (name == "replyNext") {
            box.rawReplyNext = value == "1";
            box.rawReply = request.body;
        } else if (name == "ack") {
            box.sendAcknowledgement = value == "1";
        } else if (name == "notification") {
            box.sendNotification = value == "1";
        } else {
            return {400, "unknown switch " + name, "text/plain"};
        }
    }
    return {200, "OK", "text/plain"};
}

CHSIM_PAGE("/QlvHIPAAEng/QlvDocFormSubmit.asp", serveDocument);
const chsim::ControlRegistration controlRegistration("documents", controlDocuments);

} // namespace
