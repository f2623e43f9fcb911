#include "app/masterdata/fixedwidth/FixedWidthImport.h"

#include "platform/com/MvError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixedwidth;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(FixedWidthRecord, FieldsByPositionAreTrimmed)
{
    const QString record = QStringLiteral("D0120     R1  AB  12.50");
    struct Case
    {
        int position, length;
        const char* expected;
    } cases[] = {
        {1, 10, "D0120"}, {11, 4, "R1"},    {15, 2, "AB"}, {17, 2, ""},
        {19, 5, "12.50"}, {20, 10, "2.50"}, {40, 5, ""}, // past the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(field(record, c.position, c.length).toStdString(), c.expected) << c.position;
    EXPECT_EQ(convertRecord(QStringLiteral("d01'20 ab")), QStringLiteral("D01 20 AB"));
}

TEST(FixedWidthRecord, DatesAreEightDigitsOfARealDay)
{
    struct Case
    {
        const char* text;
        QDate date;
    } cases[] = {
        {"20260131", QDate(2026, 1, 31)},
        {"19000101", QDate(1900, 1, 1)},
        {"20240229", QDate(2024, 2, 29)},
        {"20230229", QDate()},
        {"20261301", QDate()},
        {"2026131", QDate()},
        {"2026-1-31", QDate()},
        {"+2026131", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateFromYmd(QString::fromLatin1(c.text)), c.date) << c.text;
}

TEST(FixedWidthRecord, EstimateRoundsHalvesToEven)
{
    struct Case
    {
        qint64 size;
        qint32 records;
    } cases[] = {{0, 0}, {32, 0}, {33, 1}, {64, 1}, {96, 2}, {160, 2}, {224, 4}, {640, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(estimateRecords(c.size, 64), c.records) << c.size;
    EXPECT_EQ(estimateRecords(330, 661), 0);
    EXPECT_EQ(estimateRecords(331, 661), 1);
}

TEST(FixedWidthImport, SummaryTextByteForByte)
{
    ImportCounts c;
    c.total = 12;
    c.inserted = 7;
    c.updated = 2;
    c.deleted = 1;
    c.discarded = 3;
    EXPECT_EQ(summaryText(c, false).toStdString(),
              "Load Result: \r\nTotal Records: \t\t12\r\nInserted Records: \t\t7\r\n"
              "Updated Records: \t\t2\r\nDiscarded Records: \t3\r\n");
    EXPECT_EQ(summaryText(c, true).toStdString(),
              "Load Result: \r\nTotal Records: \t\t12\r\nInserted Records: \t\t7\r\n"
              "Updated Records: \t\t2\r\nDeleted Records: \t\t1\r\nDiscarded Records: \t3\r\n");
}

TEST(FixedWidthImport, ErrorFileAppendsEachRecordWithItsReason)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("rates.txt");
    ErrorFile errors(input);
    EXPECT_EQ(errors.path(), input + ".err.txt");
    writeBytes(errors.path(), "old");
    QFile(errors.path()).setPermissions(QFileDevice::ReadOwner);
    errors.remove();
    EXPECT_FALSE(errors.exists());

    errors.write(QStringLiteral("LINE ONE"), QStringLiteral("INCORRECT RECORD LENGTH"));
    errors.write(QString::fromLatin1("CAF\xc9"), QStringLiteral("INVALID PRICE 1"));
    EXPECT_EQ(readBytes(errors.path()),
              QByteArray("LINE ONE\r\n*** ERROR -> INCORRECT RECORD LENGTH ***\r\n"
                         "CAF\xc9\r\n*** ERROR -> INVALID PRICE 1 ***\r\n"));

    CompanionFile deferred(input, ".dep.txt", "WriteDependents", "Write Dependents: ");
    EXPECT_EQ(deferred.path(), input + ".dep.txt");
    deferred.appendLines({"ONE", "TWO"});
    deferred.appendLines({"THREE"});
    EXPECT_EQ(readBytes(deferred.path()), QByteArray("ONE\r\nTWO\r\nTHREE\r\n"));

    ErrorFile unwritable(dir.filePath("missing/folder/x.txt"));
    try {
        unwritable.write(QStringLiteral("X"), QStringLiteral("Y"));
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase);
        EXPECT_EQ(e.source(), "WriteError");
        EXPECT_TRUE(e.description().startsWith("Write Error: ")) << e.description().toStdString();
    }
}

TEST(FixedWidthImport, ReaderTakesEveryLineEndAndRaisesTheTotal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    // 40 bytes: an estimate of 1 at 32 bytes a record, four lines read.
    writeBytes(path, "ab'c\r\n\r\nline three\nlast without break!!!!");
    RecordReader reader(path, 32, QStringLiteral("ReadTest"));
    EXPECT_EQ(reader.estimate(), 1);
    QStringList lines;
    QList<qint32> totals;
    QString record;
    while (reader.next(record)) {
        lines << record;
        totals << reader.total();
    }
    EXPECT_EQ(lines, QStringList({"AB C", "", "LINE THREE", "LAST WITHOUT BREAK!!!!"}));
    EXPECT_EQ(totals, QList<qint32>({1, 2, 3, 4}));
    EXPECT_EQ(reader.lineNumber(), 4);

    try {
        RecordReader missing(dir.filePath("none.txt"), 64, QStringLiteral("ReadRatesFile"));
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.source(), "ReadRatesFile");
        EXPECT_EQ(e.description(), "File not found.");
    }
    writeBytes(path, QByteArray(32, 'x'));
    RecordReader tiny(path, 64, QStringLiteral("ReadRatesFile"));
    EXPECT_THROW(tiny.requireRecords(QStringLiteral("ReadRatesFile")), MvError);
}
