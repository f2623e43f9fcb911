#pragma once

#include <QList>
#include <QString>

#include <utility>

#include <memory>

// Named text settings of the installation, kept in the one masked file "Settings.kvs".
// An object reads the file at its first operation and keeps the document; each change
// is written back at once. Errors are MvError (missing key: kObjectErrorBase + 10,
// "Settings.GetMvSetting"; unreadable file: kObjectErrorBase + 80, "Settings.LoadDomFile").
// A save locks the file ("Settings.kvs.lock" beside it), reads it again and applies only
// this object's own changes, so objects that change different keys keep each other's work;
// it rewrites through a temporary file. A failed save (75, "Settings.SaveDomFile") keeps
// the change for the next one. A key that is no XML element name, and a key or value with
// a character outside Latin-1, is refused with 5. The lock of a process that died
// is taken over at once; a save that cannot write gives the system's reason.
class CArdlow
{
public:
    CArdlow();
    ~CArdlow();
    CArdlow(const CArdlow&) = delete;
    CArdlow& operator=(const CArdlow&) = delete;

    void SetMvSetting(const QString& setting, const QString& value);
    // Many settings in one save; nothing is written when one of them is refused.
    void SetMvSettings(const QList<std::pair<QString, QString>>& settings);
    void DelMvSetting(const QString& setting);
    QString GetMvSetting(const QString& setting);

    // Written before the first operation, replaces the default location; a value ending
    // in a separator names a folder holding "Settings.kvs". Read: the path in use.
    void setSettingsPath(const QString& path);
    QString SettingsPath() const;

    // Roots used to find the default file; tests inject them. The library folder is the
    // folder of libardlow.so, the per-user root is $XDG_DATA_HOME/VirtualStore.
    static void setDefaultRoots(const QString& libraryFolder, const QString& perUserRoot);
    static void resetDefaultRoots();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
