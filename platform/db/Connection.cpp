#include "platform/db/Connection.h"

#include "platform/com/MvError.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace db {

namespace {

const QString kSource = QStringLiteral("Database");
// Enough for every statement text a program uses; a runaway of generated texts just
// starts the cache afresh.
constexpr qsizetype kMaxCachedStatements = 256;

QAtomicInt connectionCounter;

[[noreturn]] void fail(const QString& description)
{
    throw MvError(kDatabaseError, kSource, description);
}

// The driver's own text only: bound values never appear in it. A refused duplicate
// also carries the text the old engine gave, which callers recognise it by.
[[noreturn]] void failWithDriverText(QString text, const QString& fallback)
{
    if (text.isEmpty())
        text = fallback;
    if (text.startsWith(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive))
        text = kDuplicateKeyText + QStringLiteral(" (") + text + QLatin1Char(')');
    fail(text);
}

[[noreturn]] void fail(sqlite3* handle, const QString& fallback)
{
    failWithDriverText(QString::fromUtf8(sqlite3_errmsg(handle)), fallback);
}

// What QtSql binds as Null: an invalid value, or a null text, date or byte array.
bool isNullValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    // One call into the connection per value: each sqlite3_column_* call takes the
    // connection's mutex, and a connection is only ever used by the thread that opened it.
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QVariant(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
        return QVariant(QByteArray(blob, sqlite3_value_bytes(value)));
    }
    default:
        return QVariant();
    }
}

// Resets a statement when it goes out of scope, so no statement keeps a read snapshot
// (which would block other writers) or points at freed parameter text.
struct StatementUse
{
    sqlite3_stmt* stmt;
    ~StatementUse()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

} // namespace

struct Connection::Impl
{
    QString name;
    QString connectionString;
    QString path;
    QSqlDatabase db;
    // The driver's own SQLite connection; statements run on it directly, since QtSql's
    // per-call cost would make a loop of inserts several times slower.
    sqlite3* handle = nullptr;
    QHash<QString, sqlite3_stmt*> statements;
    std::vector<QByteArray> texts; // parameter texts, alive until the statement is reset
    int depth = 0;

    void requireOpen() const
    {
        if (!handle)
            fail(QStringLiteral("Operation is not allowed when the object is closed."));
    }

    void clearStatements()
    {
        for (sqlite3_stmt* stmt : std::as_const(statements))
            sqlite3_finalize(stmt);
        statements.clear();
    }

    sqlite3_stmt* prepared(const QString& sql)
    {
        const auto it = statements.constFind(sql);
        if (it != statements.cend())
            return *it;
        if (statements.size() >= kMaxCachedStatements)
            clearStatements();
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            fail(handle, QStringLiteral("The statement could not be prepared."));
        if (!stmt)
            fail(QStringLiteral("The statement is empty."));
        statements.insert(sql, stmt);
        return stmt;
    }

