#include "clearinghouse/CWebTransport.h"
#include "tools/chsim/ChsimProcess.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kUser = "DENTAL1";
const QString kPassword = QString::fromUtf8("Zq9&sécret");
const QString kPasswordPage = "/QlvHIPAAEng/QlvPasswordChkWS.asp";

QString passwordRequest(const QString& password)
{
    return "<p>" + password + "</p>";
}

// One simulator per test, over HTTP or HTTPS with a certificate made for the test.
class Transport : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        chsimtest::ChsimOptions options;
        options.accountsFile = dir_.filePath("accounts.json");
        ASSERT_TRUE(
            chsimtest::ChsimProcess::writeAccounts(options.accountsFile, {{kUser, kPassword}}));
        if (GetParam()) {
            QString error;
            ASSERT_TRUE(chsimtest::makeSelfSignedCert(dir_.path(), &options.certFile,
                                                      &options.keyFile, &error))
                << error.toStdString();
        }
        caFile_ = options.certFile;
        sim_ = std::make_unique<chsimtest::ChsimProcess>(options);
        ASSERT_TRUE(sim_->isRunning()) << sim_->error().toStdString();
    }

    // A transport set up as the callers do, with the test's CA as the extra CA file.
    std::unique_ptr<CWebTransport> transport(const QString& page = kPasswordPage,
                                             const QString& password = kPassword)
    {
        auto t = std::make_unique<CWebTransport>();
        t->setSSL(GetParam());
        t->setServerName(sim_->serverName());
        t->setUserName(kUser);
        t->setPassword(password);
        t->setPagePath(page);
        t->setCAFile(caFile_);
        t->setConnectTimeoutMs(2000);
        t->setTotalTimeoutMs(5000);
        return t;
    }

    QTemporaryDir dir_;
    QString caFile_;
    std::unique_ptr<chsimtest::ChsimProcess> sim_;
};

TEST_P(Transport, SendCarriesTheRequestAndBringsTheReply)
{
    auto t = transport();
    QString data = passwordRequest(kPassword);
    bool errorFlag = true;
    EXPECT_TRUE(t->Send(1, data, errorFlag)) << data.toStdString();
    EXPECT_FALSE(errorFlag);
    EXPECT_EQ(data, "PASSWORD-OK");

    const QJsonArray requests = sim_->requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject r = requests[0].toObject();
    EXPECT_EQ(r["path"].toString(), kPasswordPage);
    EXPECT_EQ(r["mode"].toInt(), 1);
    EXPECT_EQ(r["user"].toString(), kUser);
    EXPECT_EQ(r["body"].toString(), passwordRequest(kPassword)); // Latin-1 both ways
    EXPECT_EQ(r["contentType"].toString(), "text/xml");
    EXPECT_EQ(r["status"].toInt(), 200);
}

TEST_P(Transport, OneObjectSendsSeveralTimesAndPathsIgnoreCase)
{
    auto t = transport("/qlvhipaaeng/QLVPASSWORDCHKWS.ASP");
    for (int mode : {1, 0}) {
        QString data = passwordRequest(kPassword);
        bool errorFlag = true;
        EXPECT_TRUE(t->Send(mode, data, errorFlag)) << data.toStdString();
        EXPECT_EQ(data, "PASSWORD-OK");
    }
    const QJsonArray requests = sim_->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].toObject()["mode"].toInt(), 0);
}

TEST_P(Transport, AccessTokenIsAGuidInBraces)
{
    auto t = transport("/QlvHIPAAEng/CreateAccessToken.asp");
    QString data;
    bool errorFlag = true;
    ASSERT_TRUE(t->Send(1, data, errorFlag)) << data.toStdString();
    EXPECT_EQ(data.size(), 38);
    EXPECT_TRUE(data.startsWith('{') && data.endsWith('}')) << data.toStdString();
}

TEST_P(Transport, WrongPasswordIsErrNo401)
{
    auto t = transport(kPasswordPage, "wrong-pass");
    QString data = passwordRequest("wrong-pass");
    bool errorFlag = false;
    EXPECT_FALSE(t->Send(1, data, errorFlag));
    EXPECT_TRUE(errorFlag);
    EXPECT_TRUE(CWebTransport::IsRefusedAccount(data));
    EXPECT_TRUE(data.startsWith("ErrNo: 401 - ")) << data.toStdString();
    EXPECT_FALSE(data.contains("wrong-pass"));
}

