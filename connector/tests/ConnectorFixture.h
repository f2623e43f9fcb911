#pragma once

#include "connector/CSettings.h"
#include "connector/mLocalFiles.h"
#include "services/AccountPassword.h"
#include "settings/CArdlow.h"
#include "tools/chsim/ChsimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join("|").toStdString() << '}';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}

namespace connectortest {

inline const QString kUser = QStringLiteral("DENTAL1");
inline const QString kPassword = QStringLiteral("Old-Pass7");

// A settings file, a key folder and a library folder of the test's own, and a loopback
// simulator that knows the account.
class ConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"lib", "user", "keys"})
            QDir().mkpath(dir.filePath(sub));
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        services::setAccountKeyFolder(dir.filePath("keys"));
        mLocalFiles::SetLibraryFolder(dir.filePath("lib"));

        chsimtest::ChsimOptions options;
        options.accountsFile = dir.filePath("accounts.json");
        ASSERT_TRUE(
            chsimtest::ChsimProcess::writeAccounts(options.accountsFile, {{kUser, kPassword}}));
        sim = std::make_unique<chsimtest::ChsimProcess>(options);
        ASSERT_TRUE(sim->isRunning()) << sim->error().toStdString();

        CSettings s;
        s.setServerName(sim->serverName());
        s.setSSL(false);
        s.setUserName(kUser);
        s.setPassword(kPassword);
    }
    void TearDown() override
    {
        mLocalFiles::SetLibraryFolder(QString());
        CArdlow::resetDefaultRoots();
        services::resetAccountKeyFolder();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

public:
    static QByteArray readBytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

protected:
    // The document settings in clear, as the connector program would write them.
    void writeFolders(const QByteArray& clearXml)
    {
        writeBytes(mLocalFiles::FoldersFile(), clearXml);
        mLocalFiles::MaskDataFile(mLocalFiles::FoldersFile(), true);
    }
    QJsonArray controlList(const QString& command)
    {
        QByteArray reply;
        EXPECT_TRUE(sim->controlPost(command, "list=1", {}, &reply));
        return QJsonDocument::fromJson(reply).array();
    }
    // The envelope parts that the main receiving page took.
    QJsonArray parts() { return controlList("mainrec"); }

    QTemporaryDir dir;
    std::unique_ptr<chsimtest::ChsimProcess> sim;
};

} // namespace connectortest
