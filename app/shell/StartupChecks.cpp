#include "app/shell/StartupChecks.h"

#include "app/shell/AppControl.h"
#include "app/shell/StartupActions.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "connector/CSettings.h"
#include "database/Database.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"

namespace startup {

CheckResult RunStartupChecks()
{
    namespace s = mFormsDentSettings;
    CheckResult result;
    services::SettingsBracket bracket;

    QString& connectionString = result.connectionString;
    try {
        connectionString = s::GetConnectionString();
    } catch (...) {
    }

    if (connectionString.isEmpty()) {
        connectionString = defaultConnectionString(ProgramFolder());
        try {
            s::SetConnectionString(connectionString);
        } catch (...) {
        }
        result.builtConnectionString = true;
        result.firstRun = true;
        return result;
    }

    try {
        db::Connection connection;
        connection.open(connectionString);
        // A database of an earlier version gets the columns and code lists of this one.
        database::upgradeDatabase(connection);
        if (connection.scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toLongLong() == 0)
            result.firstRun = true;
    } catch (...) {
        // The database decides nothing when it cannot be read; the sync date does.
    }

    if (!result.firstRun) {
        try {
            if (s::GetLastSyncDate().isEmpty())
                result.firstRun = true;
        } catch (...) {
            result.firstRun = true;
        }
    }
    return result;
}

bool AccountMissing()
{
    try {
        const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
        if (settings->ServerName().trimmed().isEmpty() || settings->UserName().isEmpty())
            return true;
        return services::GetAccountPassword().isEmpty();
    } catch (...) {
        return true;
    }
}

bool RunStartup(QWidget* splash)
{
    const CheckResult checks = RunStartupChecks();
    if (!checks.firstRun)
        return true;
    // The first synchronisation signs in with the account, so a fresh installation needs
    // one before it can start.
    if (AccountMissing() && !accountPrompt().AskAccount(splash))
        return false;
    AppUpgradeAsFirstTime = true;
    // An update that ended the program (critical, or downloaded to be installed) stops the
    // start-up there, whatever the check answered.
    if (!startupActions().UpdChk(false) || appcontrol::EndRequested())
        return false;
    return startupActions().Sync(true, splash) && !appcontrol::EndRequested();
}

} // namespace startup
