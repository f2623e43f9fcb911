// The access token for the web log-on: a GUID in braces, 38 characters.
#include "tools/chsim/Page.h"

#include <QUuid>

namespace {

chsim::PageReply createAccessToken(const chsim::PageRequest& request, chsim::SimState& state)
{
    const std::string token = QUuid::createUuid().toString().toUpper().toStdString();
    {
        std::lock_guard lock(state.mutex);
        state.tokens[token] = request.user;
    }
    return {200, token, "text/plain"};
}

} // namespace

CHSIM_PAGE("/QlvHIPAAEng/CreateAccessToken.asp", createAccessToken);
