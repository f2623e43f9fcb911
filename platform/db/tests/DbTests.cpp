#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

// An empty SQLite file (a zero-length file is a valid empty database).
class DbFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("test.db");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        conn.openFile(path);
        conn.execute("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "Name TEXT COLLATE NOCASE, Amount INTEGER)");
        conn.execute("CREATE UNIQUE INDEX T_Name ON T (Name)");
    }

    int count() { return conn.scalar("SELECT COUNT(*) FROM T").toInt(); }

    QTemporaryDir dir;
    QString path;
    Connection conn;
};

} // namespace

TEST(ConnectionString, DataSource)
{
    struct Case
    {
        const char* text;
        const char* path;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=/opt/m\\Data\\MarvossEDIDB.mdb;"
         "Persist Security Info=True",
         "/opt/m/Data/MarvossEDIDB.mdb"},
        {"data source = /tmp/a.db ", "/tmp/a.db"},
        {"Data Source=\"/tmp/with space.db\";Mode=Share", "/tmp/with space.db"},
        {"Provider=x;Password=", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dataSource(c.text), QString(c.path)) << c.text;
}

TEST(ConnectionOpen, MissingFileIsAnErrorAndNotCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("none.mdb");
    Connection conn;
    EXPECT_THROW(conn.open("Provider=x;Data Source=" + path), MvError);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(conn.isOpen());
    EXPECT_THROW(conn.execute("SELECT 1"), MvError);
}

TEST_F(DbFile, OpensWithWalAndForeignKeysOff)
{
    EXPECT_EQ(conn.scalar("PRAGMA journal_mode").toString().toLower(), "wal");
    EXPECT_EQ(conn.scalar("PRAGMA foreign_keys").toInt(), 0);
    EXPECT_EQ(conn.filePath(), path);
    // Qt models share the same connection.
    QSqlQuery q(conn.database());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM T"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(DbFile, TextComparesWithoutCase)
{
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"NY"});
    EXPECT_EQ(conn.scalar("SELECT COUNT(*) FROM T WHERE Name = ?", {"ny"}).toInt(), 1);
    EXPECT_THROW(conn.execute("INSERT INTO T (Name) VALUES (?)", {"ny"}), MvError);
    EXPECT_EQ(count(), 1);
}

TEST_F(DbFile, HostileTextIsStoredAsText)
{
    const QStringList values = {"O'BRIEN", "'; DROP TABLE T; --", "\"quoted\"", "x' OR '1'='1"};
    for (const QString& v : values)
        conn.execute("INSERT INTO T (Name) VALUES (?)", {v});
    for (const QString& v : values)
        EXPECT_EQ(conn.scalar("SELECT Name FROM T WHERE Name = ?", {v}).toString(), v);
    EXPECT_EQ(count(), values.size());
}

TEST_F(DbFile, ErrorCarriesDriverTextNotTheValues)
{
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"SECRET-VALUE"});
    try {
        conn.execute("INSERT INTO T (Name) VALUES (?)", {"SECRET-VALUE"});
        FAIL() << "duplicate accepted";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kDatabaseError);
        EXPECT_TRUE(e.description().startsWith(kDuplicateKeyText));
        EXPECT_TRUE(e.description().toLower().contains(
            "they would create duplicate values in the index, primary key, or relationship"));
        EXPECT_TRUE(e.description().contains("UNIQUE", Qt::CaseInsensitive))
            << e.description().toStdString();
        EXPECT_FALSE(e.description().contains("SECRET")) << e.description().toStdString();
    }
    EXPECT_THROW(conn.execute("SELECT Nope FROM T"), MvError);
}

