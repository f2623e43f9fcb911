#include "settings/CArdlow.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/testsupport/FileSystem.h"
#include "platform/text/Masking.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The plain XML text of a settings file.
QByteArray plainText(const QString& path)
{
    return text::mask(readBytes(path));
}

// Runs body and returns the MvError it raised; fails the test when none came.
template <class F> MvError errorOf(F&& body)
{
    try {
        body();
    } catch (const MvError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return MvError(0, {}, {});
}

// A library folder and a per-user root in a temporary folder, injected as the defaults.
class Settings : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString lib;
    QString perUser;

    void SetUp() override
    {
        lib = tmp.filePath("lib");
        perUser = tmp.filePath("VirtualStore");
        QDir().mkpath(lib);
        CArdlow::setDefaultRoots(lib, perUser);
    }
    void TearDown() override { CArdlow::resetDefaultRoots(); }

    QString libFile() const { return lib + "/Settings.kvs"; }
    QString perUserFile() const
    {
        return QDir::cleanPath(perUser + "/" + QDir(lib).absolutePath() + "/Settings.kvs");
    }
};

} // namespace

TEST_F(Settings, NewFileHoldsEmptyDocumentOwnerOnly)
{
    CArdlow s;
    EXPECT_EQ(s.SettingsPath(), "");
    const MvError e = errorOf([&] { s.GetMvSetting("sServer"); });
    EXPECT_EQ(e.number(), kObjectErrorBase + 10);
    EXPECT_EQ(e.source(), "Settings.GetMvSetting");
    EXPECT_EQ(e.description(), "Setting not found: sServer");

    EXPECT_EQ(s.SettingsPath(), libFile());
    EXPECT_EQ(plainText(libFile()), "<Settings></Settings>");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(libFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(perUserFile()));
    EXPECT_FALSE(QFileInfo::exists(libFile() + ".lock"));
}

TEST_F(Settings, SetGetDelete)
{
    {
        CArdlow s;
        s.SetMvSetting("sServer", "first");
        s.SetMvSetting("bSSL", "True");
        s.SetMvSetting("sServer", "second"); // replaced in its place
        s.SetMvSetting("ErrContactMsg", "a < b > c & \"d\"");
        s.SetMvSetting("Empty", "");
        s.SetMvSetting("Spaces", "  ");
        s.DelMvSetting("bSSL");
        s.DelMvSetting("NeverSet"); // no error
        EXPECT_EQ(s.GetMvSetting("sServer"), "second");
    }
    EXPECT_EQ(plainText(libFile()), "<Settings><sServer>second</sServer><ErrContactMsg>a &lt; b "
                                    "&gt; c &amp; \"d\"</ErrContactMsg><Empty></Empty><Spaces>  "
                                    "</Spaces></Settings>");
    CArdlow again;
    EXPECT_EQ(again.GetMvSetting("ErrContactMsg"), "a < b > c & \"d\"");
    EXPECT_EQ(again.GetMvSetting("Empty"), "");
    EXPECT_EQ(again.GetMvSetting("Spaces"), "  ");
    EXPECT_EQ(errorOf([&] { again.GetMvSetting("bSSL"); }).number(), kObjectErrorBase + 10);
    EXPECT_EQ(errorOf([&] { again.GetMvSetting("sserver"); }).number(), kObjectErrorBase + 10);
}

TEST_F(Settings, KeyThatIsNoElementNameIsRefusedAndFileStaysReadable)
{
    CArdlow s;
    s.SetMvSetting("sServer", "x");
    for (const char* bad : {"a b", "1st", "a<b", ""}) {
        const MvError e = errorOf([&] { s.SetMvSetting(bad, "v"); });
        EXPECT_EQ(e.number(), 5) << bad;
        EXPECT_EQ(e.source(), "Settings.SetMvSetting");
    }
    CArdlow again;
    EXPECT_EQ(again.GetMvSetting("sServer"), "x");
}

