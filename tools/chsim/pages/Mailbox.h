#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <string>

// What the document page and the message list share: the messages that wait for each
// account, and the switches with which tests shape the clearinghouse's answers.
namespace chsim {

struct MailMessage
{
    int id = 0;
    std::string envelope; // the Envelope element's XML text
    std::chrono::steady_clock::time_point readyAt;
};

struct Mailbox
{
    // Account user name (upper case) -> its messages, oldest first. A message stays until
    // a later list request acknowledges its id.
    std::map<std::string, std::deque<MailMessage>> messages;
    int nextMessageId = 1;
    int nextControlNumber = 700000001;
    // Account -> the interchange control numbers of the documents it posted and we took.
    std::map<std::string, std::set<std::string>> received;

    // Document page switches.
    bool rejectInterchange = false;  // the TA1 carries errors
    bool checkGuide = true;          // an interchange that breaks the dental guide is rejected
    std::set<std::string> rejected;  // claim numbers answered with a claim error
    std::set<std::string> duplicate; // claim numbers answered as duplicates
    int refuseDocuments = 0;         // next N documents refused (EC not 0); -1 for ever
    std::string refuseText = "Document refused";
    int notifyDelayMs = 0;    // notification ready this long after the post
    bool notifyFirst = false; // notification queued before the TA1
    bool sendNotification = true;
    bool sendAcknowledgement = true; // a TA1 for every accepted document
    bool rawReplyNext = false;       // the next document is answered with rawReply as is
    std::string rawReply;

    // Message-list switches.
    int pageSize = 0;        // 0: the request's SZ
    bool alwaysMore = false; // every reply says MoreMsgs="True"
};

inline std::string upper(std::string s)
{
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

} // namespace chsim
