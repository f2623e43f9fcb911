// The password check: the request is "<p>", the password, "</p>"; "PASSWORD-OK" when it is
// the account's password. A refused account never gets here (HTTP 401 first).
#include "tools/chsim/Page.h"

namespace {

chsim::PageReply checkPassword(const chsim::PageRequest& request, chsim::SimState&)
{
    // Taken as text: a password may hold "<" or "&", so the request need not be XML.
    const std::string& body = request.body;
    const std::string open = "<p>", close = "</p>";
    const bool framed = body.size() >= open.size() + close.size() &&
                        body.compare(0, open.size(), open) == 0 &&
                        body.compare(body.size() - close.size(), close.size(), close) == 0;
    if (!framed)
        return {200, "PASSWORD-BAD-REQUEST", "text/plain"};
    const std::string typed = body.substr(open.size(), body.size() - open.size() - close.size());
    return {200, typed == request.password ? "PASSWORD-OK" : "PASSWORD-MISMATCH", "text/plain"};
}

} // namespace

CHSIM_PAGE("/QlvHIPAAEng/QlvPasswordChkWS.asp", checkPassword);
