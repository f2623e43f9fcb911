#include "app/shell/main/MainWindowInstall.h"

#include "app/AppContext.h"
#include "app/shell/MainWindowLoader.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/frmMain.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScreen>

#include <memory>

namespace {

class FrmMainLoader : public IMainWindowLoader
{
public:
    explicit FrmMainLoader(app::AppContext& context) : context_(context) {}

    void LoadMainWindow(const QString& username) override
    {
        if (!window_) {
            window_ = new frmMain(context_);
            // The shared connection closes while the driver still exists, so the
            // database file is left checkpointed and unlocked.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                             [&context = context_] { context.connection.reset(); });
        }
        window_->strUsername = username;
        try {
            window_->Form_Load();
        } catch (...) {
            // A window that failed to prepare is thrown away; the next login builds anew.
            delete window_;
            throw;
        }
        // Without a window manager "maximised" means nothing: start at the screen's size.
        if (const QScreen* screen = window_->screen())
            window_->setGeometry(screen->availableGeometry());
        window_->showMaximized();
    }

private:
    app::AppContext& context_;
    QPointer<frmMain> window_;
};

} // namespace

namespace mainwindow {

void install(app::AppContext& context)
{
    setMainWindowLoader(std::make_shared<FrmMainLoader>(context));
}

} // namespace mainwindow