TEST_F(Settings, CorruptFileRaisesLoadErrorAndIsNeverOverwritten)
{
    const QByteArray cases[] = {
        text::mask("this is no xml"),
        text::mask("<Settings><sServer>cut sho"), // a file cut short
        QByteArray("<Settings></Settings>"),      // unmasked text
    };
    for (const QByteArray& stored : cases) {
        writeBytes(libFile(), stored);
        CArdlow s;
        const MvError e = errorOf([&] { s.GetMvSetting("sServer"); });
        EXPECT_EQ(e.number(), kObjectErrorBase + 80);
        EXPECT_EQ(e.source(), "Settings.LoadDomFile");
        EXPECT_EQ(e.description(), "Settings file could not be loaded");
        // Every later operation fails the same way and leaves the file alone.
        EXPECT_EQ(errorOf([&] { s.SetMvSetting("sServer", "x"); }).number(), kObjectErrorBase + 80);
        EXPECT_EQ(errorOf([&] { s.DelMvSetting("sServer"); }).number(), kObjectErrorBase + 80);
        EXPECT_EQ(readBytes(libFile()), stored);
    }
    // Removing the file repairs it: the next object creates it anew.
    QFile::remove(libFile());
    CArdlow fresh;
    fresh.SetMvSetting("a", "1");
    EXPECT_EQ(plainText(libFile()), "<Settings><a>1</a></Settings>");
}

TEST_F(Settings, ZeroLengthFileIsTreatedAsNew)
{
    writeBytes(libFile(), QByteArray());
    CArdlow s;
    EXPECT_EQ(errorOf([&] { s.GetMvSetting("x"); }).number(), kObjectErrorBase + 10);
    EXPECT_EQ(plainText(libFile()), "<Settings></Settings>");
}

TEST_F(Settings, PerUserCopyIsUsedWhenLibraryFolderHasNone)
{
    writeBytes(perUserFile(), text::mask("<Settings><sUserName>u</sUserName></Settings>"));
    CArdlow s;
    EXPECT_EQ(s.GetMvSetting("sUserName"), "u");
    s.SetMvSetting("bLAN", "0");
    EXPECT_EQ(s.SettingsPath(), perUserFile());
    EXPECT_FALSE(QFileInfo::exists(libFile()));
    EXPECT_EQ(plainText(perUserFile()),
              "<Settings><sUserName>u</sUserName><bLAN>0</bLAN></Settings>");
}

TEST_F(Settings, LibraryFolderWinsOverPerUserCopy)
{
    writeBytes(libFile(), text::mask("<Settings><k>lib</k></Settings>"));
    writeBytes(perUserFile(), text::mask("<Settings><k>user</k></Settings>"));
    CArdlow s;
    EXPECT_EQ(s.GetMvSetting("k"), "lib");
    EXPECT_EQ(s.SettingsPath(), libFile());
}

TEST_F(Settings, ReadOnlyLibraryFolderCreatesPerUserCopy)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder rights do not bind root";
    QFile::setPermissions(lib, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    CArdlow s;
    s.SetMvSetting("k", "v");
    QFile::setPermissions(lib,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(s.SettingsPath(), perUserFile());
    EXPECT_FALSE(QFileInfo::exists(libFile()));
    EXPECT_EQ(plainText(perUserFile()), "<Settings><k>v</k></Settings>");
}

TEST_F(Settings, ExplicitPathRules)
{
    writeBytes(perUserFile(), text::mask("<Settings><k>user</k></Settings>"));
    for (const char* f : {"one", "two", "three"})
        QDir().mkpath(tmp.filePath(f));
    struct Case
    {
        QString written;
        QString inUse;
    } cases[] = {
        {tmp.filePath("one/x.kvs"), tmp.filePath("one/x.kvs")},
        {tmp.filePath("two/"), tmp.filePath("two/Settings.kvs")}, // a folder holds "Settings.kvs"
        {tmp.filePath("three"), tmp.filePath("three/Settings.kvs")}, // also without the separator
    };
    for (const auto& c : cases) {
        CArdlow s;
        s.setSettingsPath(c.written);
        EXPECT_EQ(s.SettingsPath(), "");
        // An explicit path never falls back to the per-user copy.
        EXPECT_EQ(errorOf([&] { s.GetMvSetting("k"); }).number(), kObjectErrorBase + 10);
        EXPECT_EQ(s.SettingsPath(), c.inUse);
        EXPECT_TRUE(QFileInfo::exists(c.inUse));
        // Written after the first operation it changes nothing.
        s.setSettingsPath(tmp.filePath("elsewhere.kvs"));
        s.SetMvSetting("k", "own");
        EXPECT_EQ(s.SettingsPath(), c.inUse);
        EXPECT_EQ(plainText(c.inUse), "<Settings><k>own</k></Settings>");
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("elsewhere.kvs")));
    EXPECT_FALSE(QFileInfo::exists(libFile()));
}

