#pragma once

#include <QString>

#include <functional>
#include <memory>

// The shared progress window as the transmission drives it. The real one is the wexlan
// server's window; tests put a recorder in its place so nothing opens or blocks.
class ProgressWindow
{
public:
    virtual ~ProgressWindow() = default;

    virtual int AddMsg(const QString& message, int icQualifier, int lngPos = 0) = 0;
    virtual void AddDetail(const QString& details, int icQualifier, bool title) = 0;
    virtual void Clear(bool disableClose = false) = 0;
    virtual void ChangeLastTo(int icQualifier) = 0;
    virtual void CloseWindow() = 0;
    virtual void EnableClose() = 0;
    virtual void ChangeProgressBar(double percent) = 0;
    virtual void setManualProgressBar(bool value) = 0;
    virtual void setDetailsAsMsgBox(bool value) = 0;
    virtual void setFormTitle(const QString& title) = 0;
    // Yields to the message loop and delivers a cancel request that has arrived.
    virtual void ProcessEvents() = 0;
    // A fixed pause that keeps the window alive.
    virtual void Pause(int ms) = 0;
    // Called when the window asks the transmission to stop.
    virtual void setCancelHandler(std::function<void()> handler) = 0;

    using Factory = std::function<std::unique_ptr<ProgressWindow>()>;
    static std::unique_ptr<ProgressWindow> create();
    // Replaces the window for tests; an empty factory restores the real one.
    static void setFactory(Factory factory);
};
