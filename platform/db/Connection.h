#pragma once

#include "platform/db/Recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace db {

// Number of every error the database raises (the provider's general failure), with
// source "Database" and the driver's text as description.
constexpr int kDatabaseError = static_cast<int>(0x80004005u);

// Begins the description of every write refused by a unique index or key, followed by
// the driver's text in brackets.
inline const QString kDuplicateKeyText = QStringLiteral(
    "The changes you requested to the table were not successful because they would create "
    "duplicate values in the index, primary key, or relationship.");

// The "Data Source=" value of a connection string (the database file); empty when none.
QString dataSource(const QString& connectionString);

// One connection to the local database file. Every statement takes its values as bound
// parameters ("?" placeholders); only code constants name tables and columns. Failures
// raise MvError with the driver's text and never the bound values.
//
// Statements are prepared once per SQL text and kept, so a loop of inserts with the same
// text is cheap. The number of values must match the placeholders. A null QString binds
// Null (use textValue() for ""); QDate binds "yyyy-mm-dd 00:00:00", QDateTime
// "yyyy-mm-dd HH:MM:SS", bool 0/1. Every statement is finished before the call returns,
// so no read keeps a snapshot that would hold back another connection's writer.
class Connection
{
public:
    Connection();
    explicit Connection(const QString& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file named by the connection string's Data Source (WAL journal, 5 s busy
    // time-out). A missing file is an error: the database is delivered, never made here.
    void open(const QString& connectionString);
    void openFile(const QString& path);
    void close();
    bool isOpen() const;
    // Close and open again, so that another connection's rows become visible.
    void reopen();

    QString connectionString() const;
    QString filePath() const;

    // Rows affected.
    int execute(const QString& sql, const QVariantList& params = {});
    // All rows in memory (a client cursor).
    Recordset query(const QString& sql, const QVariantList& params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The key of the last insert on this connection.
    qint64 lastInsertId() const;

    // Transactions nest: an inner begin is a savepoint of the outer one.
    void beginTransaction();
    void commit();
    void rollback();
    int transactionDepth() const;

    // For Qt models and controls that need the driver connection itself.
    QSqlDatabase database() const;

private:
    friend class Upsert;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One prepared write of many rows into one table: an insert or, with a key column, an
// insert that updates the row holding that key instead (the key needs a unique index).
// Values are set by column position straight from the caller's text, so a loop over
// thousands of rows costs little more than the bare insert. Set every column, then write.
class Upsert
{
public:
    // insertOnly columns are written by an insert and left alone by an update.
    Upsert(Connection& connection, const QString& table, const QStringList& columns,
           const QString& key = QString(), const QStringList& insertOnly = {});
    ~Upsert();
    Upsert(const Upsert&) = delete;
    Upsert& operator=(const Upsert&) = delete;

    // UTF-8 text, not copied: it must stay until write(). "" stays "", never Null.
    void setText(int column, const char* utf8, int size = -1);
    void setInteger(int column, qint64 value);
    void setNull(int column);
    // By the rules of Connection's bound values.
    void set(int column, const QVariant& value);
    // Writes the row and forgets its values; failures raise MvError as execute() does.
    void write();

private:
    Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    int columns_ = 0;
    std::vector<QByteArray> texts_;
};

// Rolls back unless committed; use for every write of rows that belong together.
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

} // namespace db
