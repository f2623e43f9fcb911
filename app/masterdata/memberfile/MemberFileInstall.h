#pragma once

// Hands the member file import and export windows to the main window (app::mainViews()).
// Linking the library calls it once at start-up; calling it again is harmless.
void installMemberFile();

namespace memberfile {
// frmLoadMembersBulk and frmExportMembersBulk, modal, over the main window.
void ShowLoadMembersBulk();
void ShowExportMembersBulk();
} // namespace memberfile
