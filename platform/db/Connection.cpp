#include "platform/db/Connection.h"

#include "platform/com/MvError.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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
[[noreturn]] void fail(const QSqlError& error, const QString& fallback)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    if (text.isEmpty())
        text = fallback;
    if (text.startsWith(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive))
        text = kDuplicateKeyText + QStringLiteral(" (") + text + QLatin1Char(')');
    fail(text);
}

// Dates and times are kept as text in one sortable form whatever the caller binds.
QVariant storedForm(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: {
        const QDate date = v.toDate();
        return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd")) +
                                         QStringLiteral(" 00:00:00"))
                              : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                            : QVariant();
    }
    case QMetaType::Bool:
        return QVariant(qint64(v.toBool() ? 1 : 0));
    default:
        return v;
    }
}

} // namespace

struct Connection::Impl
{
    QString name;
    QString connectionString;
    QString path;
    QSqlDatabase db;
    QHash<QString, QSqlQuery> statements;
    int depth = 0;

    void requireOpen() const
    {
        if (!db.isValid() || !db.isOpen())
            fail(QStringLiteral("Operation is not allowed when the object is closed."));
    }

    QSqlQuery& prepared(const QString& sql)
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return *it;
        if (statements.size() >= kMaxCachedStatements)
            statements.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q.lastError(), QStringLiteral("The statement could not be prepared."));
        return *statements.insert(sql, std::move(q));
    }

    QSqlQuery& run(const QString& sql, const QVariantList& params)
    {
        requireOpen();
        QSqlQuery& q = prepared(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, storedForm(params.at(i)));
        if (!q.exec()) {
            const QSqlError error = q.lastError();
            q.finish();
            fail(error, QStringLiteral("The statement failed."));
        }
        return q;
    }

    void plain(const QString& sql)
    {
        requireOpen();
        QSqlQuery q(db);
        if (!q.exec(sql))
            fail(q.lastError(), QStringLiteral("The statement failed."));
    }

    void closeDb()
    {
        statements.clear();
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
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
        fail(QStringLiteral("The SQLite driver is not available."));
    }
    d->db.setDatabaseName(path);
    d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d->db.open()) {
        const QSqlError error = d->db.lastError();
        d->closeDb();
        fail(error, QStringLiteral("The database could not be opened."));
    }
    try {
        d->plain(QStringLiteral("PRAGMA journal_mode=WAL"));
        d->plain(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (...) {
        d->closeDb();
        throw;
    }
    d->path = path;
    d->connectionString = QStringLiteral("Data Source=") + path;
}

void Connection::close()
{
    d->closeDb();
}

bool Connection::isOpen() const
{
    return d->db.isValid() && d->db.isOpen();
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
    QSqlQuery& q = d->run(sql, params);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

Recordset Connection::query(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = d->run(sql, params);
    const QSqlRecord record = q.record();
    QStringList fields;
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << q.value(i);
        rows.push_back(std::move(row));
    }
    const QSqlError error = q.lastError();
    // A statement left open would keep its read snapshot and block other writers.
    q.finish();
    if (error.isValid())
        fail(error, QStringLiteral("The rows could not be read."));
    return Recordset(std::move(fields), std::move(rows));
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = d->run(sql, params);
    QVariant value;
    if (q.next())
        value = q.value(0);
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        fail(error, QStringLiteral("The rows could not be read."));
    return value;
}

qint64 Connection::lastInsertId() const
{
    QSqlQuery& q = d->run(QStringLiteral("SELECT last_insert_rowid()"), {});
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return id;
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
    // Statements still open would make SQLite refuse the rollback.
    for (auto& q : d->statements)
        q.finish();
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

} // namespace db