TEST_F(Settings, TwoObjectsKeepBothChanges)
{
    CArdlow a;
    a.SetMvSetting("Shared", "a");
    CArdlow b;
    b.SetMvSetting("X", "from b");
    b.SetMvSetting("Gone", "b");
    a.SetMvSetting("Y", "from a"); // a loaded before b wrote
    b.DelMvSetting("Gone");
    a.SetMvSetting("Shared", "a again");

    CArdlow reader;
    EXPECT_EQ(reader.GetMvSetting("X"), "from b");
    EXPECT_EQ(reader.GetMvSetting("Y"), "from a");
    EXPECT_EQ(reader.GetMvSetting("Shared"), "a again");
    EXPECT_EQ(errorOf([&] { reader.GetMvSetting("Gone"); }).number(), kObjectErrorBase + 10);
    EXPECT_EQ(plainText(libFile()),
              "<Settings><Shared>a again</Shared><X>from b</X><Y>from a</Y></Settings>");
}

TEST_F(Settings, FailedSaveKeepsChangeForNextSave)
{
    CArdlow s;
    s.SetMvSetting("a", "1");
    // A file size limit fails the rewrite as a full disk would; it binds root too.
    const QString big(8000, QLatin1Char('x'));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const MvError e = errorOf([&] { s.SetMvSetting("b", big); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(e.number(), 75);
    EXPECT_EQ(e.source(), "Settings.SaveDomFile");
    EXPECT_EQ(s.GetMvSetting("b"), big);
    EXPECT_EQ(plainText(libFile()), "<Settings><a>1</a></Settings>");

    s.SetMvSetting("c", "3");
    EXPECT_EQ(plainText(libFile()),
              "<Settings><a>1</a><b>" + big.toLatin1() + "</b><c>3</c></Settings>");
}

TEST_F(Settings, FileCorruptedAfterLoadIsNotOverwritten)
{
    CArdlow s;
    s.SetMvSetting("a", "1");
    const QByteArray broken = text::mask("<Settings><a>");
    writeBytes(libFile(), broken);
    EXPECT_EQ(errorOf([&] { s.SetMvSetting("b", "2"); }).number(), kObjectErrorBase + 80);
    EXPECT_EQ(readBytes(libFile()), broken);
}

TEST_F(Settings, CreatableByClassName)
{
    const auto s = CreateObject<CArdlow>("Ardlow.CArdlow");
    ASSERT_TRUE(s);
    s->SetMvSetting("k", "v");
    EXPECT_EQ(s->GetMvSetting("k"), "v");
}

TEST_F(Settings, NestingAtTheBoundLoadsAndPastItIsRefused)
{
    // Settings and the value's own element take two levels of the bound.
    const auto fileWith = [](int depth) {
        return text::mask(("<Settings><v>" + QString("<a>").repeated(depth) + "x" +
                           QString("</a>").repeated(depth) + "</v></Settings>")
                              .toLatin1());
    };
    writeBytes(libFile(), fileWith(xml::kMaxDepth - 2));
    EXPECT_EQ(CArdlow().GetMvSetting("v"), "x");

    for (int depth : {xml::kMaxDepth - 1, 40000}) {
        writeBytes(libFile(), fileWith(depth));
        CArdlow s;
        const MvError e = errorOf([&] { s.GetMvSetting("v"); });
        EXPECT_EQ(e.number(), kObjectErrorBase + 80);
        EXPECT_EQ(e.description(),
                  QString("Settings file could not be loaded: The document is nested deeper "
                          "than %1 levels")
                      .arg(xml::kMaxDepth));
    }
}

TEST_F(Settings, TextOutsideLatin1IsRefusedAndNothingIsWritten)
{
    CArdlow s;
    s.SetMvSetting("sName", QString::fromUtf8("Peña Ærø"));
    for (const char* value : {"Łódź", "日本", "smile 😀"}) {
        const MvError e = errorOf([&] { s.SetMvSetting("sName", QString::fromUtf8(value)); });
        EXPECT_EQ(e.number(), 5) << value;
        EXPECT_EQ(e.source(), "Settings.SetMvSetting");
        EXPECT_TRUE(e.description().contains("Latin-1")) << e.description().toStdString();
    }
    EXPECT_EQ(errorOf([&] {
                  s.SetMvSettings({{"a", "1"}, {"b", QString::fromUtf8("€")}});
              }).number(),
              5);
    CArdlow again;
    EXPECT_EQ(again.GetMvSetting("sName"), QString::fromUtf8("Peña Ærø"));
    EXPECT_EQ(errorOf([&] { again.GetMvSetting("a"); }).number(), kObjectErrorBase + 10)
        << "a refused batch writes none of its settings";
}

TEST_F(Settings, ManySettingsInOneSave)
{
    CArdlow s;
    s.SetMvSetting("keep", "k");
    s.SetMvSetting("s5", "old");
    QList<std::pair<QString, QString>> many;
    for (int i = 0; i < 2000; ++i)
        many.append({QString("s%1").arg(i), QString::number(i)});
    s.SetMvSettings(many);
    CArdlow again;
    EXPECT_EQ(again.GetMvSetting("keep"), "k");
    EXPECT_EQ(again.GetMvSetting("s5"), "5");
    EXPECT_EQ(again.GetMvSetting("s1999"), "1999");
    EXPECT_EQ(plainText(libFile()).count("<s5>"), 1);
}

TEST_F(Settings, StaleEmptyLockIsTakenOverAtOnce)
{
    CArdlow first;
    first.SetMvSetting("a", "1");
    // What a process killed between creating its lock and writing it leaves.
    writeBytes(libFile() + ".lock", QByteArray());
    CArdlow s;
    s.SetMvSetting("b", "2"); // would wait, then fail with "in use", if the lock counted
    EXPECT_EQ(CArdlow().GetMvSetting("b"), "2");
    EXPECT_FALSE(QFileInfo::exists(libFile() + ".lock"));
}

TEST_F(Settings, EmptyLockThatAProcessHoldsIsLeftAlone)
{
    CArdlow first;
    first.SetMvSetting("a", "1");
    // A live locker holds its lock file from the moment it creates it.
    const QByteArray lockPath = QFile::encodeName(libFile() + ".lock");
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const MvError e = errorOf([&] { CArdlow().SetMvSetting("b", "2"); });
    ::close(fd);
    EXPECT_EQ(e.description(), "Settings file is in use: " + libFile());
    EXPECT_TRUE(QFileInfo::exists(libFile() + ".lock"));
}

TEST_F(Settings, SaveWaitsForAnotherProcessAndGoesOnWhenItDies)
{
    CArdlow first;
    first.SetMvSetting("a", "1");
    const QByteArray lockPath = QFile::encodeName(libFile() + ".lock");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
        [[maybe_unused]] const auto n = ::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(ok, '1');

    // The holder dies in the middle of our wait; the kernel lets its lock go.
    std::atomic<bool> killed = false;
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        killed = true;
        ::kill(child, SIGKILL);
    });
    CArdlow s;
    s.SetMvSetting("b", "2");
    const bool savedAfterTheDeath = killed;
    killer.join();
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(savedAfterTheDeath) << "the save went through while another process held the lock";
    EXPECT_EQ(CArdlow().GetMvSetting("b"), "2");
    EXPECT_FALSE(QFileInfo::exists(libFile() + ".lock"));
}

TEST(SettingsFullDisk, SaveGivesTheSystemsReason)
{
    const auto result = testsupport::runOnFullDisk([](const QString& folder) {
        CArdlow s;
        s.setSettingsPath(folder + "/");
        try {
            s.SetMvSetting("a", "1");
        } catch (const MvError& e) {
            return QString::number(e.number()) + " " +
                   QString(e.description()).replace(folder, "F");
        }
        return QString("saved");
    });
    if (!result)
        GTEST_SKIP() << "no file system of our own here";
    EXPECT_EQ(*result, "75 No space left on device: F/Settings.kvs");
}
