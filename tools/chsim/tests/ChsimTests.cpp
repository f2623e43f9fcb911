#include "tools/chsim/ChsimProcess.h"

#include <httplib.h>

#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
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
    // A sketch of a document, not a whole interchange: the guide's rules are not its point.
    ASSERT_TRUE(sim_->controlPost("documents", "checkGuide=0"));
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

TEST_F(Chsim, NotificationsCarryTheValuesOfFileNaming)
{
    const std::string document =
        "<DATA><ISA ISA13=\"000000077\"/><NM1 NM101=\"85\" NM108=\"XX\" NM109=\"1234567893\"/>"
        "<REF REF01=\"EI\" REF02=\"123456789\"/><NM1 NM101=\"PR\" NM103=\"DELTA DENTAL\"/>"
        "<CLM CLM01=\"C1\"/></DATA>";
    ASSERT_TRUE(sim_->controlPost("documents", "checkGuide=0"));
    ASSERT_TRUE(post("/QlvHIPAAEng/QlvDocFormSubmit.asp", document, true, "0"));
    auto list = post("/qlvhipaaeng/QlvDirList.asp", "<RQ><RH SZ=\"10\"/><MsgIDs/></RQ>");
    ASSERT_TRUE(list);
    for (const char* value :
         {"<Value Name=\"OrigCtrlNumber\">000000077</Value>",
          "<Value Name=\"OrigFileName\">837_000000077.xml</Value>",
          "<Value Name=\"ResFilePrefix\">RES</Value>", "<Value Name=\"ResFileSuffix\">NTF</Value>",
          "<Value Name=\"PayerShortName\">DELTA DENTAL</Value>",
          "<Value Name=\"ProviderTaxID\">123456789</Value>",
          "<Value Name=\"ProviderNpi\">1234567893</Value>"})
        EXPECT_NE(list->body.find(value), std::string::npos) << value << "\n" << list->body;
}

TEST_F(Chsim, CatalogChunksAreTakenInBlockOrder)
{
    const char* page = "/qlvhipaaeng/QlvCatalogs.asp";
    auto chunk = [](const char* token, int block, int blocks, const char* rows) {
        return std::string("<Catalog DocID=\"12\" FileName=\"fees.txt\" FileToken=\"") + token +
               "\" Block=\"" + std::to_string(block) + "\" Blocks=\"" + std::to_string(blocks) +
               "\">" + rows + "</Catalog>";
    };
    auto ec = [&](const std::string& body) {
        auto res = post(page, body, true, "0");
        if (!res)
            return std::string("none");
        const auto at = res->body.find("EC=\"");
        return res->body.substr(at + 4, res->body.find('"', at + 4) - at - 4);
    };
    EXPECT_EQ(ec(chunk("T1", 1, 2, "<Row>A</Row><Row>B</Row>")), "0");
    EXPECT_EQ(ec(chunk("T1", 1, 2, "<Row>A</Row>")), "3") << "a block twice";
    EXPECT_EQ(ec(chunk("T2", 2, 2, "<Row>X</Row>")), "3") << "a file that starts late";
    EXPECT_EQ(ec("<Other/>"), "2");
    ASSERT_TRUE(sim_->controlPost("catalogs", "refuse=1"));
    EXPECT_EQ(ec(chunk("T1", 2, 2, "<Row>C</Row>")), "31");
    EXPECT_EQ(ec(chunk("T1", 2, 2, "<Row>C</Row>")), "0");
    QByteArray list;
    ASSERT_TRUE(sim_->controlPost("catalogs", "list=1", {}, &list));
    EXPECT_EQ(list, "DENTAL1\t12\tfees.txt\t2\t3\n");
}

