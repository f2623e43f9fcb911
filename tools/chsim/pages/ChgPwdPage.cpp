// The password change: "<Req UN= PW= NP=/>", posted under the old password, really changes
// the account's password: from then on only the new one is let in. Answered with
// "<Reply EC="0" ED="Password changed"/>", or EC 2 (the request is no change request or
// names another account), 3 (PW is not the account's password) or 4 (NP is shorter than 6
// characters or the old password). "POST /_control/chgpwd" sets:
//   refuse=N [code=C] [text=T]  the next N changes are refused with EC C (default 9)
//   changes=1                   answers "changes <n>": the changes made so far
#include "tools/chsim/Page.h"
#include "tools/chsim/pages/XmlReply.h"

#include <pugixml.hpp>

namespace {

struct PasswordChanges
{
    int refuse = 0;
    std::string code = "9";
    std::string text = "Password changes are not possible now";
    int made = 0;
};

using chsim::replyXml;

std::string latin1(const char* utf8)
{
    // pugixml hands out UTF-8; the accounts hold Latin-1 bytes.
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        if (*p < 0x80) {
            out += char(*p);
        } else if ((*p & 0xE0) == 0xC0 && p[1]) {
            out += char(((*p & 0x1F) << 6) | (p[1] & 0x3F));
            ++p;
        } else {
            out += '?';
        }
    }
    return out;
}

std::string upper(std::string s)
{
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

chsim::PageReply changePassword(const chsim::PageRequest& request, chsim::SimState& state)
{
    pugi::xml_document rq;
    if (!rq.load_buffer(request.body.data(), request.body.size(), pugi::parse_default,
                        pugi::encoding_latin1) ||
        std::string(rq.document_element().name()) != "Req")
        return {200, replyXml("2", "Invalid request"), "text/xml"};
    const auto root = rq.document_element();
    const std::string user = latin1(root.attribute("UN").value());
    const std::string old = latin1(root.attribute("PW").value());
    const std::string fresh = latin1(root.attribute("NP").value());
    if (upper(user) != upper(request.user))
        return {200, replyXml("2", "The request names another account"), "text/xml"};

    std::lock_guard lock(state.mutex);
    auto& changes = state.slot<PasswordChanges>();
    if (changes.refuse != 0) {
        if (changes.refuse > 0)
            --changes.refuse;
        return {200, replyXml(changes.code, changes.text), "text/xml"};
    }
    auto account = state.accounts.find(request.user);
    if (account == state.accounts.end() || account->second != old)
        return {200, replyXml("3", "Invalid old password"), "text/xml"};
    if (fresh.size() < 6 || fresh == old)
        return {200, replyXml("4", "The new password does not meet the password rules"),
                "text/xml"};
    account->second = fresh;
    ++changes.made;
    return {200, replyXml("0", "Password changed"), "text/xml"};
}

chsim::PageReply controlPasswordChanges(const chsim::PageRequest& request, chsim::SimState& state)
{
    std::lock_guard lock(state.mutex);
    auto& changes = state.slot<PasswordChanges>();
    for (const auto& [name, value] : request.params) {
        if (name == "refuse")
            changes.refuse = std::atoi(value.c_str());
        else if (name == "code")
            changes.code = value;
        else if (name == "text")
            changes.text = value;
        else if (name == "changes")
            return {200, "changes " + std::to_string(changes.made), "text/plain"};
        else
            return {400, "unknown switch " + name, "text/plain"};
    }
    return {200, "OK", "text/plain"};
}

CHSIM_PAGE("/qlvhipaaeng/QlvChgPwd.asp", changePassword);
const chsim::ControlRegistration controlRegistration("chgpwd", controlPasswordChanges);

} // namespace
