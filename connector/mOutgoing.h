#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CEnvelope;
class CSettings;

// What the connector sends: a local file cut into envelope parts with their named values,
// the header stamps of a part about to be posted, and the clearinghouse's transfer escapes.
// The server relies on every form here as it stands.
namespace mOutgoing {

// A part is closed once its rows hold this many characters (250 units of 1024).
inline constexpr int kPartLimitUnits = 250;
// A formatted body travels in chunks of this many characters.
inline constexpr int kFormattedChunkChars = 20480;

// The delimiter of a row-delimiter code ("2" and "6" CR LF, "4" CR, "5" LF); *known false
// and an empty text for any other code.
QString rowDelimiterOf(const QString& code, bool* known = nullptr);

// The escapes of a part's XML text before it is posted (body format 0).
QString EscapeBodyText(const QString& text);
// ASCII letters and digits as they are, every other character as "[i<code>]".
QString EscapeFormattedChunk(const QString& text);

// Uploads a file of a formatted body type; returns the server's reference.
using FormattedUpload = std::function<QString(const QString& path, int bodyFormat)>;

// The ordered parts of one file (empty when the file gives no row). A plain file (body
// format 0) is split into rows at the delimiter of its code, or, for document id 0, at the
// X12 segment terminator found in its ISA; text after the last delimiter is the last row.
// MvError as the connector reports them ("->LoadText" and the step in the description).
std::vector<std::unique_ptr<CEnvelope>> BuildEnvelopes(const QString& path, int limitUnits,
                                                       const QString& rowDelimiterCode, int docId,
                                                       int bodyFormat, CSettings& settings,
                                                       const FormattedUpload& upload);

// UserName, DateTime ("yyyymmdd HH:MM:SS") and ControlNumber (14 digits of the time and
// the file counter).
void StampHeader(CEnvelope& part, const QString& userName, int fileCounter,
                 const QDateTime& now = QDateTime::currentDateTime());

} // namespace mOutgoing
