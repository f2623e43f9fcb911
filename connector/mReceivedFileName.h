#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Names of received files and error reports, built from a document type's template
// (RecNameAtt): tokens such as "@TransactionID", "@OrigFileName" or "@Date" are replaced in
// a fixed order, each on the result of the one before. A timed template (one that holds
// "@Date", "@Second" or "@Minute") never overwrites a file: while its name is taken the
// name is built again a little later.
namespace mReceivedFileName {

enum class TokenSet {
    ReceivedFile, // all eighteen tokens
    ErrorReport,  // all but "@AppRecID"
};

// The identifiers that the file receiving works out from the message itself.
struct MessageIds
{
    QString transactionId;
    QString interchangeId;
    QString appRecId;
};

// A named value of the message's envelope (ResFilePrefix, OrigFileName, ...); empty text
// when absent.
using EnvelopeValue = std::function<QString(const QString& name)>;
using Clock = std::function<QDateTime()>;
using Sleep = std::function<void(int ms)>;

struct Options
{
    Clock clock;               // the local time; read anew for each time token (default: now)
    Sleep sleep;               // the wait between two tries of a timed name (default: blocks)
    int retryMs = 500;         // between two tries
    int maxWaitMs = 65 * 1000; // a "@Minute" template may need a whole minute
};

// A value from the server made fit for a file name: no path separators, no "..", no
// control characters.
QString cleanValue(const QString& value);

bool isTimed(const QString& templ);

// One pass of the replacements.
QString buildName(const QString& templ, TokenSet tokens, const MessageIds& ids,
                  const EnvelopeValue& value, const Clock& clock);

// The final name for a file in folder (ending in "/"). A name that would not be a plain file
// name of that folder (empty, ".", "..", a separator, too long) raises MvError; so does a
// timed name that stays taken for longer than maxWaitMs. An untimed name that is taken is
// returned all the same: the file written under it replaces the old one.
QString finalName(const QString& folder, const QString& templ, TokenSet tokens,
                  const MessageIds& ids, const EnvelopeValue& value, const Options& options = {});

// Errors of the naming (the object-error base plus these).
inline constexpr int kErrBadName = 104;
inline constexpr int kErrNoFreeName = 108;

} // namespace mReceivedFileName
