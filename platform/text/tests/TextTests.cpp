#include "platform/testsupport/FileSystem.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Guid.h"
#include "platform/text/Latin1.h"
#include "platform/text/Masking.h"
#include "platform/text/OsVersion.h"
#include "platform/text/TimeStamp.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's mode bits as the system keeps them.
unsigned modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : ~0u;
}

void writePlain(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(Masking, TableIsItsOwnInverseForEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        EXPECT_EQ(text::maskByte(text::maskByte(c)), c) << b;
    }
}

TEST(Masking, ReversesAndSubstitutes)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QByteArray masked = text::mask(all);
    ASSERT_EQ(masked.size(), all.size());
    // The first stored byte is the substitute of the last plain byte.
    EXPECT_EQ(static_cast<unsigned char>(masked.front()), text::maskByte(0xFF));
    EXPECT_EQ(static_cast<unsigned char>(masked.back()), text::maskByte(0x00));
    EXPECT_NE(masked, all);
    EXPECT_EQ(text::mask(masked), all);
    EXPECT_TRUE(text::mask(QByteArray()).isEmpty());
}

TEST(Masking, TextsRoundTrip)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("x"),
        QStringLiteral("<Settings><sServer>a&amp;b</sServer></Settings>"),
        QString::fromLatin1("caf\xe9 \xff\x01\r\n"),
    };
    for (const auto& s : cases) {
        const QString m = text::maskText(s);
        EXPECT_EQ(m.size(), s.size());
        EXPECT_EQ(text::maskText(m), s) << s.toStdString();
    }
}

TEST(Latin1, CharactersOutsideBecomeOneQuestionMarkEach)
{
    struct Case
    {
        QString in;
        QByteArray out;
    } cases[] = {
        {QStringLiteral("abc"), "abc"},
        {QString::fromLatin1("\xe9\xff"), "\xe9\xff"},
        {QString::fromUtf8("a\u20acb"), "a?b"},
        {QString::fromUtf8("a\U0001F600b"), "a?b"}, // two code units, one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::toLatin1(c.in), c.out) << c.in.toStdString();
}

TEST(Latin1, ReadsFileAndReportsMissing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    writePlain(path, "na\xefve");
    QString content, error;
    ASSERT_TRUE(text::readLatin1File(path, content, &error));
    EXPECT_EQ(content, QString::fromLatin1("na\xefve"));
    EXPECT_FALSE(text::readLatin1File(dir.filePath("missing"), content, &error));
    EXPECT_FALSE(error.isEmpty());
}

class AtomicWrite : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Settings.kvs"); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(AtomicWrite, ReplacesWholeFileAndSetsOwnerOnly)
{
    writePlain(path(), "old content that is longer");
    ASSERT_TRUE(text::atomicWrite(path(), "new", true));
    EXPECT_EQ(readAll(path()), "new");
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(entries(), QStringList{"Settings.kvs"});
}

TEST_F(AtomicWrite, KeepsPermissionsOfExistingFileUnlessAsked)
{
    writePlain(path(), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    ASSERT_TRUE(text::atomicWrite(path(), "new"));
    EXPECT_EQ(modeOf(path()), 0640u);
}

TEST_F(AtomicWrite, ReadOnlyFolderLeavesOldFileWhole)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder rights do not bind root";
    writePlain(path(), "old");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    EXPECT_FALSE(text::atomicWrite(path(), "new", false, &error));
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path()), "old");
}

TEST_F(AtomicWrite, WriteCutShortLeavesOldFileWholeAndNoTemporary)
{
    // A size limit makes the write fail half way, as a full disk would; it binds root too.
    writePlain(path(), "old");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Smaller and larger than the file's own buffer.
    for (const int size : {8000, 1 << 20}) {
        QString error;
        const bool ok = text::atomicWrite(path(), QByteArray(size, 'x'), false, &error);
        EXPECT_FALSE(ok) << size;
        EXPECT_FALSE(error.isEmpty()) << size;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readAll(path()), "old");
    EXPECT_EQ(entries(), QStringList{"Settings.kvs"});
}

TEST(AtomicWriteFullDisk, GivesTheSystemsReasonAndKeepsTheOldFile)
{
    const auto result = testsupport::runOnFullDisk([](const QString& folder) {
        const QString path = folder + "/Settings.kvs";
        QString out;
        for (const int size : {10, 100000}) {
            QString error;
            const bool ok = text::atomicWrite(path, QByteArray(size, 'x'), true, &error);
            out += (ok ? "written" : error) + "|";
        }
        out += QDir(folder).entryList(QDir::Files | QDir::Hidden).join(",");
        return out;
    });
    if (!result)
        GTEST_SKIP() << "no file system of our own here";
    EXPECT_EQ(*result, "No space left on device|No space left on device|filler");
}

TEST_F(AtomicWrite, MissingFolderFails)
{
    QString error;
    EXPECT_FALSE(text::atomicWrite(dir.filePath("no/such/x"), "a", false, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TimeStamp, FormatAndParse)
{
    const QDateTime t(QDate(2026, 3, 7), QTime(9, 5, 1));
    EXPECT_EQ(text::timeStamp(t), "2026-03-07 09:05:01");
    EXPECT_EQ(text::parseTimeStamp("2026-03-07 09:05:01"), t);
    for (const char* bad : {"", "2026-3-7 9:05:01", "2026-03-07", "2026-03-07T09:05:01",
                            "2026-02-30 10:00:00", " 2026-03-07 09:05:01"})
        EXPECT_FALSE(text::parseTimeStamp(bad).isValid()) << bad;
}

TEST(Guid, UpperCaseWithoutBracesAndNew)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    std::set<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString g = text::newGuidText();
        EXPECT_TRUE(form.match(g).hasMatch()) << g.toStdString();
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(OsVersion, FromKernelRelease)
{
    struct Case
    {
        const char* release;
        const char* text;
    } cases[] = {
        {"6.1.0-18-amd64", "2.6.1.0"}, {"5.15.153.1-microsoft-standard-WSL2", "2.5.15.153"},
        {"4.19", "2.4.19.0"},          {"", "0.0.0.0"},
        {"unknown", "0.0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::osVersionTextFromRelease(c.release), c.text) << c.release;
    EXPECT_TRUE(text::osVersionText().startsWith("2."));
}