TEST_F(DbFile, KeysAndRecordset)
{
    conn.execute("INSERT INTO T (Name, Amount) VALUES (?, ?)", {"A", 5});
    const qint64 first = conn.lastInsertId();
    conn.execute("INSERT INTO T (Name, Amount) VALUES (?, ?)", {"B", QVariant()});
    const qint64 second = conn.lastInsertId();
    EXPECT_EQ(second, first + 1);
    conn.execute("DELETE FROM T WHERE ID = ?", {second});
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"C"});
    EXPECT_EQ(conn.lastInsertId(), second + 1); // AUTOINCREMENT never reuses a key

    Recordset rs = conn.query("SELECT ID, Name, Amount FROM T ORDER BY ID");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.fieldIndex("name"), 1);
    EXPECT_EQ(rs.text("NAME"), "A");
    rs.moveNext();
    EXPECT_TRUE(rs.isNull("Amount"));
    EXPECT_EQ(rs.text("Amount"), "");
    EXPECT_THROW(rs.value("Missing"), MvError);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.value("Name"), MvError);
    EXPECT_FALSE(conn.scalar("SELECT ID FROM T WHERE Name = ?", {"zz"}).isValid());
}

// An upsert inserts new keys, updates known ones but for its insert-only columns, and
// without a key only inserts; a refused row says so as any other write does.
TEST_F(DbFile, UpsertInsertsOrUpdatesByKey)
{
    conn.execute("CREATE TABLE K (ID INTEGER PRIMARY KEY, Name TEXT, Amount INTEGER, "
                 "Created TEXT)");
    {
        Upsert upsert(conn, "K", {"ID", "Name", "Amount", "Created"}, "ID", {"Created"});
        const struct
        {
            qint64 id;
            const char* name;
            QVariant amount;
            const char* created;
        } rows[] = {{1, "ONE", 10, "d1"}, {2, "", QVariant(), "d1"}, {1, "UNO", 11, "d2"}};
        for (const auto& r : rows) {
            upsert.setInteger(0, r.id);
            upsert.setText(1, r.name);
            upsert.set(2, r.amount);
            upsert.setText(3, r.created);
            upsert.write();
        }
    }
    Recordset rs = conn.query("SELECT ID, Name, Amount, Created FROM K ORDER BY ID");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.text("Name"), "UNO");
    EXPECT_EQ(rs.value("Amount").toInt(), 11);
    EXPECT_EQ(rs.text("Created"), "d1");
    rs.moveNext();
    EXPECT_FALSE(rs.isNull("Name")); // "" stays ""
    EXPECT_TRUE(rs.isNull("Amount"));

    Upsert insert(conn, "T", {"Name"});
    insert.setText(0, "SAME");
    insert.write();
    insert.setText(0, "same");
    try {
        insert.write();
        FAIL() << "duplicate accepted";
    } catch (const MvError& e) {
        EXPECT_TRUE(e.description().startsWith(kDuplicateKeyText)) << e.description().toStdString();
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(DbFile, FailedWriteInTransactionLeavesNothing)
{
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"DUP"});
    try {
        Transaction t(conn);
        conn.execute("INSERT INTO T (Name) VALUES (?)", {"ONE"});
        conn.execute("INSERT INTO T (Name) VALUES (?)", {"dup"}); // refused
        t.commit();
    } catch (const MvError&) {
    }
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(count(), 1);
}

TEST_F(DbFile, NestedTransactionsAreSavepoints)
{
    conn.beginTransaction();
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"OUTER"});
    conn.beginTransaction();
    EXPECT_EQ(conn.transactionDepth(), 2);
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"INNER"});
    conn.rollback();
    conn.beginTransaction();
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"KEPT"});
    conn.commit();
    conn.commit();
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(conn.scalar("SELECT group_concat(Name, ',') FROM (SELECT Name FROM T ORDER BY ID)")
                  .toString(),
              "OUTER,KEPT");

    conn.beginTransaction();
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"GONE"});
    {
        Transaction inner(conn);
        inner.commit();
    }
    conn.rollback();
    EXPECT_EQ(count(), 2);
    EXPECT_THROW(conn.commit(), MvError);
}

