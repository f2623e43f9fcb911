#include "sync/MessageListExchange.h"
#include "sync/tests/ReceiveFixture.h"

#include "clearinghouse/CEnvelope.h"
#include "platform/com/MvError.h"

#include <QRegularExpression>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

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
        if (++handled == cancelAtMessage) {
            events << "cancel " + id;
            return false;
        }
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
    void pendingChanged(const msglist::PendingList& pending) override
    {
        QStringList ids;
        for (const auto& m : pending)
            ids << m.id + (m.fileName.isNull() ? QString() : "=" + m.fileName);
        saved << ids.join(',');
    }
    QStringList failing;
    bool keepSetAside = true;
    int handled = 0;
    int cancelAtMessage = 0; // the n-th message handled cancels (from 1)
    QStringList saved;       // the pending list each time it changed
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
    bool runConnector(Recorder& r, msglist::PendingList& pending)
    {
        int count = 0;
        return msglist::run(msglist::Policy::connectorEngine(), account(), r, count, &pending);
    }
    // Queues n acknowledgements and returns the ids the simulator gives them.
    QStringList queueAcks(int n)
    {
        const int first = nextId();
        QStringList ids;
        for (int i = 0; i < n; ++i) {
            queue(ta1(QString("00000000%1").arg(i + 1), "000000123"));
            ids << QString::number(first + i);
        }
        return ids;
    }
    // The simulator numbers messages for its whole life: probe with one message.
    int nextId()
    {
        queue(ta1("000000009", "000000999"));
        Recorder probe;
        int count = 0;
        EXPECT_TRUE(run(probe, count));
        chsim->reset();
        return probe.ids.value(0).toInt() + 1;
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

TEST_F(MessageList, ConnectorPendingListKeepsFileNamesAndIsSavedAtEveryStep)
{
    ASSERT_TRUE(chsim->controlPost("messages", "pageSize=2"));
    const QStringList ids = queueAcks(3);
    Recorder r;
    msglist::PendingList pending{{"77", "OLD_1.x12"}};
    EXPECT_TRUE(runConnector(r, pending));
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_EQ(r.ids, ids);
    const QString f0 = ids[0] + "=F" + ids[0], f1 = ids[1] + "=F" + ids[1],
                  f2 = ids[2] + "=F" + ids[2];
    EXPECT_EQ(r.saved, QStringList({"", f0, f0 + "," + f1, "", f2, ""}));
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_TRUE(bodies[0].contains("<MsgIDs><Msg ID=\"77\" sFileName=\"OLD_1.x12\"/></MsgIDs>"))
        << bodies[0].toStdString();
    EXPECT_TRUE(bodies[1].contains("<Msg ID=\"" + ids[0] + "\" sFileName=\"F" + ids[0] +
                                   "\"/><Msg ID=\"" + ids[1] + "\""))
        << bodies[1].toStdString();
    EXPECT_TRUE(bodies[2].contains("<Msg ID=\"" + ids[2] + "\" sFileName=\"F" + ids[2] + "\"/>"))
        << bodies[2].toStdString();
    EXPECT_EQ(waiting(), 0);
}

TEST_F(MessageList, ACancelledSaveIsAcknowledgedNowhere)
{
    const QStringList ids = queueAcks(2);
    Recorder r;
    r.cancelAtMessage = 2;
    msglist::PendingList pending;
    EXPECT_FALSE(runConnector(r, pending));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].id, ids[0]);
    EXPECT_EQ(pending[0].fileName, "F" + ids[0]);
    EXPECT_EQ(r.saved.last(), ids[0] + "=F" + ids[0]);
    EXPECT_EQ(listRequests().size(), 1);

    // The next run acknowledges the first at once; the second is listed again.
    Recorder next;
    EXPECT_TRUE(runConnector(next, pending));
    EXPECT_EQ(next.ids, QStringList({ids[1]}));
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_TRUE(bodies[1].contains("<MsgIDs><Msg ID=\"" + ids[0] + "\" sFileName=\"F" + ids[0] +
                                   "\"/></MsgIDs>"))
        << bodies[1].toStdString();
    EXPECT_FALSE(bodies[1].contains("ID=\"" + ids[1] + "\"")) << bodies[1].toStdString();
    EXPECT_EQ(waiting(), 0);
}

TEST_F(MessageList, AcknowledgementsStayPendingUntilAGoodReply)
{
    for (const char* fault : {"500", "badbody", "drop"}) {
        ASSERT_TRUE(chsim->setFault("/qlvhipaaeng/QlvDirList.asp", fault, 0, 1));
        Recorder r;
        msglist::PendingList pending{{"41", "A.x12"}};
        EXPECT_THROW(runConnector(r, pending), MvError) << fault;
        EXPECT_EQ(pending, msglist::PendingList({{"41", "A.x12"}})) << fault;
        EXPECT_TRUE(r.saved.isEmpty()) << fault;
    }
}

TEST_F(MessageList, ConnectorFailsOnAMessageAfterAcknowledgingTheOnesBefore)
{
    const QStringList ids = queueAcks(3);
    Recorder r;
    r.failing << ids[1];
    msglist::PendingList pending;
    EXPECT_THROW(runConnector(r, pending), MvError);
    EXPECT_TRUE(pending.isEmpty());
    const auto bodies = listRequests();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_TRUE(bodies[1].contains("<MsgIDs><Msg ID=\"" + ids[0] + "\" sFileName=\"F" + ids[0] +
                                   "\"/></MsgIDs>"))
        << bodies[1].toStdString();
    EXPECT_EQ(waiting(), 2) << "the failed message and the one after it wait";
}
