#pragma once

// The chunk form in which the catalog sender hands a catalog file to the clearinghouse's
// catalog page ("/qlvhipaaeng/QlvCatalogs.asp"), shared by the sender and the loopback
// simulator:
//
//   <Catalog DocID="12" FileName="fees.txt" FileToken="GUID" Block="1" Blocks="3"
//            Rows="250"><Row>…</Row>…</Catalog>
//
// One file's chunks carry the same FileToken and come in block order, from 1; the page
// answers each with <Reply EC="0" ED="…"/> (clearinghouse/PostReply.h), any other EC a
// refusal. A row is one record of the file without its delimiter; blank records are left
// out.
namespace catalogformat {

inline constexpr const char* kPagePath = "/qlvhipaaeng/QlvCatalogs.asp";
inline constexpr const char* kRoot = "Catalog";
inline constexpr const char* kDocID = "DocID";
inline constexpr const char* kFileName = "FileName";
inline constexpr const char* kFileToken = "FileToken";
inline constexpr const char* kBlock = "Block";
inline constexpr const char* kBlocks = "Blocks";
inline constexpr const char* kRows = "Rows";
inline constexpr const char* kRow = "Row";

// A chunk is closed once its rows hold this many characters.
inline constexpr int kChunkChars = 64 * 1024;

} // namespace catalogformat