// Every failure is a clear "ErrNo: <n> - <reason>" that holds neither the password, the
// request nor the query of the page.
TEST_P(Transport, FailuresAreClearAndCarryNoSecrets)
{
    const QString query = "MemberID=SECRETMEMBER77";
    const QString page = "/QlvHIPAAEng/CreateAccessToken.asp?" + query;
    struct Case
    {
        const char* fault;
        int delayMs;
        const char* prefix;
    } cases[] = {
        {"500", 0, "ErrNo: 500 - Internal Server Error"},
        {"401", 0, "ErrNo: 401 - "},
        {"drop", 0, "ErrNo: "},
        {"delay", 10000, "ErrNo: 28 - "}, // the time-out of the transfer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(sim_->setFault("/QlvHIPAAEng/CreateAccessToken.asp", c.fault, c.delayMs));
        auto t = transport(page);
        if (c.delayMs > 0)
            t->setTotalTimeoutMs(400);
        QString data = passwordRequest(kPassword);
        bool errorFlag = false;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(t->Send(1, data, errorFlag));
        EXPECT_LT(clock.elapsed(), c.delayMs > 0 ? c.delayMs : 10000); // no hang
        EXPECT_TRUE(errorFlag);
        EXPECT_TRUE(data.startsWith(c.prefix)) << data.toStdString();
        EXPECT_TRUE(QRegularExpression("^ErrNo: [0-9]+ - \\S").match(data).hasMatch())
            << data.toStdString();
        EXPECT_EQ(CWebTransport::IsRefusedAccount(data), std::string(c.fault) == "401");
        EXPECT_FALSE(data.contains(kPassword)) << data.toStdString();
        EXPECT_FALSE(data.contains("SECRETMEMBER77")) << data.toStdString();
        EXPECT_FALSE(data.contains("<p>")) << data.toStdString();
    }
}

TEST_P(Transport, FaultSwitchCanLastForOneRequest)
{
    ASSERT_TRUE(sim_->setFault(kPasswordPage, "500", 0, 1));
    auto t = transport();
    QString data = passwordRequest(kPassword);
    bool errorFlag = false;
    EXPECT_FALSE(t->Send(1, data, errorFlag));
    data = passwordRequest(kPassword);
    EXPECT_TRUE(t->Send(1, data, errorFlag));
    EXPECT_EQ(data, "PASSWORD-OK");
}

TEST_P(Transport, BadBodyComesBackAsTheReply)
{
    // The transport does not judge the reply; its callers parse it.
    ASSERT_TRUE(sim_->setFault(kPasswordPage, "badbody"));
    auto t = transport();
    QString data = passwordRequest(kPassword);
    bool errorFlag = true;
    EXPECT_TRUE(t->Send(1, data, errorFlag));
    EXPECT_FALSE(errorFlag);
    EXPECT_EQ(data, "<<garbled reply");
}

