#pragma once

#include "tools/chsim/pages/Mailbox.h"

#include <string>
#include <vector>

// The answers that the clearinghouse queues for a document it took: an interchange
// acknowledgement (TA1) for its ISA13 and a notification with one error row per claim
// (CLM01), a file report and the named values that the connector's file naming reads
// (OrigCtrlNumber, OrigFileName, ResFilePrefix, ResFileSuffix, PayerShortName,
// ProviderTaxID, ProviderNpi). The document page and the connector's receiving page share
// them.
namespace chsim {

// One segment: element 0 is the segment's id ("NM1"), then its elements.
using Segment = std::vector<std::string>;

struct SentInterchange
{
    std::string icn; // ISA13
    std::vector<std::string> claims;
    std::vector<double> charges;                                      // CLM02 of each claim
    std::string senderQualifier, sender, receiverQualifier, receiver; // ISA05 to ISA08
    size_t size = 0; // the interchange's length as X12 text
    std::string origFileName;
    std::string payerName; // NM1*PR NM103
    std::string taxId;     // the first REF*EI
    std::string npi;       // NM1*85 NM109 with NM108 XX
};

SentInterchange describeInterchange(const std::vector<Segment>& segments,
                                    const std::string& origFileName);

// Queues the TA1 and the notification for the account as the mailbox switches say; a
// rejected interchange gets a TA1 with the reason as its error and no notification. Call
// with the state's mutex held.
void queueAnswers(Mailbox& box, const std::string& user, const SentInterchange& sent,
                  bool rejected = false, const std::string& reason = "Invalid interchange content");

} // namespace chsim
