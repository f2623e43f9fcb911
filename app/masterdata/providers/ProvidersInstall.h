#pragma once

namespace app {
class AppContext;
}

#include <QtGlobal>

// Hands the provider list and the referring-provider editor to the rest of the program
// (app::mainViews() and app::masterData()). Calling it again
// is harmless.
void installProviders();

namespace providers {

// The composition root's call: installProviders().
void install(app::AppContext& context);
// frmProvidersList, modal: the main window's provider command and the claim's
// "<CONFIGURE NEW PLAN>".
void ShowProvidersList();
// frmAdminRefProv, modal: 0 creates a new referring provider.
void EditReferringProvider(qint32 providerId);
} // namespace providers
