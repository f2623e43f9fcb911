#pragma once

#include <QString>

#include <pugixml.hpp>

// The XML form of a clearinghouse message envelope, shared by the client (CEnvelope) and
// the loopback simulator, so both always speak the same form:
//
//   <Envelope>
//     <Header DateTime="yyyymmdd HH:MM:SS" DocID="…" UserName="…" ControlNumber="…"/>
//     <Values><Value Name="PartNumber">1</Value>…</Values>
//     <Body FileName="…" FileSize="…" RowDelimiter="…"><Row>ISA*…</Row>…</Body>
//     <Errors><Error ErrorCode="0" Name="…" …/>…</Errors>
//     <Report><FileReport>…</FileReport></Report>
//   </Envelope>
//
// A row is one X12 segment without its terminator. The text form has no declaration and
// no indentation (xml::saveText).
namespace envelope {

inline constexpr const char* kRoot = "Envelope";
inline constexpr const char* kHeader = "Header";
inline constexpr const char* kDateTime = "DateTime";
inline constexpr const char* kDocID = "DocID";
inline constexpr const char* kUserName = "UserName";
inline constexpr const char* kControlNumber = "ControlNumber";
inline constexpr const char* kValues = "Values";
inline constexpr const char* kValue = "Value";
inline constexpr const char* kName = "Name";
inline constexpr const char* kBody = "Body";
inline constexpr const char* kFileName = "FileName";
inline constexpr const char* kFileSize = "FileSize";
inline constexpr const char* kRowDelimiter = "RowDelimiter";
inline constexpr const char* kRow = "Row";
inline constexpr const char* kErrors = "Errors";
inline constexpr const char* kError = "Error";
inline constexpr const char* kReport = "Report";

// Rows may be blank and may hold a CR; the parse keeps both.
inline constexpr unsigned int kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;

// Row-delimiter codes: "2" and "6" CR LF, "4" CR, "5" LF; any other code is itself the
// delimiter text (empty: none), at most kMaxRowDelimiter characters: one written after
// every row must not let a sender multiply the size of a file.
inline constexpr int kMaxRowDelimiter = 4;
inline QString rowDelimiterFor(const QString& code)
{
    if (code == QLatin1String("2") || code == QLatin1String("6"))
        return QStringLiteral("\r\n");
    if (code == QLatin1String("4"))
        return QStringLiteral("\r");
    if (code == QLatin1String("5"))
        return QStringLiteral("\n");
    return code;
}

} // namespace envelope