TEST_F(DbFile, ValuesBindByType)
{
    conn.execute("CREATE TABLE V (A, B, C, D, E)");
    conn.execute("INSERT INTO V VALUES (?, ?, ?, ?, ?)",
                 {QString(), QString(""), true, QByteArray("\0x", 2), 2.5});
    const Recordset rs = conn.query("SELECT typeof(A) AS A, typeof(B) AS B, C, typeof(D) AS D, E "
                                    "FROM V");
    EXPECT_EQ(rs.text("A"), "null"); // a null text is Null, as QtSql binds it
    EXPECT_EQ(rs.text("B"), "text");
    EXPECT_EQ(rs.value("C").toInt(), 1);
    EXPECT_EQ(rs.text("D"), "blob");
    EXPECT_DOUBLE_EQ(rs.value("E").toDouble(), 2.5);
    // A wrong number of values is refused rather than padded with Nulls.
    EXPECT_THROW(conn.execute("INSERT INTO V (A) VALUES (?)", {1, 2}), MvError);
    EXPECT_THROW(conn.execute("INSERT INTO V (A, B) VALUES (?, ?)", {1}), MvError);
    EXPECT_EQ(conn.execute("UPDATE V SET A = ?", {1}), 1);
}

TEST_F(DbFile, ReadsDoNotHoldBackOtherWriters)
{
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"A"});
    conn.execute("INSERT INTO T (Name) VALUES (?)", {"B"});
    EXPECT_EQ(conn.query("SELECT Name FROM T").recordCount(), 2);
    EXPECT_EQ(conn.scalar("SELECT Name FROM T ORDER BY Name").toString(), "A");
    Connection other;
    other.openFile(path);
    other.execute("DELETE FROM T");
    // WAL keeps a reader's snapshot only while a statement is open; ours are all closed.
    EXPECT_EQ(count(), 0);
}

TEST_F(DbFile, ReopenShowsAnotherConnectionsRows)
{
    Connection other;
    other.open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    other.execute("INSERT INTO T (Name) VALUES (?)", {"FROM OTHER"});
    conn.reopen();
    EXPECT_EQ(count(), 1);
    conn.beginTransaction();
    EXPECT_THROW(conn.reopen(), MvError);
    conn.rollback();
}

TEST_F(DbFile, MoneyAndDatesRoundTrip)
{
    conn.execute("CREATE TABLE M (Amount INTEGER, D TEXT)");
    const Money values[] = {Money::fromRaw(1), Money::fromCents(10), Money::fromCents(-1999),
                            Money::fromRaw(9223372036854775807LL)};
    for (const Money& m : values)
        conn.execute("INSERT INTO M (Amount) VALUES (?)", {m.toVariant()});
    Recordset rs = conn.query("SELECT Amount FROM M");
    for (int i = 0; i < rs.recordCount(); ++i)
        EXPECT_EQ(Money::fromVariant(rs.at(i, "Amount")), values[i]);

    conn.execute("DELETE FROM M");
    Transaction t(conn);
    for (int i = 0; i < 1000; ++i)
        conn.execute("INSERT INTO M (Amount) VALUES (?)", {Money::fromCents(10).toVariant()});
    t.commit();
    EXPECT_EQ(Money::fromVariant(conn.scalar("SELECT SUM(Amount) FROM M")).toString(), "100.00");

    const QDateTime when(QDate(2026, 2, 3), QTime(4, 5, 6));
    conn.execute("INSERT INTO M (D) VALUES (?)", {when});
    EXPECT_EQ(conn.scalar("SELECT D FROM M WHERE D IS NOT NULL").toString(), "2026-02-03 04:05:06");
    EXPECT_EQ(toDateTime(conn.scalar("SELECT D FROM M WHERE D IS NOT NULL")), when);
}

