#include "app/masterdata/members/MembersEnv.h"

#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QDialog>

namespace members {

namespace {
std::function<void(QDialog&)>& modalRunner()
{
    static std::function<void(QDialog&)> runner;
    return runner;
}
} // namespace

db::Connection& sharedConnection()
{
    if (!oConnection || !oConnection->isOpen())
        throw MvError(kObjectErrorBase + 1, QStringLiteral("Members"),
                      QStringLiteral("The database connection is not open."));
    return *oConnection;
}

void runModal(QDialog& dialog)
{
    if (modalRunner())
        modalRunner()(dialog);
    else
        dialog.exec();
}

void setModalRunner(std::function<void(QDialog&)> runner)
{
    modalRunner() = std::move(runner);
}

void warn(const QString& text, QWidget* parent)
{
    msgbox::MsgBox(text, msgbox::vbExclamation, QString(), parent);
}

QString cleanFilter(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char(']')).remove(QLatin1Char('[')).remove(QLatin1Char('\''));
    return s;
}

QString containsPattern(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

QString startsWithPattern(const QString& text)
{
    return text + QLatin1Char('%');
}

} // namespace members
