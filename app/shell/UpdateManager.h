#pragma once

#include <QString>

#include <functional>
#include <memory>

// The product update manager that the update check asks for a newer version.
class IUpdateManager
{
public:
    enum Result : int { NoUpdate = 0, UpdateAvailable = 1, CriticalUpdate = 2 };

    virtual ~IUpdateManager() = default;
    virtual Result CheckForUpdates(const QString& appName, const QString& version) = 0;
    // Hands the found update to the user; returns when the user is done.
    virtual void ShowUpdates(bool show) = 0;
};

// On Linux the package manager installs updates, so the program never finds one itself.
class NoUpdateManager : public IUpdateManager
{
public:
    Result CheckForUpdates(const QString& appName, const QString& version) override;
    void ShowUpdates(bool show) override;
};

// A new update manager for each check; tests replace the factory.
std::unique_ptr<IUpdateManager> createUpdateManager();
void setUpdateManagerFactory(std::function<std::unique_ptr<IUpdateManager>()> factory);
