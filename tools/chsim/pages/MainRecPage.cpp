// The connector's main receiving page: one envelope part (clearinghouse/EnvelopeFormat.h)
// per post, with the transfer escapes of a plain body ("|Y" for "&", "|n" for "ñ", …)
// undone first. A part whose header lacks DocID, UserName or ControlNumber, whose UserName
// is another account, or whose values lack PartNumber, PartTotal or FileToken is refused;
// a row that is a formatted body's reference must name a committed upload of the
// account. Accepted parts are
// answered with <Reply EC="0" ED="Part received"/> and recorded; the last part of an X12
// interchange queues its TA1 and notification (pages/Acknowledgements.h), once per control
// number of the account. "POST /_control/mainrec":
//   refuse=N [refuseText=T]  the next N parts are refused (EC 12); -1 for ever, 0 off
//   acceptFirst=K            with refuse: K parts are taken before the refusals begin
//   reset=1                  forget the parts and the uploads
//   list=1                   answers the recorded parts as JSON (below)
// Each listed part: user, docId, userName, controlNumber, dateTime, fileName, fileSize,
// rowDelimiter, values (name -> value) and rows.
#include "clearinghouse/EnvelopeFormat.h"
#include "tools/chsim/Page.h"
#include "tools/chsim/pages/Acknowledgements.h"
#include "tools/chsim/pages/ConnectorInbox.h"
#include "tools/chsim/pages/Mailbox.h"
#include "tools/chsim/pages/XmlReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <pugixml.hpp>

namespace {

using chsim::ConnectorInbox;

using chsim::replyXml;

// The escapes of a plain body undone, on Latin-1 bytes. "|Y" stood for "&amp;" and for a
// bare "&"; before a character reference or a quote entity it was the bare one.
std::string unescapeBody(const std::string& s)
{
    static const std::map<char, std::string> letters = {
        {'N', "\xD1"}, {'a', "\xE1"}, {'e', "\xE9"}, {'i', "\xED"}, {'o', "\xF3"},
        {'u', "\xFA"}, {'n', "\xF1"}, {'A', "\xC1"}, {'E', "\xC9"}, {'I', "\xCD"},
        {'O', "\xD3"}, {'U', "\xDA"}, {'G', "&gt;"}, {'L', "&lt;"}};
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '|' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[i + 1];
        if (c == 'Y') {
            const std::string rest = s.substr(i + 2, 5);
            const bool bare = rest.rfind("#", 0) == 0 || rest.rfind("quot;", 0) == 0 ||
                              rest.rfind("apos;", 0) == 0;
            out += bare ? "&" : "&amp;";
            ++i;
        } else if (const auto it = letters.find(c); it != letters.end()) {
            out += it->second;
            ++i;
        } else {
            out += '|';
        }
    }
    return out;
}

QString fromUtf8(const char* s)
{
    return QString::fromUtf8(s);
}

std::string valueOf(const pugi::xml_node& env, const char* name)
{
    return env.child(envelope::kValues)
        .find_child_by_attribute(envelope::kValue, envelope::kName, name)
        .text()
        .as_string();
}

// The last part of an X12 file completes its interchange: the TA1 and the notification
// are queued for the account, as the document page does (once per control number).
void answerCompleteInterchange(chsim::Mailbox& box, const ConnectorInbox& inbox,
                               const std::string& user, const pugi::xml_node& env)
{
    const std::string token = valueOf(env, "FileToken");
    if (valueOf(env, "PartNumber") != valueOf(env, "PartTotal"))
        return;
    std::vector<chsim::Segment> segments;
    char separator = 0;
    for (const auto& part : inbox.parts) {
        if (part.user != user)
            continue;
        pugi::xml_document doc;
        doc.load_buffer(part.envelope.data(), part.envelope.size(), envelope::kParseOptions,
                        pugi::encoding_latin1);
        if (valueOf(doc.document_element(), "FileToken") != token)
            continue;
        const auto rows = doc.document_element().child(envelope::kBody).children(envelope::kRow);
        for (const auto& row : rows) {
            const std::string text = row.text().as_string();
            if (!separator) {
                if (text.rfind("ISA", 0) != 0 || text.size() < 4)
                    return; // not an interchange
                separator = text[3];
            }
            chsim::Segment s;
            size_t from = 0;
            for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
                s.push_back(text.substr(from, at - from));
            s.push_back(text.substr(from));
            segments.push_back(std::move(s));
        }
    }
    if (segments.empty())
        return;
    const auto sent = chsim::describeInterchange(
        segments, env.child(envelope::kBody).attribute(envelope::kFileName).value());
    const std::string account = chsim::upper(user);
    if (sent.icn.empty() || !box.received[account].insert(sent.icn).second)
        return;
    chsim::queueAnswers(box, account, sent);
}

