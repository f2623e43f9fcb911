#include "app/claims/tracking/TrackingEnv.h"

#include "app/AppContext.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"

#include <QDialog>

namespace tracking {

namespace {

std::function<db::Connection&()>& provider()
{
    static std::function<db::Connection&()> p;
    return p;
}

app::ModalRunner& modalRunner()
{
    static app::ModalRunner runner;
    return runner;
}

} // namespace

db::Connection& sharedConnection()
{
    if (provider())
        return provider()();
    // The main window opens it while it prepares; before that it is opened here, as the
    // preparation would.
    if (!oConnection)
        oConnection = std::make_unique<db::Connection>();
    if (!oConnection->isOpen())
        oConnection->open(strConnectionString);
    return *oConnection;
}

void setConnectionProvider(std::function<db::Connection&()> p)
{
    provider() = std::move(p);
}

void runModal(QDialog& dialog)
{
    modalRunner().run(dialog);
}

void setModalRunner(std::function<void(QDialog&)> runner)
{
    modalRunner().set(std::move(runner));
}

} // namespace tracking
