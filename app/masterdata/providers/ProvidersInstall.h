#pragma once

#include <QtGlobal>

namespace app {
class AppContext;
}

namespace providers {

// The composition root's call: hands the provider list and the referring-provider editor
// to the rest of the program (context.masterDataWindows and context.masterData), opened with
// `context`. Calling it again is harmless.
void install(app::AppContext& context);
// frmProvidersList, modal: the main window's provider command and the claim's
// "<CONFIGURE NEW PLAN>".
void ShowProvidersList(app::AppContext& context);
// frmAdminRefProv, modal: 0 creates a new referring provider.
void EditReferringProvider(app::AppContext& context, qint32 providerId);
} // namespace providers
