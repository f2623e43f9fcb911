// Formatted bodies in chunks: "<EnvelopeFormattedBody UUID= Chunk= Commit= BodyFormat=
// UserName=><![CDATA[…]]></EnvelopeFormattedBody>", the chunk text with "[i<code>]" for
// every character but ASCII letters and digits and "[CrLf]", "[Cr]", "[Lf]" for line ends.
// Chunks of one UUID come in order from 1; Commit="1" closes the body. Every accepted
// chunk is answered with the body's reference "\FB\<UUID>"; a refused one with a text that
// does not begin with "\". "POST /_control/formattedbodies":
//   refuse=N   the next N chunks are refused; -1 for ever, 0 off
//   list=1     answers the uploads as JSON: uuid, user, bodyFormat, chunks, committed, body
#include "tools/chsim/Page.h"
#include "tools/chsim/pages/ConnectorInbox.h"
#include "tools/chsim/pages/Mailbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <pugixml.hpp>

#include <cctype>

namespace {

using chsim::ConnectorInbox;

// "[i<code>]" back to the character; false for any other character than a letter or digit
// outside an escape.
bool unescapeChunk(const std::string& in, std::string& out)
{
    std::string plain;
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (std::isalnum(static_cast<unsigned char>(c))) {
            plain += c;
            continue;
        }
        if (in.compare(i, 2, "[i") != 0)
            return false;
        const size_t close = in.find(']', i);
        if (close == std::string::npos || close - i < 3 || close - i > 5)
            return false;
        const int code = std::atoi(in.substr(i + 2, close - i - 2).c_str());
        if (code < 0 || code > 255)
            return false;
        plain += char(code);
        i = close;
    }
    out.clear();
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain.compare(i, 6, "[CrLf]") == 0) {
            out += "\r\n";
            i += 5;
        } else if (plain.compare(i, 4, "[Cr]") == 0) {
            out += "\r";
            i += 3;
        } else if (plain.compare(i, 4, "[Lf]") == 0) {
            out += "\n";
            i += 3;
        } else {
            out += plain[i];
        }
    }
    return true;
}

chsim::PageReply receiveChunk(const chsim::PageRequest& request, chsim::SimState& state)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(request.body.data(), request.body.size(), pugi::parse_default,
                         pugi::encoding_latin1) ||
        std::string(doc.document_element().name()) != "EnvelopeFormattedBody")
        return {200, "ERR: invalid chunk", "text/plain"};
    const auto root = doc.document_element();
    const std::string uuid = root.attribute("UUID").value();
    const int chunk = root.attribute("Chunk").as_int(0);
    const std::string commit = root.attribute("Commit").value();
    if (uuid.empty() || chunk < 1 || (commit != "0" && commit != "1"))
        return {200, "ERR: chunk without UUID, Chunk or Commit", "text/plain"};
    if (chsim::upper(root.attribute("UserName").value()) != chsim::upper(request.user))
        return {200, "ERR: the chunk names another account", "text/plain"};
    std::string text;
    if (!unescapeChunk(root.text().as_string(), text))
        return {200, "ERR: the chunk text is not escaped", "text/plain"};

    std::lock_guard lock(state.mutex);
    auto& inbox = state.slot<ConnectorInbox>();
    if (chsim::takeSwitch(inbox.refuseChunks))
        return {200, "ERR: chunk refused", "text/plain"};
    auto& upload = inbox.uploads[uuid];
    if (upload.chunks == 0) {
        upload.user = request.user;
        upload.bodyFormat = root.attribute("BodyFormat").value();
        inbox.uploadOrder.push_back(uuid);
    }
    if (upload.committed || chunk != upload.chunks + 1 || upload.user != request.user)
        return {200, "ERR: chunk out of order", "text/plain"};
    upload.chunks = chunk;
    upload.body += text;
    upload.committed = commit == "1";
    return {200, "\\FB\\" + uuid, "text/plain"};
}

chsim::PageReply controlFormattedBodies(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::lock_guard lock(state.mutex);
    auto& inbox = state.slot<ConnectorInbox>();
    for (const auto& [name, value] : request.params) {
        if (name == "refuse") {
            inbox.refuseChunks = std::atoi(value.c_str());
        } else if (name == "list") {
            QJsonArray list;
            for (const auto& uuid : inbox.uploadOrder) {
                const auto& u = inbox.uploads[uuid];
                list.append(QJsonObject{
                    {"uuid", QString::fromStdString(uuid)},
                    {"user", QString::fromLatin1(u.user.data(), qsizetype(u.user.size()))},
                    {"bodyFormat", QString::fromStdString(u.bodyFormat)},
                    {"chunks", u.chunks},
                    {"committed", u.committed},
                    {"body", QString::fromLatin1(u.body.data(), qsizetype(u.body.size()))},
                });
            }
            return {200, QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json"};
        } else {
            return {400, "unknown switch " + name, "text/plain"};
        }
    }
    return {200, "OK", "text/plain"};
}

CHSIM_PAGE("/qlvhipaaeng/SubmitFormattedBody.asp", receiveChunk);
const chsim::ControlRegistration controlRegistration("formattedbodies", controlFormattedBodies);

} // namespace
