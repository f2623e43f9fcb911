#pragma once

#include "ui/wexlan/IconQualifier.h"

#include <QString>

#include <memory>

// Receives the window's request to stop: raised to every CMsgBox object whenever the
// shared window is asked to close, with flag 1.
class CMsgBoxListener
{
public:
    virtual ~CMsgBoxListener() = default;
    virtual void CancelAction(int Flag) = 0;
};

// A client of the one progress window of the wexlan server. All objects of all processes
// drive the same window. Each call waits (bounded) for the server's answer; a cancel
// request reaches the listener at the end of the object's next call or in ProcessEvents().
// The server is started from the program's folder (or the build tree's bin) when none
// answers. Failures are MvError, with the window's own error when the window refused.
class CMsgBox
{
public:
    CMsgBox();
    ~CMsgBox();
    CMsgBox(const CMsgBox&) = delete;
    CMsgBox& operator=(const CMsgBox&) = delete;

    // Replaces line lngPos (1 to the number of lines) or appends one (lngPos 0 or beyond
    // the last); returns the line's position.
    int AddMsg(const QString& strMessage, int icQualifier, int lngPos = 0);
    void AddDetail(const QString& strDetails, int lngQlfr = 0, bool Tittle = false);
    void Clear(bool DisableClose = false);
    void ChangeLastTo(int icQualifier);
    // Pauses (2000 ms unless the server was told otherwise), then asks the window to close.
    void CloseWindow();
    void EnableClose();
    void ChangeProgressBar(double dblPercent);
    void DisableClose();

    void setManualProgressBar(bool value);
    bool ManualProgressBar();
    void setDetailsAsMsgBox(bool value);
    bool DetailsAsMsgBox();
    void setFormTitle(const QString& title);
    QString FormTitle();

    void setListener(CMsgBoxListener* listener);
    // Delivers cancel requests that have arrived since the last call.
    void ProcessEvents();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
