#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The main program's side of a transmission: the Send/Receive command and the two tests
// that decide the scheduled runs, which install() offers (context.transfers:
// sendReceiveBatches, isScheduleDue, askSendPendingClaims).
namespace app {
class AppContext;
} // namespace app

namespace mSendReceive {

// Saves or drops the claim on the tabs as the user says, warns about batches with
// unfinished claims, queues every ready batch and sends and receives; a refused account
// password leads to the password confirmation and a new run. True when the transmission
// completed. Never raises: failures are shown in the standard error box.
bool SendReceiveBatches(app::AppContext& context, bool blnSync);

// Whether the synchronisation option is due now (0 never, 1 always, 2 another day,
// 3 and 4 at least 2 or 4 clock-hour boundaries since sLastSyncDate).
bool IsScheduleDue(qint32 syncOption);
// The same for a given last synchronisation ("" counts as 2001-01-01) and moment; false
// with ok false when the last synchronisation is not a time stamp.
bool ScheduleDueAt(qint32 syncOption, const QString& lastSyncDate, const QDateTime& now,
                   bool* ok = nullptr);

// With the send/receive option on and claims in S, V or W, asks whether to send now;
// No clears syncDue.
bool AskSendPendingClaims(app::AppContext& context, qint32 sendRecvOption, bool& syncDue);

// Offers the three to context.transfers.
void install(app::AppContext& context);

} // namespace mSendReceive
