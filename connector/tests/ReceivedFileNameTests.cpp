#include "connector/mReceivedFileName.h"

#include "platform/com/MvError.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mReceivedFileName;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QDateTime kSept16{QDate(2008, 9, 16), QTime(23, 13, 14)};

EnvelopeValue values(const QHash<QString, QString>& v)
{
    return [v](const QString& name) { return v.value(name); };
}

Clock at(const QDateTime& t)
{
    return [t] { return t; };
}

} // namespace

TEST(ReceivedFileName, TokenTable)
{
    const MessageIds ids{"997", "000000123", "RECV01"};
    const auto env = values({{"ResFilePrefix", "PRE"},
                             {"ResFileSuffix", "SUF"},
                             {"OrigFileName", "claims.x12"},
                             {"PayerShortName", "DELTA"},
                             {"ProviderTaxID", "123456789"},
                             {"ProviderNpi", "1234567893"}});
    struct Case
    {
        const char* templ;
        QDateTime when;
        const char* name;
    } cases[] = {
        {"@TransactionID_@InterchangeID_@Date.x12", kSept16, "997_000000123_20080916231314.x12"},
        {"@TransactionID_@InterchangeID_@JulianDay.x12", kSept16, "997_000000123_260.x12"},
        {"@JulianDay", QDateTime(QDate(2009, 2, 1), QTime(8, 0)), "032"},
        {"@Year2@Year4-@Month-@Day @Hour@Minute@Second",
         QDateTime(QDate(2009, 2, 1), QTime(8, 5, 9)), "092009-02-01 080509"},
        {"@AppRecID|@Prefix|@Suffix|@OrigFileName|@PayerName|@TaxID|@Npi", kSept16,
         "RECV01|PRE|SUF|claims.x12|DELTA|123456789|1234567893"},
        // Letter case counts: neither replaced nor timed.
        {"@date_@transactionid", kSept16, "@date_@transactionid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildName(c.templ, TokenSet::ReceivedFile, ids, env, at(c.when)), c.name)
            << c.templ;
    EXPECT_FALSE(isTimed("@date.x12"));
    EXPECT_FALSE(isTimed("@Hour.x12"));
    EXPECT_TRUE(isTimed("a@Minute"));
    EXPECT_TRUE(isTimed("@Second"));
}

TEST(ReceivedFileName, ReportsTokensAndFallbacks)
{
    const MessageIds ids{"", "", "RECV01"};
    // An error report keeps "@AppRecID" as it stands; "@OrigFileName" without the value
    // takes the receiver id.
    EXPECT_EQ(buildName("ERR_@AppRecID_@OrigFileName", TokenSet::ErrorReport, ids, values({}),
                        at(kSept16)),
              "ERR_@AppRecID_RECV01");
    EXPECT_EQ(buildName("N_@OrigFileName_@TransactionID.htm", TokenSet::ReceivedFile, {},
                        values({}), at(kSept16)),
              "N__.htm");
    // Each replacement works on the result of the one before.
    EXPECT_EQ(buildName("@Prefix.x12", TokenSet::ReceivedFile, ids,
                        values({{"ResFilePrefix", "@Year4"}}), at(kSept16)),
              "2008.x12");
}

TEST(ReceivedFileName, ValuesFromTheServerStayInTheFolder)
{
    struct Case
    {
        const char* value;
        const char* name;
    } cases[] = {
        {"../../etc/passwd", "____etc_passwd.x12"},
        {"a\\b", "a_b.x12"},
        {"ab\r\n\tc\x7f", "abc.x12"},
        {"..", "_.x12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildName("@OrigFileName.x12", TokenSet::ReceivedFile, {},
                            values({{"OrigFileName", c.value}}), at(kSept16)),
                  c.name)
            << c.value;

    QTemporaryDir dir;
    for (const char* templ : {"../@Date.x12", "sub/@Date", "..", "  ", "@Prefix"}) {
        try {
            finalName(dir.path() + "/", templ, TokenSet::ReceivedFile, {}, values({}),
                      {at(kSept16), [](int) {}});
            ADD_FAILURE() << templ;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), kObjectErrorBase + kErrBadName) << templ;
        }
    }
    EXPECT_THROW(finalName(dir.path() + "/", QString(300, 'a'), TokenSet::ReceivedFile, {},
                           values({}), {at(kSept16), [](int) {}}),
                 MvError);
}

TEST(ReceivedFileName, ATimedNameWaitsForAFreeName)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QDateTime now = kSept16;
    int sleeps = 0;
    Options options{[&] { return now; },
                    [&](int ms) {
                        ++sleeps;
                        now = now.addMSecs(ms);
                    }};
    const MessageIds ids{"997", "000000123", ""};
    const QString templ = "@TransactionID_@InterchangeID_@Date.x12";
    const QString first = finalName(folder, templ, TokenSet::ReceivedFile, ids, {}, options);
    EXPECT_EQ(first, "997_000000123_20080916231314.x12");
    EXPECT_EQ(sleeps, 0);
    QFile(folder + first).open(QIODevice::WriteOnly);
    // The same second: waits until the clock has moved on.
    const QString second = finalName(folder, templ, TokenSet::ReceivedFile, ids, {}, options);
    EXPECT_EQ(second, "997_000000123_20080916231315.x12");
    EXPECT_EQ(sleeps, 2);

    // Untimed: the taken name is used all the same.
    QFile(folder + "997_23.x12").open(QIODevice::WriteOnly);
    EXPECT_EQ(
        finalName(folder, "@TransactionID_@Hour.x12", TokenSet::ReceivedFile, ids, {}, options),
        "997_23.x12");
}

TEST(ReceivedFileName, TheWaitIsBounded)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QFile(folder + "X_20080916231314").open(QIODevice::WriteOnly);
    int sleeps = 0;
    Options options{at(kSept16), [&](int) { ++sleeps; }};
    options.maxWaitMs = 3000;
    try {
        finalName(folder, "X_@Date", TokenSet::ReceivedFile, {}, {}, options);
        ADD_FAILURE() << "a stopped clock held the run";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + kErrNoFreeName);
        EXPECT_TRUE(e.description().contains("X_@Date")) << e.description().toStdString();
    }
    EXPECT_EQ(sleeps, 6);
}