TEST_P(Transport, HostileRepliesEndWithinTheirBound)
{
    struct Case
    {
        const char* query;
        const char* reason;
    } cases[] = {
        {"kind=huge&size=3000000", "The server's reply is larger than 1000000 bytes"},
        {"kind=endless", "The server's reply is larger than 1000000 bytes"},
        {"kind=trickle&delayMs=200",
         "The server's reply came too slowly (less than 100 bytes a second for 1 seconds)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        ASSERT_TRUE(sim_->controlPost("fault", QString("page=%1&%2").arg(kPasswordPage, c.query)));
        auto t = transport();
        t->setTotalTimeoutMs(60000);
        t->setMaxReplyBytes(1000000);
        t->setLowSpeed(100, 1);
        QString data = passwordRequest(kPassword);
        bool errorFlag = false;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(t->Send(1, data, errorFlag));
        EXPECT_LT(clock.elapsed(), 20000) << "ended by its bound, not by the total time-out";
        EXPECT_TRUE(errorFlag);
        EXPECT_TRUE(data.startsWith("ErrNo: ")) << data.toStdString();
        EXPECT_TRUE(data.endsWith(c.reason)) << data.toStdString();
        EXPECT_LT(data.size(), 200);
    }
}

TEST_P(Transport, CancelCheckEndsATransferAtOnce)
{
    ASSERT_TRUE(
        sim_->controlPost("fault", QString("page=%1&kind=trickle&delayMs=50").arg(kPasswordPage)));
    auto t = transport();
    t->setTotalTimeoutMs(60000);
    QElapsedTimer clock;
    clock.start();
    int asked = 0;
    t->setCancelCheck([&] {
        ++asked;
        return clock.elapsed() > 500;
    });
    QString data = passwordRequest(kPassword);
    bool errorFlag = false;
    EXPECT_FALSE(t->Send(1, data, errorFlag));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(t->Cancelled());
    EXPECT_GE(asked, 2);
    EXPECT_TRUE(data.endsWith("Cancelled by the user")) << data.toStdString();

    // The next send of the same object starts afresh.
    t->setCancelCheck({});
    ASSERT_TRUE(sim_->clearFaults());
    data = passwordRequest(kPassword);
    EXPECT_TRUE(t->Send(1, data, errorFlag));
    EXPECT_FALSE(t->Cancelled());
}

TEST_P(Transport, ErrorExcerptIsCutAndCarriesNoSecret)
{
    ASSERT_TRUE(sim_->setFault(kPasswordPage, "echo"));
    auto t = transport();
    QString data = passwordRequest(kPassword);
    bool errorFlag = true;
    ASSERT_TRUE(t->Send(1, data, errorFlag));
    ASSERT_TRUE(data.contains(kPassword)) << "the server echoed the password";
    const QString excerpt = t->ErrorExcerpt(data);
    EXPECT_FALSE(excerpt.contains(kPassword)) << excerpt.toStdString();
    EXPECT_TRUE(excerpt.startsWith("<<garbled reply for DENTAL1 with ***"))
        << excerpt.toStdString();

    const QString basic = QString::fromLatin1((kUser + ":" + kPassword).toLatin1().toBase64());
    const QString huge = "<html>" + basic + QString(100000000, 'x') + kPassword;
    const QString cut = t->ErrorExcerpt(huge);
    EXPECT_FALSE(cut.contains(basic));
    EXPECT_LE(cut.size(), CWebTransport::kExcerptChars + 40);
    EXPECT_TRUE(cut.endsWith(QString("... (%1 characters in all)").arg(huge.size())))
        << cut.right(60).toStdString();
}

TEST_P(Transport, UnknownPageIsAFailure)
{
    auto t = transport("/QlvHIPAAEng/NoSuchPage.asp");
    QString data;
    bool errorFlag = false;
    EXPECT_FALSE(t->Send(0, data, errorFlag));
    EXPECT_TRUE(data.startsWith("ErrNo: 404 - ")) << data.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Wire, Transport, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

class TransportHttps : public Transport
{
};

TEST_P(TransportHttps, CertificateIsVerified)
{
    struct Case
    {
        const char* name;
        QString caFile;
        const char* prefix;
    } cases[] = {
        {"system store only", QString(), "ErrNo: 60 - "},
        {"CA file that does not exist", dir_.filePath("missing.pem"),
         "ErrNo: 77 - The CA file cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = transport();
        t->setCAFile(c.caFile);
        QString data = passwordRequest(kPassword);
        bool errorFlag = false;
        EXPECT_FALSE(t->Send(1, data, errorFlag));
        EXPECT_TRUE(errorFlag);
        EXPECT_TRUE(data.startsWith(c.prefix)) << data.toStdString();
        EXPECT_FALSE(data.contains(kPassword));
    }
    // Nothing reached a page.
    EXPECT_EQ(sim_->requests().size(), 0);
}

TEST_P(TransportHttps, PlainHttpToAnHttpsServerFails)
{
    auto t = transport();
    t->setSSL(false);
    QString data = passwordRequest(kPassword);
    bool errorFlag = false;
    EXPECT_FALSE(t->Send(1, data, errorFlag));
    EXPECT_TRUE(data.startsWith("ErrNo: ")) << data.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Wire, TransportHttps, ::testing::Values(true),
                         [](const auto&) { return "Https"; });

TEST(TransportAlone, NoServerAndBadServerNamesFailAtOnce)
{
    struct Case
    {
        const char* server;
        const char* prefix;
    } cases[] = {
        {"127.0.0.1:1", "ErrNo: 7 - "},       // nothing listens there
        {"", "ErrNo: 3 - "},                  // no server set
        {"evil.example/x?", "ErrNo: 3 - "},   // a path in the host
        {"user:pw@127.0.0.1", "ErrNo: 3 - "}, // a user part in the host
        {"http://127.0.0.1", "ErrNo: 3 - "},  // a scheme in the host
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        CWebTransport t;
        t.setSSL(false);
        t.setServerName(c.server);
        t.setUserName(kUser);
        t.setPassword(kPassword);
        t.setPagePath(kPasswordPage);
        t.setConnectTimeoutMs(2000);
        t.setTotalTimeoutMs(3000);
        QString data = passwordRequest(kPassword);
        bool errorFlag = false;
        EXPECT_FALSE(t.Send(1, data, errorFlag));
        EXPECT_TRUE(errorFlag);
        EXPECT_TRUE(data.startsWith(c.prefix)) << data.toStdString();
        EXPECT_FALSE(data.contains(kPassword));
    }
}

} // namespace
