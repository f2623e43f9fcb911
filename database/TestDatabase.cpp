#include "database/TestDatabase.h"

#include "database/Database.h"
#include "platform/com/MvError.h"

namespace database {

TestDatabase::TestDatabase()
{
    if (!dir_.isValid())
        throw MvError(kObjectErrorBase, QStringLiteral("TestDatabase"),
                      QStringLiteral("No temporary folder could be made."));
    path_ = dir_.filePath(kDatabaseFileName);
    createDatabase(path_);
}

QString TestDatabase::connectionString() const
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=") + path_ +
           QStringLiteral(";Persist Security Info=True");
}

} // namespace database
