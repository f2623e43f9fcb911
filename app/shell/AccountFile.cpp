#include "app/shell/AccountFile.h"

#include "app/shell/StartupChecks.h"

#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"

#include <QFile>
#include <QMap>

bool applyAccountFile(const QString& path, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("The account file %1 cannot be read.").arg(path));
    QMap<QString, QString> values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    if (values.value(QStringLiteral("server")).isEmpty() ||
        values.value(QStringLiteral("user")).isEmpty())
        return fail(QStringLiteral("The account file %1 names no server or user.").arg(path));
    try {
        const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
        // "account=if-missing": the user's own account, once stored, is kept; only where
        // the server is (a local simulator's port) follows the file. An account the start-up
        // would ask for (no user, or a password gone or unreadable) counts as missing.
        const bool keepStored =
            values.value(QStringLiteral("account")).toLower() == QLatin1String("if-missing") &&
            !startup::AccountMissing();
        settings->setServerName(values.value(QStringLiteral("server")));
        const QString ssl = values.value(QStringLiteral("ssl"), QStringLiteral("true")).toLower();
        settings->setSSL(!(ssl == QLatin1String("false") || ssl == QLatin1String("0") ||
                           ssl == QLatin1String("no")));
        if (keepStored)
            return true;
        settings->setUserName(values.value(QStringLiteral("user")));
        if (values.contains(QStringLiteral("password")))
            settings->setPassword(values.value(QStringLiteral("password")));
    } catch (const MvError& e) {
        return fail(e.description());
    }
    return true;
}
