#pragma once

// The answer of the document page to one posted document, shared by the client and the
// loopback simulator:
//
//   <Reply EC="0" ED="Document received"/>
//
// EC "0" is acceptance and any other code a refusal, with ED as its text. A document whose
// interchange control number the clearinghouse already holds for the account is answered
// with kDuplicateInterchange: it was received by an earlier post whose reply got lost.
namespace postreply {

inline constexpr const char* kAccepted = "0";
inline constexpr const char* kDuplicateInterchange = "25";

} // namespace postreply
