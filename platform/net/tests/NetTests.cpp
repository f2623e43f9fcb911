#include "platform/net/Connectivity.h"
#include "platform/net/PageLoader.h"
#include "tools/chsim/ChsimProcess.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Connectivity, ProbeDecidesAndCanBeRestored)
{
    net::setConnectedStateProbe([] { return false; });
    EXPECT_FALSE(net::isConnected());
    net::setConnectedStateProbe([] { return true; });
    EXPECT_TRUE(net::isConnected());
    net::setConnectedStateProbe(nullptr);
    net::isConnected(); // the real test runs without failing, whatever the machine has
}

TEST(Connectivity, DialUpIsNotAvailable)
{
    QString reason;
    EXPECT_FALSE(net::dialDefaultConnection(&reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(net::dialDefaultConnection());
}

TEST(PageLoader, OnlyWebAddresses)
{
    struct Case
    {
        const char* url;
        bool web;
    } cases[] = {
        {"http://127.0.0.1:8080/a.asp?x=1", true},
        {"HTTPS://example.com/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"http:///", false},
        {"example.com/page", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::PageLoader::isWebAddress(QUrl(QString::fromLatin1(c.url))), c.web) << c.url;
}

class PageLoaderOnLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        chsimtest::ChsimOptions options;
        options.accountsFile = dir.filePath("accounts.json");
        ASSERT_TRUE(chsimtest::ChsimProcess::writeAccounts(options.accountsFile, {{"U", "P"}}));
        sim = std::make_unique<chsimtest::ChsimProcess>(options);
        ASSERT_TRUE(sim->isRunning()) << sim->error().toStdString();
    }

    QUrl at(const QString& path) const
    {
        return QUrl(QStringLiteral("http://") + sim->serverName() + path);
    }

    QTemporaryDir dir;
    std::unique_ptr<chsimtest::ChsimProcess> sim;
};

TEST_F(PageLoaderOnLoopback, LoadsAPageAndReportsFailures)
{
    net::PageLoader loader;
    loader.setTimeoutMs(5000);
    QSignalSpy loaded(&loader, &net::PageLoader::loaded);
    QSignalSpy failed(&loader, &net::PageLoader::failed);

    loader.load(at("/_control/requests"));
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(loaded.at(0).at(1).toString().startsWith('['));
    EXPECT_EQ(failed.count(), 0);

    // The pages want a POST with an account; a plain GET is not served.
    loader.load(at("/QlvHIPAAEng/CreateAccessToken.asp?Username=SECRETUSER"));
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_FALSE(failed.at(0).at(1).toString().contains("SECRETUSER"));

    loader.load(QUrl("file:///etc/hostname"));
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_EQ(loaded.count(), 1);
}

TEST_F(PageLoaderOnLoopback, OversizedPageFails)
{
    net::PageLoader loader;
    loader.setMaxBytes(1);
    QSignalSpy failed(&loader, &net::PageLoader::failed);
    // The record holds the request above, so it is longer than one byte.
    loader.load(at("/_control/requests"));
    ASSERT_TRUE(failed.wait(5000));
}

} // namespace
