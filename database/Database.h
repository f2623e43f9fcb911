#pragma once

#include <QString>

namespace db {
class Connection;
}

// The delivered local database: its schema, its fixed code lists and how to make one.
namespace database {

// The file name of the delivered database in the "Data" folder.
inline const QString kDatabaseFileName = QStringLiteral("MarvossEDIDB.mdb");

// Creates a new database file at `path` from the schema and the seed data, then runs
// `extraSql` (rows of a demonstration practice, say) in the same transaction. An existing
// file is an error unless `replace` is set; the file appears whole or not at all.
// Raises MvError (number db::kDatabaseError, source "createDatabase").
void createDatabase(const QString& path, bool replace = false, const QString& extraSql = {});

// Brings a database made by an earlier version up to the current schema, keeping its
// data: adds the columns it lacks and refills the fixed code lists from the seed data.
// Runs in one transaction; raises MvError from the connection.
void upgradeDatabase(db::Connection& connection);

// The SQL texts embedded in the library.
QString schemaSql();
QString seedSql();

// The CREATE VIEW statement of ViewClaims1 limited to the `limit` newest processed
// batches; all processed batches when `limit` is 0 or less. The delivered view is
// processedViewDefinition(10).
QString processedViewDefinition(int limit);

} // namespace database
