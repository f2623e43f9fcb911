#include "app/claims/lines/ClaimLinesEnv.h"
#include "app/AppContext.h"

#include "app/IMainWindow.h"
#include "app/claims/lines/ClaimLinesApi.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QDialog>

namespace claimlines {

namespace {

app::ModalRunner& modalRunner()
{
    static app::ModalRunner runner;
    return runner;
}

} // namespace

db::Connection& connection()
{
    return app::openSharedConnection(91, QStringLiteral("ClaimLines"));
}

bool isActualServices()
{
    const auto& actual = linesEnv().actualServices;
    return !actual || actual();
}

qint32 payerIdOfPlan(const QString& plan)
{
    if (const auto& payerOf = linesEnv().payerIdOfPlan)
        return payerOf(plan);
    bool ok = false;
    const qint32 planID = plan.trimmed().toInt(&ok);
    if (!ok || planID == 0)
        return 0;
    const QVariant payer = connection().scalar(
        QStringLiteral("SELECT PayerID FROM PayerInfo WHERE PayerInfoID = ?"), {planID});
    return payer.isValid() && !payer.isNull() ? payer.toInt() : 0;
}

void runModal(QDialog& dialog)
{
    modalRunner().run(dialog);
}

void setModalRunner(std::function<void(QDialog&)> runner)
{
    modalRunner().set(std::move(runner));
}

QString mainWindowCaption()
{
    if (app::IMainWindow* main = app::mainWindow())
        if (QWidget* w = main->widget(); w && !w->windowTitle().isEmpty())
            return w->windowTitle();
    return kAppTitle;
}

} // namespace claimlines
