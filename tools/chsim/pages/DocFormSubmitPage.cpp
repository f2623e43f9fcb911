// The document page: a posted claim document (root DATA, one element per segment) is
// answered with <Reply EC="0" ED="…"/> and queues, for the posting account, an interchange
// acknowledgement (TA1) for its ISA13 and a notification with one error row per claim
// (CLM01) and a file report. An interchange that breaks the dental guide gets a TA1 that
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
#include "tools/chsim/pages/Mailbox.h"

#include <pugixml.hpp>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <vector>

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

std::string text(const pugi::xml_node& node)
{
    StringWriter w;
    node.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_latin1);
    return w.out;
}

std::string reply(const std::string& ec, const std::string& ed)
{
    pugi::xml_document doc;
    auto root = doc.append_child("Reply");
    root.append_attribute("EC") = ec.c_str();
    root.append_attribute("ED") = ed.c_str();
    return text(root);
}

std::string nineDigits(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%09d", n % 1000000000);
    return buf;
}

std::string stamp(const char* format)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

pugi::xml_node envelopeRoot(pugi::xml_document& doc, const std::string& docId,
                            const std::string& user, const std::string& controlNumber)
{
    auto env = doc.append_child(envelope::kRoot);
    auto header = env.append_child(envelope::kHeader);
    header.append_attribute(envelope::kDateTime) = stamp("%Y%m%d %H:%M:%S").c_str();
    header.append_attribute(envelope::kDocID) = docId.c_str();
    header.append_attribute(envelope::kUserName) = user.c_str();
    header.append_attribute(envelope::kControlNumber) = controlNumber.c_str();
    env.append_child(envelope::kValues);
    return env;
}

void addError(pugi::xml_node errors, const std::string& icn, const std::string& claim,
              const std::string& code, const std::string& message, const std::string& name)
{
    auto e = errors.append_child(envelope::kError);
    e.append_attribute("IntCtrlNumber") = icn.c_str();
    e.append_attribute("DocumentID") = "1";
    e.append_attribute("ReferenceNumber") = claim.c_str();
    e.append_attribute("ErrorCode") = code.c_str();
    e.append_attribute("ErrorMessage") = message.c_str();
    e.append_attribute("Name") = name.c_str();
    e.append_attribute("DataElement") = "CLM01";
    e.append_attribute("ErrorData") = claim.c_str();
    e.append_attribute("ErrorLevel") = "Claim";
    e.append_attribute("ErrorType") = code == "0" ? "Error" : "Info";
}

std::string ta1(const std::string& user, const std::string& control, const std::string& icn,
                bool withErrors, const std::string& reason = "Invalid interchange content")
{
    pugi::xml_document doc;
    auto env = envelopeRoot(doc, "0", user, control);
    auto body = env.append_child(envelope::kBody);
    body.append_attribute(envelope::kFileName) = ("TA1_" + control + ".TXT").c_str();
    body.append_attribute(envelope::kRowDelimiter) = "5";
    const std::string rows[] = {
        "ISA*00*          *00*          *ZZ*611231789      *ZZ*SUBMITTER      *" + stamp("%y%m%d") +
            "*" + stamp("%H%M") + "*U*00401*" + control + "*0*P*:",
        "TA1*" + icn + "*" + stamp("%y%m%d") + "*" + stamp("%H%M") + "*" +
            (withErrors ? "R*024" : "A*000"),
        "IEA*0*" + control};
    for (const auto& r : rows)
        body.append_child(envelope::kRow).text() = r.c_str();
    auto errors = env.append_child(envelope::kErrors);
    if (withErrors)
        addError(errors, icn, "", "0", reason, "ISA");
    return text(env);
}

std::string notification(const std::string& user, const std::string& control,
                         const std::string& icn, const std::vector<std::string>& claims,
                         const Mailbox& box)
{
    pugi::xml_document doc;
    auto env = envelopeRoot(doc, "7", user, control);
    auto value = env.child(envelope::kValues).append_child(envelope::kValue);
    value.append_attribute(envelope::kName) = "DocCode";
    value.text() = "QLVNOTIFMSG";
    auto errors = env.append_child(envelope::kErrors);
    int rejected = 0;
    for (const auto& claim : claims) {
        if (box.duplicate.count(claim)) {
            addError(errors, icn, claim, "0", "Claim is Rejected as a Duplicate Claim", "CLM");
            ++rejected;
        } else if (box.rejected.count(claim)) {
            addError(errors, icn, claim, "0", "Subscriber's member number is not valid", "NM1");
            ++rejected;
        } else {
            addError(errors, icn, claim, "1", "Claim accepted for processing", "CLM");
        }
    }

    auto report = env.append_child(envelope::kReport).append_child("FileReport");
    auto info = report.append_child("FileInfo");
    info.append_attribute("FileID") = control.c_str();
    info.append_attribute("DocumentName") = "837 Dental Claim";
    info.append_attribute("OrigFileName") = ("837_" + icn + ".xml").c_str();
    info.append_attribute("OrigFileDate") = stamp("%m/%d/%Y").c_str();
    info.append_attribute("SubmittedDate") = stamp("%m/%d/%Y").c_str();
    info.append_attribute("FileSize") = "1";
    info.append_attribute("ErrorCount") = std::to_string(rejected).c_str();
    info.append_child("Errors");
    auto interchange = info.append_child("Interchange");
    for (const char* a : {"SenderIDQualifier", "SenderID", "ReceiverIDQualifier", "ReceiverID"})
        interchange.append_attribute(a) = "ZZ";
    interchange.append_attribute("ControlNumber") = icn.c_str();
    interchange.append_attribute("IntDate") = stamp("%y%m%d").c_str();
    interchange.append_attribute("IntTime") = stamp("%H%M").c_str();
    interchange.append_attribute("AckRequested") = "1";
    interchange.append_attribute("UsageIndicator") = "P";
    interchange.append_child("Errors");
    auto summary = report.append_child("FileSummaryInfo");
    summary.append_attribute("Claims") = std::to_string(claims.size()).c_str();
    summary.append_attribute("TotalClaims") = "0.00";
    summary.append_attribute("Rejected") = std::to_string(rejected).c_str();
    summary.append_attribute("TotalRejected") = "0.00";
    summary.append_attribute("Accepted") = std::to_string(claims.size() - rejected).c_str();
    summary.append_attribute("TotalAccepted") = "0.00";
    return text(env);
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
    std::vector<std::string> claims;
    for (const auto& n : doc.select_nodes("//CLM/@CLM01"))
        claims.emplace_back(n.attribute().value());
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
    const auto now = std::chrono::steady_clock::now();
    const bool rejected = box.rejectInterchange || (box.checkGuide && !violation.empty());
    chsim::MailMessage ack{box.nextMessageId++,
                           ta1(user, nineDigits(box.nextControlNumber++), icn, rejected,
                               !box.checkGuide || violation.empty()
                                   ? std::string("Invalid interchange content")
                                   : "Invalid interchange content: " + violation),
                           now};
    auto& queue = box.messages[user];
    std::vector<chsim::MailMessage> out;
    if (box.sendAcknowledgement)
        out.push_back(ack);
    if (box.sendNotification && !rejected) {
        chsim::MailMessage note{
            box.nextMessageId++,
            notification(user, nineDigits(box.nextControlNumber++), icn, claims, box),
            now + std::chrono::milliseconds(box.notifyDelayMs)};
        out.insert(box.notifyFirst ? out.begin() : out.end(), note);
    }
    queue.insert(queue.end(), out.begin(), out.end());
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
