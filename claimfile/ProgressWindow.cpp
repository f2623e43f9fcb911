#include "claimfile/ProgressWindow.h"

#include "ui/wexlan/CMsgBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

ProgressWindow::Factory& factory()
{
    static ProgressWindow::Factory f;
    return f;
}

class MsgBoxWindow : public ProgressWindow, private CMsgBoxListener
{
public:
    MsgBoxWindow() { box_.setListener(this); }
    ~MsgBoxWindow() override { box_.setListener(nullptr); }

    int AddMsg(const QString& message, int icQualifier, int lngPos) override
    {
        return box_.AddMsg(message, icQualifier, lngPos);
    }
    void AddDetail(const QString& details, int icQualifier, bool title) override
    {
        box_.AddDetail(details, icQualifier, title);
    }
    void Clear(bool disableClose) override { box_.Clear(disableClose); }
    void ChangeLastTo(int icQualifier) override { box_.ChangeLastTo(icQualifier); }
    void CloseWindow() override { box_.CloseWindow(); }
    void EnableClose() override { box_.EnableClose(); }
    void ChangeProgressBar(double percent) override { box_.ChangeProgressBar(percent); }
    void setManualProgressBar(bool value) override { box_.setManualProgressBar(value); }
    void setDetailsAsMsgBox(bool value) override { box_.setDetailsAsMsgBox(value); }
    void setFormTitle(const QString& title) override { box_.setFormTitle(title); }
    void ProcessEvents() override
    {
        QCoreApplication::processEvents();
        box_.ProcessEvents();
    }
    void Pause(int ms) override
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            ProcessEvents();
            QThread::msleep(10);
        }
    }
    void setCancelHandler(std::function<void()> handler) override
    {
        onCancel_ = std::move(handler);
    }

private:
    void CancelAction(int) override
    {
        if (onCancel_)
            onCancel_();
    }

    CMsgBox box_;
    std::function<void()> onCancel_;
};

} // namespace

std::unique_ptr<ProgressWindow> ProgressWindow::create()
{
    if (factory())
        return factory()();
    return std::make_unique<MsgBoxWindow>();
}

void ProgressWindow::setFactory(Factory f)
{
    factory() = std::move(f);
}
