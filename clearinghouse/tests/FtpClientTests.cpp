#include "clearinghouse/CFtpClient.h"

#include "tools/chsim/ChsimProcess.h"
#include "tools/ftpserver/FtpServerProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char* kUser = "clinic";
constexpr const char* kPassword = "Ftp'Secret9";

void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FtpClient : public ::testing::Test
{
protected:
    void start(ftptest::FtpServerOptions options = {})
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(root());
        QDir().mkpath(root() + "/outbound");
        QDir().mkpath(root() + "/inbound");
        QDir().mkpath(local());
        options.root = root();
        if (options.user.isEmpty() && !options.anonymous) {
            options.user = kUser;
            options.password = kPassword;
        }
        server = std::make_unique<ftptest::FtpServerProcess>(options);
        ASSERT_TRUE(server->isRunning()) << server->error().toStdString();
    }
    CFtpClient client(const QString& remote)
    {
        CFtpClient c;
        c.setLocalFolder(local());
        c.setServer("127.0.0.1");
        c.setPort(server->port());
        c.setUserName(kUser);
        c.setPassword(kPassword);
        c.setRemoteFolder(remote);
        return c;
    }
    QString root() const { return dir.filePath("server"); }
    QString local() const { return dir.filePath("local"); }

    QTemporaryDir dir;
    std::unique_ptr<ftptest::FtpServerProcess> server;
};

} // namespace

TEST_F(FtpClient, GetFilesFetchesTheMatchingFilesOnceAndThenRemovesThem)
{
    start();
    write(root() + "/outbound/A.x12", "ISA*A~");
    write(root() + "/outbound/b.X12", "ISA*B~");
    write(root() + "/outbound/notes.txt", "keep");
    write(root() + "/outbound/bad..name.x12", "refused");
    QDir().mkpath(root() + "/outbound/folder.x12");
    write(root() + "/outbound/taken.x12", "from the server");
    write(local() + "/taken.x12", "waiting to be sent");

    auto c = client("/outbound");
    c.setFileMask("*.x12");
    c.setTransferFlag(true);
    ASSERT_TRUE(c.GetFiles(0)) << c.LastError().toStdString();
    QStringList fetched = c.Fetched();
    fetched.sort();
    EXPECT_EQ(fetched, QStringList({"A.x12", "b.X12"}));
    EXPECT_EQ(read(local() + "/A.x12"), "ISA*A~");
    EXPECT_EQ(read(local() + "/b.X12"), "ISA*B~");
    EXPECT_EQ(QFile(local() + "/A.x12").permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    EXPECT_FALSE(QFile::exists(root() + "/outbound/A.x12"));
    EXPECT_FALSE(QFile::exists(root() + "/outbound/b.X12"));
    // What is not fetched stays: another mask, a refused name, a folder, a taken name.
    EXPECT_TRUE(QFile::exists(root() + "/outbound/notes.txt"));
    EXPECT_TRUE(QFile::exists(root() + "/outbound/bad..name.x12"));
    EXPECT_FALSE(QFile::exists(local() + "/bad..name.x12"));
    EXPECT_TRUE(QFile::exists(root() + "/outbound/taken.x12"));
    EXPECT_EQ(read(local() + "/taken.x12"), "waiting to be sent");
    EXPECT_TRUE(c.Skipped().contains("bad..name.x12"));
    EXPECT_EQ(QDir(local()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no part file";

    // Without the transfer flag the server keeps its files.
    write(root() + "/outbound/C.x12", "ISA*C~");
    auto copy = client("outbound");
    copy.setFileMask("c*.*");
    ASSERT_TRUE(copy.GetFiles(0)) << copy.LastError().toStdString();
    EXPECT_EQ(copy.Fetched(), QStringList({"C.x12"}));
    EXPECT_TRUE(QFile::exists(root() + "/outbound/C.x12"));
}

TEST_F(FtpClient, PutFilePutsOneFileAndRefusesNamesOutsideTheFolder)
{
    start();
    write(local() + "/997_1.x12", QByteArray("ISA*997~\r\n") + QByteArray(70000, 'x'));
    auto c = client("/inbound");
    ASSERT_TRUE(c.PutFile("997_1.x12", "997_1.x12")) << c.LastError().toStdString();
    EXPECT_EQ(read(root() + "/inbound/997_1.x12"), read(local() + "/997_1.x12"));
    EXPECT_TRUE(QFile::exists(local() + "/997_1.x12")) << "the local file stays";

    for (const char* name : {"../997_1.x12", "sub/997_1.x12", "a\\b", "..", ""}) {
        EXPECT_FALSE(c.PutFile("997_1.x12", name)) << name;
        EXPECT_FALSE(c.PutFile(name, "x.x12")) << name;
    }
    EXPECT_FALSE(QFile::exists(root() + "/997_1.x12"));
    EXPECT_FALSE(c.PutFile("missing.x12", "missing.x12"));
}

TEST_F(FtpClient, FailuresAreReportedWithoutThePassword)
{
    start();
    auto wrong = client("/outbound");
    wrong.setPassword("Wrong'Pass1");
    EXPECT_FALSE(wrong.GetFiles(0));
    EXPECT_FALSE(wrong.LastError().isEmpty());
    EXPECT_FALSE(wrong.LastError().contains("Wrong'Pass1")) << wrong.LastError().toStdString();

    auto noFolder = client("/nowhere");
    EXPECT_FALSE(noFolder.GetFiles(0));
    auto badHost = client("/outbound");
    badHost.setServer("user@127.0.0.1/x");
    EXPECT_FALSE(badHost.GetFiles(0));
    EXPECT_TRUE(badHost.LastError().contains("server name"));
}

TEST_F(FtpClient, TheAccountIsSentOnlyWhenSet)
{
    ftptest::FtpServerOptions options;
    options.anonymous = true;
    start(options);
    write(local() + "/n.htm", "<html/>");
    auto c = client("/inbound");
    c.setUserName("");
    c.setPassword("");
    ASSERT_TRUE(c.PutFile("n.htm", "n.htm")) << c.LastError().toStdString();
    EXPECT_TRUE(QFile::exists(root() + "/inbound/n.htm"));
}

TEST_F(FtpClient, TlsIsUsedWhereTheServerOffersIt)
{
    QString cert, key, error;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(chsimtest::makeSelfSignedCert(dir.path(), &cert, &key, &error))
        << error.toStdString();
    ftptest::FtpServerOptions options;
    options.certFile = cert;
    options.keyFile = key;
    options.tlsRequired = true;
    start(options);
    write(local() + "/t.x12", "ISA*T~");

    auto trusted = client("/inbound");
    trusted.setCAFile(cert);
    ASSERT_TRUE(trusted.PutFile("t.x12", "t.x12")) << trusted.LastError().toStdString();
    EXPECT_EQ(read(root() + "/inbound/t.x12"), "ISA*T~");

    // A certificate that cannot be verified is no TLS at all.
    auto untrusted = client("/inbound");
    EXPECT_FALSE(untrusted.PutFile("t.x12", "u.x12"));
    EXPECT_FALSE(QFile::exists(root() + "/inbound/u.x12"));
}
