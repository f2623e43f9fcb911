#pragma once

#include <QString>

class CArdlow;

// The shared settings object of a process: routines open it around a group of reads and
// writes and close it after. The bracket is counted, so a routine that opens and closes it
// inside a caller's bracket leaves the caller's object in place.
namespace services {

void OpenSettings();
void CloseSettings();
bool SettingsOpen();

// Opens the bracket for one scope.
class SettingsBracket
{
public:
    SettingsBracket() { OpenSettings(); }
    ~SettingsBracket() { CloseSettings(); }
    SettingsBracket(const SettingsBracket&) = delete;
    SettingsBracket& operator=(const SettingsBracket&) = delete;
};

// The open object; MvError 91 ("Object variable or With block variable not set") when
// no bracket is open.
CArdlow& SettingsObject();

// GetMvSetting, SetMvSetting and DelMvSetting on the open object.
QString ReadSetting(const QString& key);
void WriteSetting(const QString& key, const QString& value);
void DeleteSetting(const QString& key);

// The missing-key error of the settings store.
bool isMissingKey(int number);

} // namespace services