    void bind(sqlite3_stmt* stmt, int index, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (isNullValue(v)) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
                break;
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt, index, qint64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, v.toDouble());
                break;
            case QMetaType::QString: {
                const QString& text = *static_cast<const QString*>(v.constData());
                if (text.isEmpty()) {
                    rc = sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC);
                    break;
                }
                texts.push_back(text.toUtf8());
                rc = sqlite3_bind_text(stmt, index, texts.back().constData(),
                                       int(texts.back().size()), SQLITE_STATIC);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
                texts.push_back(bytes);
                rc = sqlite3_bind_blob(stmt, index, texts.back().constData(),
                                       int(texts.back().size()), SQLITE_STATIC);
                break;
            }
            case QMetaType::QDate:
                // Dates and times are kept as text in one sortable form.
                texts.push_back(v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8() +
                                " 00:00:00");
                rc = sqlite3_bind_text(stmt, index, texts.back().constData(),
                                       int(texts.back().size()), SQLITE_STATIC);
                break;
            case QMetaType::QDateTime:
                texts.push_back(
                    v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
                rc = sqlite3_bind_text(stmt, index, texts.back().constData(),
                                       int(texts.back().size()), SQLITE_STATIC);
                break;
            default:
                texts.push_back(v.toString().toUtf8());
                rc = sqlite3_bind_text(stmt, index, texts.back().constData(),
                                       int(texts.back().size()), SQLITE_STATIC);
                break;
            }
        }
        if (rc != SQLITE_OK)
            fail(handle, QStringLiteral("A value could not be bound."));
    }

    // Prepares and binds; the caller steps and the StatementUse resets.
    sqlite3_stmt* start(const QString& sql, const QVariantList& params)
    {
        requireOpen();
        sqlite3_stmt* stmt = prepared(sql);
        const int expected = sqlite3_bind_parameter_count(stmt);
        if (params.size() != expected)
            fail(QStringLiteral("The statement takes %1 values, %2 were given.")
                     .arg(expected)
                     .arg(params.size()));
        texts.clear();
        texts.reserve(params.size());
        for (int i = 0; i < params.size(); ++i)
            bind(stmt, i + 1, params.at(i));
        return stmt;
    }

    void plain(const QString& sql)
    {
        requireOpen();
        if (sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(handle, QStringLiteral("The statement failed."));
    }

    void closeDb()
    {
        clearStatements();
        texts.clear();
        handle = nullptr;
        if (db.isValid()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        depth = 0;
    }
};

Connection::Connection() : d(std::make_unique<Impl>())
{
    d->name = QStringLiteral("mvdb-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

Connection::Connection(const QString& connectionString) : Connection()
{
    open(connectionString);
}

Connection::~Connection()
{
    d->closeDb();
}

namespace {

// The database holds patient data: a file of ours that others may read is made the
// owner's alone, with the log and index files SQLite keeps beside it.
void restrictToOwner(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray file = QFile::encodeName(path + QLatin1String(suffix));
        struct stat st
        {
        };
        if (::stat(file.constData(), &st) == 0 && st.st_uid == ::getuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(file.constData(), st.st_mode & 0700);
    }
}

} // namespace

void Connection::open(const QString& connectionString)
{
    const QString path = dataSource(connectionString);
    if (path.isEmpty())
        fail(QStringLiteral("The connection string names no Data Source."));
    openFile(path);
    d->connectionString = connectionString;
}

void Connection::openFile(const QString& path)
{
    close();
    // SQLite would make an empty file; a missing database must stay an error.
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("Could not find file '%1'.").arg(path));
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name);
    if (!d->db.isValid()) {
        d->closeDb();
        fail(QStringLiteral("The SQLite driver is not available."));
    }
    d->db.setDatabaseName(path);
    d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d->db.open()) {
        const QSqlError error = d->db.lastError();
        d->closeDb();
        failWithDriverText(error.databaseText().isEmpty() ? error.driverText()
                                                          : error.databaseText(),
                           QStringLiteral("The database could not be opened."));
    }
    const QVariant v = d->db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0 ||
        !*static_cast<sqlite3* const*>(v.constData())) {
        d->closeDb();
        fail(QStringLiteral("The SQLite driver gave no connection."));
    }
    d->handle = *static_cast<sqlite3* const*>(v.constData());
    try {
        sqlite3_busy_timeout(d->handle, 5000);
        d->plain(QStringLiteral("PRAGMA journal_mode=WAL"));
        d->plain(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (...) {
        d->closeDb();
        throw;
    }
    d->path = path;
    d->connectionString = QStringLiteral("Data Source=") + path;
    restrictToOwner(path);
}

void Connection::close()
{
    d->closeDb();
}

bool Connection::isOpen() const
{
    return d->handle != nullptr;
}

void Connection::reopen()
{
    if (d->path.isEmpty())
        fail(QStringLiteral("Operation is not allowed when the object is closed."));
    if (d->depth > 0)
        fail(QStringLiteral("The connection cannot be reopened inside a transaction."));
    const QString cs = d->connectionString;
    openFile(d->path);
    d->connectionString = cs;
}

QString Connection::connectionString() const
{
    return d->connectionString;
}

QString Connection::filePath() const
{
    return d->path;
}

int Connection::execute(const QString& sql, const QVariantList& params)
{
    StatementUse use{d->start(sql, params)};
    int rc;
    while ((rc = sqlite3_step(use.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(d->handle, QStringLiteral("The statement failed."));
    return sqlite3_stmt_readonly(use.stmt) ? 0 : sqlite3_changes(d->handle);
}

Recordset Connection::query(const QString& sql, const QVariantList& params)
{
    StatementUse use{d->start(sql, params)};
    const int columns = sqlite3_column_count(use.stmt);
    QStringList fields;
    fields.reserve(columns);
    for (int i = 0; i < columns; ++i)
        fields << QString::fromUtf8(sqlite3_column_name(use.stmt, i));
    std::vector<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(use.stmt)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << columnValue(use.stmt, i);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail(d->handle, QStringLiteral("The rows could not be read."));
    return Recordset(std::move(fields), std::move(rows));
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    StatementUse use{d->start(sql, params)};
    const int rc = sqlite3_step(use.stmt);
    if (rc == SQLITE_ROW)
        return sqlite3_column_count(use.stmt) > 0 ? columnValue(use.stmt, 0) : QVariant();
    if (rc != SQLITE_DONE)
        fail(d->handle, QStringLiteral("The rows could not be read."));
    return QVariant();
}

qint64 Connection::lastInsertId() const
{
    d->requireOpen();
    return sqlite3_last_insert_rowid(d->handle);
}

void Connection::beginTransaction()
{
    if (d->depth == 0)
        // IMMEDIATE takes the write lock now, so the busy time-out applies here and a
        // second writer never deadlocks halfway through.
        d->plain(QStringLiteral("BEGIN IMMEDIATE"));
    else
        d->plain(QStringLiteral("SAVEPOINT mv_%1").arg(d->depth));
    ++d->depth;
}

void Connection::commit()
{
    if (d->depth == 0)
        fail(QStringLiteral("No transaction is active."));
    if (d->depth == 1)
        d->plain(QStringLiteral("COMMIT"));
    else
        d->plain(QStringLiteral("RELEASE mv_%1").arg(d->depth - 1));
    --d->depth;
}

void Connection::rollback()
{
    if (d->depth == 0)
        fail(QStringLiteral("No transaction is active."));
    --d->depth;
    if (d->depth == 0) {
        d->plain(QStringLiteral("ROLLBACK"));
    } else {
        d->plain(QStringLiteral("ROLLBACK TO mv_%1").arg(d->depth));
        d->plain(QStringLiteral("RELEASE mv_%1").arg(d->depth));
    }
}

int Connection::transactionDepth() const
{
    return d->depth;
}

QSqlDatabase Connection::database() const
{
    return d->db;
}

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    connection_.beginTransaction();
}

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        connection_.rollback();
    } catch (...) {
        // A destructor must not throw; the connection reports the failure on next use.
    }
}

void Transaction::commit()
{
    connection_.commit();
    done_ = true;
}

Upsert::Upsert(Connection& connection, const QString& table, const QStringList& columns,
               const QString& key, const QStringList& insertOnly)
    : connection_(connection), columns_(int(columns.size()))
{
    connection_.d->requireOpen();
    QStringList marks, updates;
    for (const QString& column : columns) {
        marks << QStringLiteral("?");
        if (column != key && !insertOnly.contains(column))
            updates << column + QStringLiteral(" = excluded.") + column;
    }
    QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!key.isEmpty())
        sql += updates.isEmpty() ? QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(key)
                                 : QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                                       .arg(key, updates.join(QStringLiteral(", ")));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(connection_.d->handle, text.constData(), int(text.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
        fail(connection_.d->handle, QStringLiteral("The statement could not be prepared."));
    texts_.reserve(size_t(columns_));
}

Upsert::~Upsert()
{
    sqlite3_finalize(stmt_);
}

void Upsert::setText(int column, const char* utf8, int size)
{
    if (size < 0)
        size = int(std::strlen(utf8));
    sqlite3_bind_text(stmt_, column + 1, size == 0 ? "" : utf8, size, SQLITE_STATIC);
}

void Upsert::setInteger(int column, qint64 value)
{
    sqlite3_bind_int64(stmt_, column + 1, value);
}

void Upsert::setNull(int column)
{
    sqlite3_bind_null(stmt_, column + 1);
}

void Upsert::set(int column, const QVariant& value)
{
    if (isNullValue(value)) {
        setNull(column);
        return;
    }
    if (value.typeId() == QMetaType::QString) {
        texts_.push_back(static_cast<const QString*>(value.constData())->toUtf8());
        setText(column, texts_.back().constData(), int(texts_.back().size()));
        return;
    }
    // Numbers, flags and dates as every other statement binds them; their texts live in
    // the connection until its next statement, which comes after write().
    connection_.d->bind(stmt_, column + 1, value);
}

void Upsert::write()
{
    const int rc = sqlite3_step(stmt_);
    const QString why =
        rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(connection_.d->handle));
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    texts_.clear();
    if (rc != SQLITE_DONE)
        failWithDriverText(why, QStringLiteral("The statement failed."));
}

} // namespace db