TEST_F(Chsim, FileReportCountsTheInterchangesClaimsAndAmounts)
{
    const std::string document =
        "<DATA><ISA ISA05=\"ZZ\" ISA06=\"DEMO0001       \" ISA07=\"ZZ\" "
        "ISA08=\"611231789      \" ISA13=\"000000043\"/>"
        "<CLM CLM01=\"C1\" CLM02=\"120.00\"/><CLM CLM01=\"C2\" CLM02=\"80.5\"/>"
        "<CLM CLM01=\"C3\" CLM02=\"19.5\"/></DATA>";
    ASSERT_TRUE(sim_->controlPost("documents", "checkGuide=0&rejected=C2"));
    ASSERT_TRUE(post("/QlvHIPAAEng/QlvDocFormSubmit.asp", document, true, "0"));

    auto list = post("/qlvhipaaeng/QlvDirList.asp",
                     "<RQ><RH UN=\"DENTAL1\" SZ=\"10\" MM=\"\" CP=\"\"/></RQ>");
    ASSERT_TRUE(list);
    const QString body = QString::fromLatin1(list->body.c_str());
    const auto attribute = [&](const char* element, const char* name) {
        const QRegularExpression re(QStringLiteral("<%1 [^>]*\\b%2=\"([^\"]*)\"")
                                        .arg(QLatin1String(element), QLatin1String(name)));
        return re.match(body).captured(1);
    };
    EXPECT_EQ(attribute("FileSummaryInfo", "Claims"), "3") << body.toStdString();
    EXPECT_EQ(attribute("FileSummaryInfo", "TotalClaims"), "220.00");
    EXPECT_EQ(attribute("FileSummaryInfo", "Rejected"), "1");
    EXPECT_EQ(attribute("FileSummaryInfo", "TotalRejected"), "80.50");
    EXPECT_EQ(attribute("FileSummaryInfo", "Accepted"), "2");
    EXPECT_EQ(attribute("FileSummaryInfo", "TotalAccepted"), "139.50");
    EXPECT_EQ(attribute("Interchange", "SenderIDQualifier"), "ZZ");
    EXPECT_EQ(attribute("Interchange", "SenderID"), "DEMO0001");
    EXPECT_EQ(attribute("Interchange", "ReceiverID"), "611231789");
    // The interchange as X12 text: ISA's 13 elements (60 characters with the separators and
    // the terminator) and the three CLM segments.
    EXPECT_EQ(attribute("FileInfo", "FileSize"), "98");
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

TEST_F(Chsim, AskedPortIsTakenWhenFreeAndAnotherOtherwise)
{
    // The running simulator holds its port: a second one asking for it gets another.
    chsimtest::ChsimOptions same = options_;
    same.port = sim_->port();
    auto second = std::make_unique<chsimtest::ChsimProcess>(same);
    ASSERT_TRUE(second->isRunning()) << second->error().toStdString();
    EXPECT_NE(second->port(), sim_->port());

    // Once that one stops, its port is free and the next one asking for it gets it.
    chsimtest::ChsimOptions freed = options_;
    freed.port = second->port();
    second.reset();
    chsimtest::ChsimProcess third(freed);
    ASSERT_TRUE(third.isRunning()) << third.error().toStdString();
    EXPECT_EQ(third.port(), freed.port);
}

} // namespace

TEST_F(Chsim, EligibilityAnswersAre271Interchanges)
{
    struct Case
    {
        const char* member;
        const char* group;
        const char* status;
        const char* firstEb; // the first EB segment, "" for none
    } cases[] = {
        {"ACTIVE1001", "GRP500", "1", "EB*1*FAM*35*C1*PPO GOLD DENTAL"},
        {"inactive2002", "", "6", "EB*6**30"},
        {"DEPEND3003", "GRP500", "1", "EB*1*FAM*35*C1*PPO GOLD DENTAL"},
        {"NOBODY", "", "75", ""},
    };
    for (const Case& c : cases) {
        const std::string path =
            std::string("/QlvHIPAAEng/QlvEligibilityChkWS.asp?txtUsername=DENTAL1&txtPassword=pw1"
                        "&txtPayerID=60054&txtProviderID=741852963&txtSubscriberID=") +
            c.member + c.group + "&GroupNumber=" + c.group;
        auto reply = post(path.c_str(), "");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        const QString body = QString::fromLatin1(reply->body.c_str());
        EXPECT_TRUE(body.contains("<Response Code=\"0\">")) << c.member;
        EXPECT_TRUE(body.contains(QString("<Code>%1</Code>").arg(c.status))) << c.member;
        const auto open = body.indexOf("<X12Response>"), close = body.indexOf("</X12Response>");
        ASSERT_GT(open, 0);
        QStringList segments = body.mid(open + 13, close - open - 13).split('~');
        for (QString& s : segments)
            s = s.trimmed();
        segments.removeAll(QString());
        // The fixed-width ISA, the 271 header and a trailer whose counts add up.
        ASSERT_GE(segments.size(), 8) << c.member;
        EXPECT_EQ(segments[0].size(), 105) << segments[0].toStdString();
        EXPECT_TRUE(segments[1].endsWith("*X*004010X092A1")) << segments[1].toStdString();
        EXPECT_EQ(segments[2], "ST*271*0001");
        const auto se = segments.indexOf(QRegularExpression("^SE\\*.*"));
        ASSERT_GT(se, 2);
        EXPECT_EQ(segments[se], QString("SE*%1*0001").arg(se - 1)) << c.member;
        EXPECT_EQ(segments[se + 1], "GE*1*" + segments[1].section('*', 6, 6));
        EXPECT_EQ(segments[se + 2], "IEA*1*" + segments[0].section('*', 13, 13));
        // One subscriber, named by the member number asked for.
        const QString subscriber = "^NM1\\*IL\\*1\\*.*\\*MI\\*" + QString(c.member).toUpper() + "$";
        EXPECT_EQ(segments.filter(QRegularExpression(subscriber)).size(), 1) << c.member;
        if (c.firstEb[0])
            EXPECT_EQ(segments.filter(QRegularExpression("^EB\\*")).value(0), c.firstEb)
                << c.member;
        else
            EXPECT_TRUE(segments.contains("AAA*N**75*C"));
    }

    // The query's account must be the authenticated one.
    auto wrong = post("/QlvHIPAAEng/QlvEligibilityChkWS.asp?txtUsername=DENTAL1&txtPassword=x"
                      "&txtPayerID=60054&txtSubscriberID=ACTIVE1001",
                      "");
    ASSERT_TRUE(wrong);
    EXPECT_NE(wrong->body.find("Code=\"-1\""), std::string::npos) << wrong->body;
}
