#pragma once

#include <map>
#include <string>
#include <vector>

// What the connector's pages share: the envelope parts posted to the main receiving page,
// the formatted bodies uploaded in chunks, and their switches.
namespace chsim {

struct ReceivedPart
{
    std::string user;
    std::string envelope; // the part's XML text, escapes undone
};

struct FormattedUpload
{
    std::string user;
    std::string bodyFormat;
    int chunks = 0;
    bool committed = false;
    std::string body; // the file text, escapes undone
};

struct ConnectorInbox
{
    std::vector<ReceivedPart> parts;
    std::map<std::string, FormattedUpload> uploads; // by UUID, in key order
    std::vector<std::string> uploadOrder;           // UUIDs in arrival order
    int acceptFirst = 0;                            // parts taken before the refusals
    int refuseParts = 0;                            // then N parts refused; -1 for ever
    std::string refuseText = "Part refused";
    int refuseChunks = 0; // next N formatted-body chunks refused; -1 for ever
};

inline bool takeSwitch(int& counter)
{
    if (counter == 0)
        return false;
    if (counter > 0)
        --counter;
    return true;
}

} // namespace chsim