chsim::PageReply receivePart(const chsim::PageRequest& request, chsim::SimState& state)
{
    const std::string text = unescapeBody(request.body);
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), envelope::kParseOptions,
                         pugi::encoding_latin1) ||
        std::string(doc.document_element().name()) != envelope::kRoot)
        return {200, replyXml("2", "Invalid envelope"), "text/xml"};
    const auto env = doc.document_element();
    const auto header = env.child(envelope::kHeader);
    for (const char* a : {envelope::kDocID, envelope::kUserName, envelope::kControlNumber})
        if (std::string(header.attribute(a).value()).empty())
            return {200, replyXml("3", std::string("The envelope header has no ") + a), "text/xml"};
    if (chsim::upper(header.attribute(envelope::kUserName).value()) != chsim::upper(request.user))
        return {200, replyXml("3", "The envelope names another account"), "text/xml"};
    for (const char* name : {"PartNumber", "PartTotal", "FileToken"})
        if (!env.child(envelope::kValues)
                 .find_child_by_attribute(envelope::kValue, envelope::kName, name))
            return {200, replyXml("4", std::string("The envelope has no ") + name), "text/xml"};

    std::lock_guard lock(state.mutex);
    auto& inbox = state.slot<ConnectorInbox>();
    if (inbox.acceptFirst > 0)
        --inbox.acceptFirst;
    else if (chsim::takeSwitch(inbox.refuseParts))
        return {200, replyXml("12", inbox.refuseText), "text/xml"};
    // A formatted body's one row is the reference that its upload was answered with.
    const auto firstRow = env.child(envelope::kBody).child(envelope::kRow);
    const std::string reference = firstRow.text().as_string();
    const std::string prefix = "\\FB\\";
    if (reference.rfind(prefix, 0) == 0) {
        const auto upload = inbox.uploads.find(reference.substr(prefix.size()));
        if (upload == inbox.uploads.end() || !upload->second.committed ||
            upload->second.user != request.user)
            return {200, replyXml("6", "Unknown formatted body " + reference), "text/xml"};
    }
    inbox.parts.push_back({request.user, text});
    answerCompleteInterchange(state.slot<chsim::Mailbox>(), inbox, request.user, env);
    return {200, replyXml("0", "Part received"), "text/xml"};
}

QJsonObject describe(const chsim::ReceivedPart& part)
{
    pugi::xml_document doc;
    doc.load_buffer(part.envelope.data(), part.envelope.size(), envelope::kParseOptions,
                    pugi::encoding_latin1);
    const auto env = doc.document_element();
    const auto header = env.child(envelope::kHeader);
    const auto body = env.child(envelope::kBody);
    QJsonObject values;
    for (const auto& v : env.child(envelope::kValues).children(envelope::kValue))
        values.insert(fromUtf8(v.attribute(envelope::kName).value()),
                      fromUtf8(v.text().as_string()));
    QJsonArray rows;
    for (const auto& r : body.children(envelope::kRow))
        rows.append(fromUtf8(r.text().as_string()));
    return QJsonObject{
        {"user", QString::fromLatin1(part.user.data(), qsizetype(part.user.size()))},
        {"docId", fromUtf8(header.attribute(envelope::kDocID).value())},
        {"userName", fromUtf8(header.attribute(envelope::kUserName).value())},
        {"controlNumber", fromUtf8(header.attribute(envelope::kControlNumber).value())},
        {"dateTime", fromUtf8(header.attribute(envelope::kDateTime).value())},
        {"fileName", fromUtf8(body.attribute(envelope::kFileName).value())},
        {"fileSize", fromUtf8(body.attribute(envelope::kFileSize).value())},
        {"rowDelimiter", fromUtf8(body.attribute(envelope::kRowDelimiter).value())},
        {"values", values},
        {"rows", rows},
    };
}

chsim::PageReply controlMainRec(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::lock_guard lock(state.mutex);
    auto& inbox = state.slot<ConnectorInbox>();
    for (const auto& [name, value] : request.params) {
        if (name == "refuse") {
            inbox.refuseParts = std::atoi(value.c_str());
        } else if (name == "acceptFirst") {
            inbox.acceptFirst = std::atoi(value.c_str());
        } else if (name == "refuseText") {
            inbox.refuseText = value;
        } else if (name == "reset") {
            inbox = ConnectorInbox{};
        } else if (name == "list") {
            QJsonArray list;
            for (const auto& part : inbox.parts)
                list.append(describe(part));
            return {200, QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json"};
        } else {
            return {400, "unknown switch " + name, "text/plain"};
        }
    }
    return {200, "OK", "text/plain"};
}

CHSIM_PAGE("/qlvhipaaeng/QlvMainRec.asp", receivePart);
const chsim::ControlRegistration controlRegistration("mainrec", controlMainRec);

} // namespace
