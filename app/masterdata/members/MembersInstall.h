#pragma once

#include <QString>
#include <QtGlobal>

namespace app {
class AppContext;
}

namespace members {

// The composition root's call: hands the member, referring-provider, state and
// procedure-code pickers to the rest of the program (context.pickers and
// context.masterData), opened with `context`.
// Call once at start-up, before the main window is prepared.
void install(app::AppContext& context);
// frmMembers as the main window's MembersLookUp shows it: mode 5 on a new instance, the
// others on the shared one.
void MembersLookUp(app::AppContext& context, qint32 memberType, const QString& memberNo);
// frmProviders, shared: "@" browses.
void ReferringProvidersLookUp(app::AppContext& context, const QString& providerId);
// Closes and releases the shared windows (tests, end of the run).
void destroySharedWindows();
} // namespace members
