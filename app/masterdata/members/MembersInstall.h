#pragma once

namespace app {
class AppContext;
}

#include <QString>
#include <QtGlobal>

namespace members {

// Offers the member, referring-provider, state and procedure-code pickers to the rest of
// the program (context.pickers and context.masterData).
void install(app::AppContext& context);
// frmMembers as the main window's MembersLookUp shows it: mode 5 on a new instance, the
// others on the shared one.
void MembersLookUp(qint32 memberType, const QString& memberNo);
// frmProviders, shared: "@" browses.
void ReferringProvidersLookUp(const QString& providerId);
// Closes and releases the shared windows (tests, end of the run).
void destroySharedWindows();
} // namespace members
