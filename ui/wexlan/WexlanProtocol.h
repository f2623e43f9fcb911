#pragma once

#include "platform/com/MvError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The line protocol between CMsgBox objects and the wexlan server: one JSON object per
// line. A request {"id":n,"op":"AddMsg","a":[...]} gets {"id":n,"ok":true,"r":...} or
// {"id":n,"ok":false,"n":number,"s":source,"d":description}; the server also sends
// {"ev":"CancelAction","flag":1} to every client whenever the window is asked to close.
namespace wexlan {

// Error numbers of the client itself.
constexpr int kErrServerUnavailable = kObjectErrorBase + 0x2A01;
constexpr int kErrServerLost = kObjectErrorBase + 0x2A02;
constexpr int kErrNoReply = kObjectErrorBase + 0x2A03;

// The server's local socket: WEXLAN_SERVER_NAME when set, else one name per user. A
// relative name is placed in XDG_RUNTIME_DIR when that is a folder of this user's alone,
// else in privateSocketFolder(); never in a shared temporary folder, where another user
// could take the name first.
QString serverName();
QString resolveServerName(const QString& name);
// $XDG_STATE_HOME/wexlan (~/.local/state/wexlan), made and kept owner-only; empty when it
// cannot be had or is not this user's alone.
QString privateSocketFolder();
// Whether path is a real folder (no link) of this user's that no one else may enter.
bool isPrivateFolder(const QString& path);

// Servers running inside this process (tests): a client of one pumps events while it
// waits instead of blocking, since the server needs the same thread.
void registerInProcessServer(const QString& fullName);
void unregisterInProcessServer(const QString& fullName);
bool isInProcessServer(const QString& fullName);

// Whether the other end of a connected local socket runs as this process's user. Both
// ends check it, so no other user's process can take the window's name or drive it.
bool peerIsSameUser(qintptr socketDescriptor);

// A request line longer than this is not ours; the connection is dropped.
constexpr qsizetype kMaxLineBytes = 1 << 20;
// A client cuts a line or detail text to this many characters before it sends it, so a
// long error text never reaches the line limit (and so never costs the window its lines).
constexpr qsizetype kMaxTextChars = 32 * 1024;
// The details text of the window keeps at most this many characters, the newest ones.
constexpr qsizetype kMaxDetailsChars = 1 << 20;
// Requests of one client waiting to be served; a client that floods is dropped.
constexpr qsizetype kMaxQueuedRequests = 10000;

// text cut to kMaxTextChars, with a note that it was cut.
QString cutText(const QString& text);

QByteArray encodeLine(const QJsonObject& message);
// Takes complete lines off the front of the buffer.
QList<QJsonObject> takeMessages(QByteArray& buffer);

} // namespace wexlan
