#pragma once

#include <QString>

#include <memory>

// Loads, prepares and shows the main window for the signed-in user. The login calls it;
// the main window's module installs its own loader. Failure is an MvError: 364 when the
// window was unloaded while it loaded, anything else when it could not load.
class IMainWindowLoader
{
public:
    virtual ~IMainWindowLoader() = default;
    virtual void LoadMainWindow(const QString& username) = 0;
};

// Until a main window is installed, loading fails with a clear message.
void setMainWindowLoader(std::shared_ptr<IMainWindowLoader> loader); // nullptr: default
IMainWindowLoader& mainWindowLoader();
