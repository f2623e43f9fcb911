#include "settings/CArdlow.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/text/Masking.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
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
