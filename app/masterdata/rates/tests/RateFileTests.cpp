#include "app/masterdata/rates/RateFile.h"
#include "app/masterdata/rates/tests/RatesFixture.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QFile>

using namespace rates;

namespace {

void writeFile(const QString& path, const QStringList& lines, const char* end = "\r\n")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& l : lines)
        f.write(l.toLatin1() + end);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Stops the import at a given record.
struct CancelAt : fixedwidth::ImportProgress
{
    qint32 at;
    QList<qint32> seen;
    explicit CancelAt(qint32 record) : at(record) {}
    bool step(qint32 record, qint32 total) override
    {
        seen << record * 1000 + total;
        return record != at;
    }
};

} // namespace

TEST(RateRecordLayout, EveryFieldAtItsPosition)
{
    //                  1         11        21      29       38       47      55
    const QString r = "D0120     0450      ABCDEFGH12.5     9.25     2026010220271231";
    ASSERT_EQ(r.size(), kRateRecordLength);
    struct Case
    {
        RateField field;
        const char* text;
    } cases[] = {
        {kFieldProcCode, "D0120"},      {kFieldRevCode, "0450"}, {kFieldMods[0], "AB"},
        {kFieldMods[1], "CD"},          {kFieldMods[2], "EF"},   {kFieldMods[3], "GH"},
        {kFieldPrice1, "12.5"},         {kFieldPrice2, "9.25"},  {kFieldEffective, "20260102"},
        {kFieldExpiration, "20271231"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixedwidth::field(r, c.field.position, c.field.length).toStdString(), c.text)
            << c.field.position;

    const RateRecord rec = parseRateRecord(r);
    EXPECT_EQ(rec.procCode, "D0120");
    EXPECT_EQ(rec.revCode, "0450");
    EXPECT_EQ(QStringList({rec.mods[0], rec.mods[1], rec.mods[2], rec.mods[3]}),
              QStringList({"AB", "CD", "EF", "GH"}));
    EXPECT_EQ(rec.price1, db::Money::fromRaw(125000));
    EXPECT_EQ(rec.price2, db::Money::fromRaw(92500));
    EXPECT_EQ(rec.effective, QDate(2026, 1, 2));
    EXPECT_EQ(rec.expiration, QDate(2027, 12, 31));

    const RateRecord blanks = parseRateRecord(rateRecord("D0120", "12"));
    EXPECT_EQ(blanks.price2, db::Money());
    EXPECT_EQ(blanks.effective, QDate(1900, 1, 1));
    EXPECT_EQ(blanks.expiration, QDate(2039, 12, 31));
}

TEST(RateRecordLayout, PricesAreReadWithAPointOnly)
{
    struct Case
    {
        const char* text;
        std::optional<qint64> raw; // none: refused
    } cases[] = {{"12", 120000},    {"12.50", 125000}, {"0.0001", 1}, {".5", 5000},
                 {"-3.25", -32500}, {"12,50", {}},     {"1,234", {}}, {"12.34567", {}},
                 {"1e3", {}},       {"12.5.1", {}},    {"$12", {}},   {".", {}}};
    for (const Case& c : cases) {
        const auto price = readPrice(QString::fromLatin1(c.text));
        if (!c.raw)
            EXPECT_FALSE(price.has_value()) << c.text;
        else
            EXPECT_EQ(price.value_or(db::Money::fromRaw(-99)).raw(), *c.raw) << c.text;
    }
}

TEST_F(RatesTest, RecordRulesInTheirOrder)
{
    CodeTables codes(*context.connection);
    struct Case
    {
        QString record;
        const char* reason;
    } cases[] = {
        {rateRecord("D0120", "12"), ""},
        {rateRecord("D0120", "12").left(61), "INCORRECT RECORD LENGTH"},
        {rateRecord("D0120", "12") + " ", "INCORRECT RECORD LENGTH"},
        {"", "INCORRECT RECORD LENGTH"},
        {rateRecord("", "12"), "MISSING REQUIRED FIELD: PROCEDURE CODE"},
        {rateRecord("D0120", ""), "MISSING REQUIRED FIELD: PRICE 1"},
        {rateRecord("D0120", "x", "", "20260230"), "INVALID EFFECTIVE DATE"},
        {rateRecord("D0120", "x", "", "2026011"), "INVALID EFFECTIVE DATE"},
        {rateRecord("D0120", "x", "", "", "20261301"), "INVALID EXPIRATION DATE"},
        {rateRecord("D0120", "12,50"), "INVALID PRICE 1"},
        {rateRecord("D0120", "12", "abc"), "INVALID PRICE 2"},
        {rateRecord("D9999", "12"), "PROCEDURE/MODIFIER CODE NOT FOUND IN DATABASE: D9999"},
        {rateRecord("D0120", "12", "", "", "", {"AB", "QQ"}),
         "PROCEDURE/MODIFIER CODE NOT FOUND IN DATABASE: QQ"},
        // Gaps and one-character modifiers that exist are accepted.
        {rateRecord("D0120", "12", "", "", "", {"", "X", "", "AB"}), ""},
        {rateRecord("D0120", "12", "", "", "", {}, "R#1"), "INVALID CHARACTERS WERE FOUND"},
        {rateRecord("D0120", "12", "", "", "", {}, "R--1"), "INVALID CHARACTERS WERE FOUND"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateRateRecord(c.record, codes).toStdString(), c.reason)
            << c.record.toStdString();
}

TEST_F(RatesTest, ImportWritesTheErrorFileAndTheSummaryByteForByte)
{
    const QString path = dir.filePath("rates.txt");
    writeFile(path, {rateRecord("d0120", "45", "", "20260101", ""), rateRecord("D1110", "x"),
                     rateRecord("D2140", "80.5", "70", "", "", {"ab"}), "SHORT'LINE",
                     rateRecord("D9999", "1")});
    RateImport choice{.payerId = 10, .planId = static_cast<qint32>(ppo)};
    const RateImportResult result = ReadRatesFile(*context.connection, path, choice);
    EXPECT_EQ(result.summary.toStdString(),
              "Load Result: \r\nTotal Records: \t\t5\r\nInserted Records: \t\t2\r\n"
              "Updated Records: \t\t0\r\nDiscarded Records: \t3\r\n");
    EXPECT_EQ(readFile(path + ".err.txt"),
              (rateRecord("D1110", "X") + "\r\n*** ERROR -> INVALID PRICE 1 ***\r\n" +
               "SHORT LINE\r\n*** ERROR -> INCORRECT RECORD LENGTH ***\r\n" +
               rateRecord("D9999", "1") +
               "\r\n*** ERROR -> PROCEDURE/MODIFIER CODE NOT FOUND IN DATABASE: D9999 ***\r\n")
                  .toLatin1());
    const QString p = QString::number(ppo);
    EXPECT_EQ(rates(), QStringList({"10|" + p + "|D0120||450000", "10|" + p + "|D2140|AB|805000"}));
    EXPECT_EQ(scalar("SELECT EffectiveDate || '|' || ExpirationDate || '|' || PriceQlv FROM "
                     "ProcedureRates WHERE ProcCode = 'D0120'")
                  .toString(),
              "2026-01-01 00:00:00|2039-12-31 00:00:00|0");

    // The same file again: updates only, the error file of the first load replaced. A
    // new price 1 replaces the stored one; a new price 2 does not.
    writeFile(path, {rateRecord("D2140", "99", "11", "", "", {"AB"})});
    const RateImportResult again = ReadRatesFile(*context.connection, path, choice);
    EXPECT_EQ(again.counts.updated, 1);
    EXPECT_EQ(again.counts.inserted, 0);
    EXPECT_FALSE(QFile::exists(path + ".err.txt"));
    EXPECT_EQ(scalar("SELECT PriceLocal || '|' || PriceQlv FROM ProcedureRates WHERE ProcCode = "
                     "'D2140'")
                  .toString(),
              "990000|700000");
}

TEST_F(RatesTest, DeleteBeforeLoadKeepsToTheChosenPayerAndPlan)
{
    const QString path = dir.filePath("rates.txt");
    writeFile(path, {"every record of this file is refused for its length"});
    const auto load = [&](qint32 payer, qint64 plan) {
        ReadRatesFile(
            *context.connection, path,
            {.payerId = payer, .planId = static_cast<qint32>(plan), .deleteBeforeLoad = true});
    };
    const auto reset = [&] {
        exec("DELETE FROM ProcedureRates");
        addRate(10, 0, "D0120", 100);
        addRate(10, ppo, "D0120", 200);
        addRate(10, hmo, "D0120", 300);
        addRate(20, 0, "D0120", 400);
    };
    const QString p = QString::number(ppo), h = QString::number(hmo);
    reset();
    load(10, ppo); // one plan: the payer's all-plans rate stays
    EXPECT_EQ(rates(),
              QStringList({"10|0|D0120||10000", "10|" + h + "|D0120||30000", "20|0|D0120||40000"}));
    reset();
    load(10, 0); // all plans of the payer
    EXPECT_EQ(rates(), QStringList({"20|0|D0120||40000"}));
}

TEST_F(RatesTest, PaperPayerRatesLoadUnderItsNegativeIdForAllPlans)
{
    const QString path = dir.filePath("paper.txt");
    // The same rate twice: the second record updates the first. The last line has no break.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((rateRecord("D0120", "12") + "\r\n" + rateRecord("d0120", "13")).toLatin1());
    f.close();
    const RateImportResult r =
        ReadRatesFile(*context.connection, path, {.payerId = -5, .planId = 0});
    EXPECT_EQ(r.counts.inserted, 1);
    EXPECT_EQ(r.counts.updated, 1);
    EXPECT_EQ(r.counts.total, 2);
    EXPECT_EQ(rates(), QStringList({"-5|0|D0120||130000"}));
}

TEST_F(RatesTest, FailedOrCancelledImportLeavesTheRatesAsTheyWere)
{
    addRate(10, ppo, "D0120", 100);
    const QString path = dir.filePath("rates.txt");
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << rateRecord(i == 3 ? "D9999" : "D1110", QString::number(10 + i), "", "",
                            QString("2030010%1").arg(i + 1));
    writeFile(path, lines);
    const QStringList before = rates();
    const RateImport choice{
        .payerId = 10, .planId = static_cast<qint32>(ppo), .deleteBeforeLoad = true};

    CancelAt cancel(5);
    const RateImportResult cancelled = ReadRatesFile(*context.connection, path, choice, &cancel);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancel.seen, QList<qint32>({1005, 2005, 3005, 4005, 5005})); // 320 bytes: 5
    EXPECT_EQ(rates(), before);
    EXPECT_FALSE(QFile::exists(path + ".err.txt"));

    exec("CREATE TRIGGER RefuseRates BEFORE INSERT ON ProcedureRates WHEN NEW.PriceLocal = 120000 "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    try {
        ReadRatesFile(*context.connection, path, choice);
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase);
        EXPECT_EQ(e.source(), "InsertRate");
        EXPECT_TRUE(e.description().startsWith("Error reading procedure rates file: Insert Rate: "))
            << e.description().toStdString();
    }
    EXPECT_EQ(rates(), before);
}

TEST_F(RatesTest, MissingAndTinyFilesAreRefused)
{
    const QString path = dir.filePath("none.txt");
    const auto description = [&](const QString& p) {
        try {
            ReadRatesFile(*context.connection, p, {.payerId = 10});
        } catch (const MvError& e) {
            return e.description();
        }
        return QString("no error");
    };
    EXPECT_EQ(description(path), "Error reading procedure rates file: File not found.");
    writeFile(path, {QString(30, 'x')}); // 32 bytes
    EXPECT_EQ(description(path), "Error reading procedure rates file: Invalid File.");
}
