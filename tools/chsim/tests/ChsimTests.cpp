#include "tools/chsim/ChsimProcess.h"

#include <httplib.h>

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* kPasswordPage = "/QlvHIPAAEng/QlvPasswordChkWS.asp";

class Chsim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        options_.accountsFile = dir_.filePath("accounts.json");
        ASSERT_TRUE(
            chsimtest::ChsimProcess::writeAccounts(options_.accountsFile, {{"DENTAL1", "pw1"}}));
        sim_ = std::make_unique<chsimtest::ChsimProcess>(options_);
        ASSERT_TRUE(sim_->isRunning()) << sim_->error().toStdString();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", sim_->port());
        client_->set_connection_timeout(2, 0);
        client_->set_read_timeout(5, 0);
    }

    httplib::Result post(const char* path, const std::string& body, bool authenticate = true,
                         const char* mode = "1")
    {
        httplib::Headers headers;
        if (mode)
            headers.emplace("X-Qlv-Mode", mode);
        client_->set_basic_auth(authenticate ? "DENTAL1" : "", authenticate ? "pw1" : "");
        return client_->Post(path, headers, body, "text/xml");
    }

    QTemporaryDir dir_;
    chsimtest::ChsimOptions options_;
    std::unique_ptr<chsimtest::ChsimProcess> sim_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(Chsim, PagesAskForTheAccount)
{
    auto without = post(kPasswordPage, "<p>pw1</p>", false);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->status, 401);
    EXPECT_TRUE(without->has_header("WWW-Authenticate"));

    auto with = post(kPasswordPage, "<p>pw1</p>");
    ASSERT_TRUE(with);
    EXPECT_EQ(with->status, 200);
    EXPECT_EQ(with->body, "PASSWORD-OK");
}

TEST_F(Chsim, PasswordPageAnswers)
{
    struct Case
    {
        const char* body;
        const char* reply;
    } cases[] = {
        {"<p>pw1</p>", "PASSWORD-OK"},
        {"<p>other</p>", "PASSWORD-MISMATCH"},
        {"pw1", "PASSWORD-BAD-REQUEST"},
    };
    for (const auto& c : cases) {
        auto res = post("/qlvhipaaeng/qlvpasswordchkws.asp", c.body);
        ASSERT_TRUE(res) << c.body;
        EXPECT_EQ(res->body, c.reply) << c.body;
    }
}

TEST_F(Chsim, FaultSwitchesAndTheirControl)
{
    EXPECT_FALSE(sim_->setFault(kPasswordPage, "nonsense"));
    EXPECT_FALSE(sim_->setFault("", "500"));
    EXPECT_FALSE(sim_->controlPost("nosuchcommand"));

    ASSERT_TRUE(sim_->setFault("*", "500"));
    auto res = post("/QlvHIPAAEng/CreateAccessToken.asp", "");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);

    // A page's own switch comes before the one for every page.
    ASSERT_TRUE(sim_->setFault(kPasswordPage, "401"));
    res = post(kPasswordPage, "<p>pw1</p>");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);

    ASSERT_TRUE(sim_->setFault(kPasswordPage, "drop"));
    EXPECT_FALSE(post(kPasswordPage, "<p>pw1</p>"));

    ASSERT_TRUE(sim_->clearFaults());
    res = post(kPasswordPage, "<p>pw1</p>");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(Chsim, RepeatedInterchangeIsADuplicateAndTakenOnce)
{
    const char* page = "/QlvHIPAAEng/QlvDocFormSubmit.asp";
    const std::string document = "<DATA><ISA ISA13=\"000000042\"/><CLM CLM01=\"C1\"/></DATA>";
    // The first post is taken, but its reply never arrives.
    ASSERT_TRUE(sim_->setFault(page, "takedrop", 0, 1));
    EXPECT_FALSE(post(page, document, true, "0"));
    auto again = post(page, document, true, "0");
    ASSERT_TRUE(again);
    EXPECT_NE(again->body.find("EC=\"25\""), std::string::npos) << again->body;

    QByteArray held;
    ASSERT_TRUE(sim_->controlPost("documents", "held=1", {}, &held));
    EXPECT_EQ(held, "held 1");
    QByteArray waiting;
    ASSERT_TRUE(sim_->controlPost("messages", {}, {}, &waiting));
    EXPECT_EQ(waiting, "count 2"); // one acknowledgement and one notification
}

TEST_F(Chsim, RequestsAreRecorded)
{
    ASSERT_TRUE(sim_->setFault(kPasswordPage, "drop", 0, 1));
    post(kPasswordPage, "<p>pw1</p>");
    post("/QlvHIPAAEng/NoSuchPage.asp", "x", true, nullptr);

    const QJsonArray requests = sim_->requests();
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject dropped = requests[0].toObject();
    EXPECT_EQ(dropped["path"].toString(), kPasswordPage);
    EXPECT_EQ(dropped["status"].toInt(), 0);
    EXPECT_EQ(dropped["user"].toString(), "DENTAL1");
    EXPECT_EQ(dropped["mode"].toInt(), 1);
    const QJsonObject unknown = requests[1].toObject();
    EXPECT_EQ(unknown["status"].toInt(), 404);
    EXPECT_EQ(unknown["mode"].toInt(), -1);

    ASSERT_TRUE(sim_->reset());
    EXPECT_EQ(sim_->requests().size(), 0);
}

TEST(ChsimStart, BadCommandLinesGiveNoPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString accounts = dir.filePath("accounts.json");
    ASSERT_TRUE(chsimtest::ChsimProcess::writeAccounts(accounts, {{"DENTAL1", "pw1"}}));
    const auto options = [](const QString& accountsFile, const QString& certFile,
                            const QString& keyFile) {
        chsimtest::ChsimOptions o;
        o.accountsFile = accountsFile;
        o.certFile = certFile;
        o.keyFile = keyFile;
        return o;
    };
    struct Case
    {
        const char* name;
        chsimtest::ChsimOptions options;
    } cases[] = {
        {"no accounts file", options(dir.filePath("missing.json"), {}, {})},
        {"certificate without key", options(accounts, dir.filePath("c.pem"), {})},
        {"certificate that cannot be read",
         options(accounts, dir.filePath("c.pem"), dir.filePath("k.pem"))},
    };
    for (const auto& c : cases) {
        chsimtest::ChsimProcess sim(c.options);
        EXPECT_FALSE(sim.isRunning()) << c.name;
        EXPECT_FALSE(sim.error().isEmpty()) << c.name;
    }
}

} // namespace
