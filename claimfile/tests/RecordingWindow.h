#pragma once

#include "claimfile/ProgressWindow.h"

#include <QStringList>

#include <vector>

// Stands in for the progress window: keeps its lines and what was asked of it.
struct RecordedWindow
{
    struct Line
    {
        QString text;
        int icon;
    };
    std::vector<Line> lines;
    QStringList calls;
    double progress = 0;
    QString title;
    bool cancelOnNextEvents = false;
    std::function<void()> cancel;
};

class RecordingWindow : public ProgressWindow
{
public:
    explicit RecordingWindow(RecordedWindow& r) : r_(r) {}

    int AddMsg(const QString& message, int icon, int pos) override
    {
        if (pos >= 1 && pos <= int(r_.lines.size())) {
            r_.lines[pos - 1] = {message, icon};
            return pos;
        }
        r_.lines.push_back({message, icon});
        return int(r_.lines.size());
    }
    void AddDetail(const QString& details, int, bool) override { r_.calls << "detail " + details; }
    void Clear(bool) override
    {
        r_.lines.clear();
        r_.calls << "clear";
    }
    void ChangeLastTo(int icon) override
    {
        if (!r_.lines.empty())
            r_.lines.back().icon = icon;
    }
    void CloseWindow() override { r_.calls << "close"; }
    void EnableClose() override { r_.calls << "enable close"; }
    void ChangeProgressBar(double p) override { r_.progress = p; }
    void setManualProgressBar(bool) override {}
    void setDetailsAsMsgBox(bool) override {}
    void setFormTitle(const QString& t) override { r_.title = t; }
    void ProcessEvents() override
    {
        if (r_.cancelOnNextEvents && r_.cancel)
            r_.cancel();
    }
    void Pause(int ms) override { r_.calls << QStringLiteral("pause %1").arg(ms); }
    void setCancelHandler(std::function<void()> h) override { r_.cancel = std::move(h); }

private:
    RecordedWindow& r_;
};
