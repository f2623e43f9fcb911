#include "sync/MessageListExchange.h"
#include "sync/tests/ReceiveFixture.h"

#include "clearinghouse/CEnvelope.h"
#include "platform/com/MvError.h"

#include <QRegularExpression>

namespace {

// Records the progress points and takes every message.
struct Recorder : msglist::Client
{
    QStringList events;
    QStringList ids;
    QString cancelAt;

    void beforeRequest(bool& cancel) override
    {
        events << "start";
        cancel = cancelAt == "start";
    }
    void afterReply(int listed, bool more, bool& cancel) override
    {
        events << QString("data %1 %2").arg(listed).arg(more ? "more" : "last");
        cancel = cancelAt == "data";
    }
    bool handleMessage(const QString& id, CEnvelope&, QString& fileName) override
    {
        if (failing.contains(id)) {
            events << "fail " + id;
            throw MvError(kObjectErrorBase + 105, "CReceiveFiles", "cannot handle " + id);
        }
        ids << id;
        fileName = "F" + id;
        return true;
    }
    bool setAside(const QString& id, const QString&, const MvError& why) override
    {
        events << "aside " + id + " " + why.description();
        return keepSetAside;
    }
    QStringList failing;
    bool keepSetAside = true;
    void markedDownloaded(bool& cancel) override
    {
        events << "marked";
        (void)cancel;
    }
    void endReceiving() override { events << "end"; }
};

class MessageList : public ReceiveTest
{
protected:
    msglist::Account account() const
    {
        msglist::Account a;
        a.serverName = chsim->serverName();
        a.ssl = false;
        a.userName = kUser;
        a.password = kPassword;
        return a;
    }
    bool run(Recorder& r, int& count, msglist::Policy policy = msglist::Policy::messageReceiving())
    {
        return msglist::run(policy, account(), r, count);
    }
    static int idLists(const QString& body) { return int(body.count("<MsgIDs")); }
};

} // namespace

TEST(MessageListFlag, ValuesInAnyForm)
{
    struct Case
    {
        const char* text;
        bool ok;
        bool more;
    } cases[] = {
        {"True", true, true}, {"false", true, false}, {"FALSE", true, false}, {"1", true, true},
        {"0", true, false},   {"-2", true, true},     {"yes", false, false},  {"", false, false},
    };
    for (const auto& c : cases) {
        bool more = !c.more;
        EXPECT_EQ(msglist::parseMoreFlag(c.text, more), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(more, c.more) << c.text;
        }
    }
}

TEST_F(MessageList, NothingWaitingIsOneExchange)
{
    Recorder r;
    int count = 5;
    EXPECT_TRUE(run(r, count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(r.events, QStringList({"start", "data 0 last", "end"}));
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0], "<RQ><RH UN=\"DENTAL1\" SZ=\"200\" MM=\"True\" CP=\"1\"/><MsgIDs/></RQ>");
}

