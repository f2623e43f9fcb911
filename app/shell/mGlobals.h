#pragma once

#include <QString>

// The program's names, version and folders, which the shell, the claim tabs, the
// eligibility panel and the master-data windows share. Nothing here changes while the
// program runs (tests may set the executable's folder).

// "Marvoss EDI - Marvoss Claim Dental"
extern const QString kAppTitle;
// "Molvara": the application short name (documents, help file, update check).
extern const QString kAppShortName;

// The title of every message box: the application title, " v" and the version.
QString boxTitle();

// "1.0.70" from 1, 0 and 70: decimal without leading zeros.
QString versionText(int major, int minor, int revision);
// The program's own version text.
QString programVersionText();

// The program folder: the executable's folder with a last "bin" component removed (its
// letter case kept). Tests set the executable's folder.
QString programFolderOf(const QString& executableFolder);
QString ProgramFolder();
void setExecutableFolder(const QString& folder); // "" restores the real one

// The connection string of a fresh installation: the database "MarvossEDIDB.mdb" in the
// "Data" folder of the program folder.
QString defaultConnectionString(const QString& programFolder);
