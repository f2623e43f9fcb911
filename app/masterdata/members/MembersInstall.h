#pragma once

namespace app {
class AppContext;
}

#include <QString>
#include <QtGlobal>

// Hands the member, referring-provider, state and procedure-code pickers to the rest of
// the program (app::mainViews() and app::masterData()). Call once at start-up, before the
// main window is prepared.
void installMembers();

namespace members {

// The composition root's call: installMembers().
void install(app::AppContext& context);
// frmMembers as the main window's MembersLookUp shows it: mode 5 on a new instance, the
// others on the shared one.
void MembersLookUp(qint32 memberType, const QString& memberNo);
// frmProviders, shared: "@" browses.
void ReferringProvidersLookUp(const QString& providerId);
// Closes and releases the shared windows (tests, end of the run).
void destroySharedWindows();
} // namespace members