TEST(MoneyText, Parse)
{
    struct Case
    {
        const char* text;
        std::optional<qint64> raw;
    } cases[] = {
        {"12", 120000}, {"12.5", 125000}, {"-0.25", -2500},      {" 1,234.56 ", 12345600},
        {".5", 5000},   {"0.0001", 1},    {"1.23456", {}},       {"", {}},
        {"abc", {}},    {"1,23", {}},     {"12,345", 123450000}, {"--1", {}},
    };
    for (const auto& c : cases) {
        const auto m = Money::parse(c.text);
        ASSERT_EQ(m.has_value(), c.raw.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->raw(), *c.raw) << c.text;
        }
    }
}

TEST(MoneyText, RegionalForms)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Case
    {
        const QLocale& locale;
        const char* text;
        std::optional<qint64> raw;
    } cases[] = {
        {us, "1,234.56", 12345600}, {us, "12,50", {}},     {de, "1.234,56", 12345600},
        {de, "12,50", 125000},      {de, "12.50", 125000}, {de, "1.234", 12340000},
        {de, "-0,25", -2500},       {de, "1,23456", {}},   {de, "1e3", {}},
    };
    for (const auto& c : cases) {
        const auto m = Money::parseRegional(c.text, c.locale);
        ASSERT_EQ(m.has_value(), c.raw.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->raw(), *c.raw) << c.text;
        }
    }
    EXPECT_EQ(Money::fromRaw(-12345000).toRegionalString(2, us), "-1,234.50");
    EXPECT_EQ(Money::fromRaw(-12345000).toRegionalString(2, de), "-1.234,50");
}

TEST(MoneyText, RoundingIsHalfAwayFromZero)
{
    struct Case
    {
        qint64 raw;
        int decimals;
        const char* text;
    } cases[] = {
        {23450, 2, "2.35"}, {-23450, 2, "-2.35"}, {23449, 2, "2.34"}, {5000, 0, "1"},
        {-5000, 0, "-1"},   {15000, 0, "2"},      {25000, 0, "3"},    {12345, 4, "1.2345"},
        {1, 2, "0.00"},     {0, 2, "0.00"},       {-49, 2, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::fromRaw(c.raw).toString(c.decimals), QString(c.text)) << c.raw;

    // A quantity in ten-thousandths must be a qint64: an int is a whole count.
    EXPECT_EQ(Money::fromCents(5500).times(qint64(25000)).toString(), "137.50"); // 55.00 x 2.5
    EXPECT_EQ(Money::fromRaw(3).times(qint64(5000)).raw(), 2); // 0.00015 rounds up
    EXPECT_EQ(Money::fromRaw(-3).times(qint64(5000)).raw(), -2);
    EXPECT_EQ(Money::fromCents(5500).times(3).toString(), "165.00");
    EXPECT_EQ(Money::fromDouble(0.285).raw(), 2850);
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money::fromCents(10);
    EXPECT_EQ(sum, Money::fromCents(100));
}

TEST(StoredValues, YesNoAndDates)
{
    EXPECT_EQ(yesNo(true).toInt(), 1);
    EXPECT_EQ(yesNo(false).toInt(), 0);
    struct Case
    {
        QVariant v;
        bool yes;
    } cases[] = {{QVariant(), false}, {QVariant(0), false},     {QVariant(-1), true},
                 {QVariant(1), true}, {QVariant("True"), true}, {QVariant("0"), false}};
    for (const auto& c : cases)
        EXPECT_EQ(isYes(c.v), c.yes) << c.v.toString().toStdString();

    EXPECT_EQ(dateValue(QDate(2024, 1, 31)).toString(), "2024-01-31 00:00:00");
    EXPECT_TRUE(dateValue(QDate()).isNull());
    EXPECT_EQ(toDate(QVariant("2024-01-31 00:00:00")), QDate(2024, 1, 31));
    EXPECT_EQ(toDate(QVariant("2024-01-31")), QDate(2024, 1, 31));
    EXPECT_FALSE(toDate(QVariant("31/01/2024")).isValid());
    EXPECT_FALSE(toDate(QVariant()).isValid());
}
