#include "database/Database.h"

#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace database {

namespace {

const QString kSource = QStringLiteral("createDatabase");

[[noreturn]] void fail(const QString& description)
{
    throw MvError(db::kDatabaseError, kSource, description);
}

QString resourceText(const QString& name)
{
    QFile f(QStringLiteral(":/database/") + name);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The embedded file %1 is missing.").arg(name));
    return QString::fromUtf8(f.readAll());
}

struct SqliteCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

void removeCompanions(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

void removeWithCompanions(const QString& path)
{
    QFile::remove(path);
    removeCompanions(path);
}

void runScript(const QString& path, const QString& script)
{
    sqlite3* raw = nullptr;
    const QByteArray file = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(file.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    if (rc != SQLITE_OK)
        fail(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    char* message = nullptr;
    const QByteArray sql = ("BEGIN;\n" + script + "\nCOMMIT;").toUtf8();
    if (sqlite3_exec(db.get(), sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "The schema failed.");
        sqlite3_free(message);
        fail(text);
    }
}

} // namespace

QString schemaSql()
{
    return resourceText(QStringLiteral("schema.sql"));
}

QString seedSql()
{
    return resourceText(QStringLiteral("seed.sql"));
}

void createDatabase(const QString& path, bool replace, const QString& extraSql)
{
    const QFileInfo target(path);
    if (target.exists() && !replace)
        fail(QStringLiteral("The database file already exists: %1").arg(path));
    if (!QDir().mkpath(target.absolutePath()))
        fail(QStringLiteral("The folder could not be created: %1").arg(target.absolutePath()));

    // Built beside the target and moved over it, so no half-made database is ever seen.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                         QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                         QStringLiteral(".tmp");
    try {
        // Patient data: the file is the user's alone from its first byte; SQLite gives its
        // log and index files the rights of the database.
        const int fd =
            ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            fail(QStringLiteral("The database file could not be written: %1 (%2)")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        runScript(temp, schemaSql() + QLatin1Char('\n') + seedSql() + QLatin1Char('\n') + extraSql);
    } catch (...) {
        removeWithCompanions(temp);
        throw;
    }
    // A stale log of the old file would be replayed into the new one.
    removeCompanions(target.absoluteFilePath());
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        removeWithCompanions(temp);
        fail(QStringLiteral("The database file could not be written: %1").arg(path));
    }
}

namespace {

// Columns added since the first delivered schema, with their declarations.
struct AddedColumn
{
    const char* table;
    const char* column;
    const char* declaration;
};
const AddedColumn kAddedColumns[] = {
    {"Claims", "OtherFacilityIDQualifier", "TEXT COLLATE NOCASE"},
    {"Claims", "OtherFacilityID", "TEXT COLLATE NOCASE"},
};

// Code lists that follow the claim guide; an old database keeps codes the guide refuses.
const char* const kGuideCodeTables[] = {
    "Codes_FilingIndicators", "Codes_PatientRelationShipToInsured", "Codes_OtherFacilityTypes"};

QString seedInsert(const QString& seed, const QString& table)
{
    const qsizetype start =
        seed.indexOf(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" ("));
    const qsizetype end = seed.indexOf(QStringLiteral(");"), start);
    if (start < 0 || end < 0)
        fail(QStringLiteral("The seed data holds no rows for %1.").arg(table));
    return seed.mid(start, end + 1 - start);
}

} // namespace

void upgradeDatabase(db::Connection& connection)
{
    const QString seed = seedSql();
    db::Transaction t(connection);
    for (const auto& added : kAddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const auto info = connection.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        bool present = false;
        for (int row = 0; row < info.recordCount() && !present; ++row)
            present = info.textAt(row, QStringLiteral("name"))
                          .compare(QLatin1String(added.column), Qt::CaseInsensitive) == 0;
        if (!present)
            connection.execute(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(table, QLatin1String(added.column), QLatin1String(added.declaration)));
    }
    for (const char* name : kGuideCodeTables) {
        const QString table = QString::fromLatin1(name);
        connection.execute(QStringLiteral("DELETE FROM %1").arg(table));
        connection.execute(seedInsert(seed, table));
    }
    t.commit();
}

QString processedViewDefinition(int limit)
{
    const QString schema = schemaSql();
    const qsizetype start = schema.indexOf(QLatin1String("CREATE VIEW ViewClaims1 AS"));
    const qsizetype end = schema.indexOf(QLatin1Char(';'), start);
    if (start < 0 || end < 0)
        fail(QStringLiteral("The schema holds no ViewClaims1."));
    QString sql = schema.mid(start, end - start);
    static const QRegularExpression limitClause(QStringLiteral("\\s+LIMIT\\s+\\d+"));
    sql.replace(limitClause, limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString());
    return sql;
}

} // namespace database
