#pragma once

namespace app {
class AppContext;
}

// Hands the member file import and export windows to the main window (app::mainViews()).
// Calling it again is harmless.
void installMemberFile();

namespace memberfile {

// The composition root's call: installMemberFile().
void install(app::AppContext& context);
// frmLoadMembersBulk and frmExportMembersBulk, modal, over the main window.
void ShowLoadMembersBulk();
void ShowExportMembersBulk();

} // namespace memberfile
