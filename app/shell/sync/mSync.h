#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

// The main window's synchronisation, update check and scheduled transfers, which install()
// offers (context.transfers: sync, updChk, runScheduledTransfers).
namespace app {
class AppContext;
} // namespace app

namespace mSync {

// A reference-data synchronisation in the shared progress window. True unless an error
// was raised (shown in the standard error box); a failed or cancelled synchronisation
// reports itself in the window and still returns true. The connection is checked first
// through context.web.ensureInternetConnection when the program has one. A full
// synchronisation asks for everything again; when it does not complete, the previous sLastSyncDate
// is put back, so an installation that worked before still starts without the clearinghouse.
bool Sync(app::AppContext& context, bool blnSyncAll, QWidget* owner);

// Asks the update manager for a newer version. False only when an error was raised.
bool UpdChk(app::AppContext& context, bool ShowNotUpdFoundMessage);

// The update manager's report of a finished download: tells the user and starts the
// installer, then ends the program.
void oProdUpMng_OnUpdateDownloaded(bool Errors, const QString& UpdateFullPath);

// On the main window's first paint and on exit: offers a send/receive when claims wait,
// and synchronises when the option says one is due.
void RunScheduledTransfers(app::AppContext& context, qint32 syncOption, qint32 sendRecvOption);

// Whether a synchronisation option is due, given the last synchronisation ("" or a time
// stamp) and now: 0 never, 1 always, 2 another calendar day, 3 and 4 at least 2 or 4
// clock-hour boundaries since. Used while no other part gives context.transfers.isScheduleDue.
bool ScheduleDue(qint32 syncOption, const QString& lastSyncDate, const QDateTime& now);

// Offers sync, updChk and runScheduledTransfers (context.transfers).
void install(app::AppContext& context);

// The pause after "Synchronization completed." (2000 ms); tests shorten it.
void setCompletionPauseMs(int ms);
// Starts the downloaded installer; tests replace it.
void setInstallerStarter(std::function<bool(const QString& path)> starter);

} // namespace mSync
