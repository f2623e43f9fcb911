#include "app/masterdata/members/MembersEnv.h"
#include "app/AppContext.h"

#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QDialog>

namespace members {

namespace {
app::ModalRunner& modalRunner()
{
    static app::ModalRunner runner;
    return runner;
}
} // namespace

db::Connection& sharedConnection()
{
    return app::openSharedConnection(kObjectErrorBase + 1, QStringLiteral("Members"));
}

void runModal(QDialog& dialog)
{
    modalRunner().run(dialog);
}

void setModalRunner(std::function<void(QDialog&)> runner)
{
    modalRunner().set(std::move(runner));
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

namespace {
// % and _ are letters to the user; the patterns' own wildcards are the only ones.
QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
} // namespace

QString containsPattern(const QString& text)
{
    return QLatin1Char('%') + likeLiteral(text) + QLatin1Char('%');
}

QString startsWithPattern(const QString& text)
{
    return likeLiteral(text) + QLatin1Char('%');
}

} // namespace members
