#pragma once

namespace app {
class AppContext;
}

namespace memberfile {

// Offers the member file import and export windows (context.masterDataWindows). Calling
// it again is harmless.
void install(app::AppContext& context);
// frmLoadMembersBulk and frmExportMembersBulk, modal, over the main window.
void ShowLoadMembersBulk();
void ShowExportMembersBulk();

} // namespace memberfile
