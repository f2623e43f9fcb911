#pragma once

#include <QString>

class QWidget;

// What the splash window decides before it shows: the connection string, and whether this
// run is a first run (no stored connection string, no login row, or no complete
// synchronisation yet).
namespace startup {

struct CheckResult
{
    bool firstRun = false;
    bool builtConnectionString = false;
    // The stored connection string, or the built one (also stored, where it can be).
    QString connectionString;
};

// A step that fails is passed over.
CheckResult RunStartupChecks();

// True when the settings hold no server, user name or readable password.
bool AccountMissing();

// The checks and, on a first run, the account question, the update check and the full
// synchronisation. False: the program must end now.
bool RunStartup(QWidget* splash);

} // namespace startup