TEST_F(MessageList, TakenMessagesAreAcknowledgedByTheNextRequest)
{
    queue(ta1("000000001", "000000123"));
    queue(ta1("000000002", "000000124"));
    Recorder r;
    int count = 0;
    EXPECT_TRUE(run(r, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(r.events,
              QStringList({"start", "data 2 last", "marked", "start", "data 0 last", "end"}));
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_TRUE(bodies[1].contains("MM=\"False\"")) << bodies[1].toStdString();
    EXPECT_TRUE(bodies[1].contains("<MsgIDs><Msg ID=\"" + r.ids[0] + "\"/><Msg ID=\"" + r.ids[1] +
                                   "\"/></MsgIDs>"))
        << bodies[1].toStdString();
    EXPECT_EQ(waiting(), 0);
}

TEST_F(MessageList, PagesUntilTheServerHasNoMore)
{
    ASSERT_TRUE(chsim->controlPost("messages", "pageSize=2"));
    for (int i = 1; i <= 5; ++i)
        queue(ta1(QString("00000000%1").arg(i), "000000123"));
    Recorder r;
    int count = 0;
    EXPECT_TRUE(run(r, count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(r.ids.size(), 5);
    EXPECT_EQ(listRequests().size(), 4); // 2 + 2 + 1, then the empty last page
    EXPECT_EQ(waiting(), 0);
}

TEST_F(MessageList, EmptyPageThatSaysMoreResendsTheLastIds)
{
    ASSERT_TRUE(chsim->controlPost("messages", "alwaysMore=1"));
    Recorder r;
    int count = 0;
    auto policy = msglist::Policy::messageReceiving();
    policy.maxExchanges = 3;
    try {
        run(r, count, policy);
        ADD_FAILURE() << "a server that never ends held the run";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kObjectErrorBase + msglist::kErrTooManyExchanges);
    }
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(idLists(bodies[0]), 1);
    EXPECT_EQ(idLists(bodies[1]), 2);
    EXPECT_EQ(idLists(bodies[2]), 3);
}

TEST_F(MessageList, CancelAfterTheReplyLeavesTheMessagesWaiting)
{
    queue(ta1("000000001", "000000123"));
    Recorder r;
    r.cancelAt = "data";
    int count = 0;
    EXPECT_FALSE(run(r, count));
    EXPECT_EQ(count, 1); // counted also when the listener cancels there
    EXPECT_TRUE(r.ids.isEmpty());
    EXPECT_EQ(waiting(), 1);
}

TEST_F(MessageList, FailuresOfTheExchange)
{
    struct Case
    {
        const char* fault;
        int number;
        const char* source;
    } cases[] = {
        {"500", kObjectErrorBase + 101, "CReceiveFiles"},
        {"badbody", kObjectErrorBase + 102, "CFileTransfer.ReceiveFiles"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(chsim->setFault("/qlvhipaaeng/QlvDirList.asp", c.fault, 0, 1));
        Recorder r;
        int count = 0;
        try {
            run(r, count);
            ADD_FAILURE() << c.fault;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), c.number) << c.fault;
            EXPECT_EQ(e.source(), c.source) << c.fault;
        }
    }
}

TEST_F(MessageList, ConnectorAcknowledgesWithFileNamesAndReadsTheErrorCode)
{
    queue(ta1("000000001", "000000123"));
    Recorder r;
    int count = 0;
    EXPECT_TRUE(run(r, count, msglist::Policy::connectorEngine()));
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_TRUE(bodies[0].contains("SZ=\"250\""));
    EXPECT_TRUE(bodies[1].contains("sFileName=\"F" + r.ids[0] + "\"")) << bodies[1].toStdString();
}

TEST_F(MessageList, AMessageThatFailsIsTriedAgainThenSetAside)
{
    queue(ta1("000000001", "000000123"));
    queue(ta1("000000002", "000000123"));
    Recorder probe;
    int count = 0;
    // Message ids are the simulator's; the first one queued fails every time.
    ASSERT_TRUE(run(probe, count));
    ASSERT_EQ(probe.ids.size(), 2);
    const QString bad = QString::number(probe.ids[1].toInt() + 1);

    queue(ta1("000000003", "000000123"));
    queue(ta1("000000004", "000000123"));
    Recorder r;
    r.failing << bad;
    EXPECT_TRUE(run(r, count));
    EXPECT_EQ(r.ids, QStringList({QString::number(bad.toInt() + 1)}));
    EXPECT_EQ(r.events.filter("fail ").size(), 3);
    EXPECT_EQ(r.events.filter("aside ").size(), 1);
    EXPECT_EQ(r.events.last(), "end");
    EXPECT_EQ(waiting(), 0) << "a message set aside is acknowledged";
}

TEST_F(MessageList, AMessageThatCannotBeKeptIsSkippedAndTheRunEnds)
{
    queue(ta1("000000001", "000000123"));
    Recorder probe;
    int count = 0;
    ASSERT_TRUE(run(probe, count));
    const QString bad = QString::number(probe.ids[0].toInt() + 1);
    queue(ta1("000000002", "000000123"));

    Recorder r;
    r.failing << bad;
    r.keepSetAside = false;
    EXPECT_TRUE(run(r, count));
    EXPECT_EQ(r.events.filter("fail ").size(), 3);
    EXPECT_EQ(r.events.filter("aside ").size(), 1);
    EXPECT_EQ(r.events.last(), "end");
    EXPECT_LE(listRequests().size(), 2 + 5) << "no endless round of requests";
    EXPECT_EQ(waiting(), 1) << "left for a later run";
}
