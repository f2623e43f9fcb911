#include "sync/CSyncData.h"
#include "sync/tests/SyncFixture.h"

#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/testsupport/FileSystem.h"
#include "platform/text/TimeStamp.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <functional>

namespace {

struct Event
{
    QString kind; // task, overall, error
    int type;
    int task;
    double percent;
    QString message;
};

// Records every event; `onTask` may answer Cancel or change the simulator.
struct Recorder : CSyncDataEvents
{
    std::vector<Event> events;
    std::function<bool(TASK_TYPE, SYNC_TASKS, double)> onTask;
    std::function<bool(TASK_TYPE, double)> onOverall;

    void OnTaskProgress(TASK_TYPE t, SYNC_TASKS task, double p, bool& cancel) override
    {
        events.push_back({"task", t, task, p, {}});
        if (onTask)
            cancel = onTask(t, task, p);
    }
    void OnOverAllProgress(TASK_TYPE t, double p, bool& cancel) override
    {
        events.push_back({"overall", t, -1, p, {}});
        if (onOverall)
            cancel = onOverall(t, p);
    }
    void OnError(TASK_TYPE t, SYNC_TASKS task, const QString& message) override
    {
        events.push_back({"error", t, task, 0, message});
    }
    std::vector<double> percents(const QString& kind, int type, int task = -1) const
    {
        std::vector<double> out;
        for (const auto& e : events)
            if (e.kind == kind && e.type == type && e.task == task)
                out.push_back(e.percent);
        return out;
    }
    const Event* firstError() const
    {
        for (const auto& e : events)
            if (e.kind == "error")
                return &e;
        return nullptr;
    }
};

QString rows(const QStringList& items)
{
    return "<Rows>" + items.join("") + "</Rows>";
}

QString codeRows(int n, const QString& prefix = "C")
{
    QStringList items;
    for (int i = 1; i <= n; ++i)
        items << QString("<R ID=\"%1%2\" Ds=\"Code %2\"/>").arg(prefix).arg(i);
    return rows(items);
}

// An entity row with every attribute; `extra` replaces or adds attributes.
QString entityRow(int id, const QString& code, const QString& name,
                  const QMap<QString, QString>& extra = {})
{
    QMap<QString, QString> a = {
        {"EntityID", QString::number(id)},
        {"EntityTypeID", "2"},
        {"IdentifierCode", code},
        {"Identifier", "ID" + QString::number(id)},
        {"IdentifierType", "PI"},
        {"ApplicationID", "APP"},
        {"SSN", ""},
        {"ETIN", "E" + QString::number(id)},
        {"StrName", ""},
        {"LastName", name},
        {"FirstName", ""},
        {"MiddleName", ""},
        {"NamePrefix", ""},
        {"NameSuffix", ""},
        {"AccountName", name},
        {"ProviderTypeID", ""},
        {"TaxonomyCode", ""},
        {"AddressLine1", ""},
        {"AddressLine2", ""},
        {"City", ""},
        {"State", ""},
        {"Zip", ""},
        {"Country", ""},
        {"PlanID", ""},
        {"SwitchID", ""},
        {"BillingProviderID", ""},
        {"EActive", "1"},
        {"PayToProviderID", ""},
        {"ProvidesEligibility", "0"},
    };
    if (code == "P") {
        a.insert({{"UserID", "77"},
                  {"UName", "OFFICE"},
                  {"UPhone", "1"},
                  {"UEmail", "a@b.invalid"},
                  {"UserTypeID", "1"},
                  {"URestrictionsList", ""},
                  {"UBlocked", "0"},
                  {"UActive", "1"},
                  {"UserExpirationDate", ""},
                  {"UInactivityDaysCount", "0"},
                  {"UIsWebUser", "0"},
                  {"UMustChangePwd", "0"}});
    }
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.value() == "<absent>")
            a.remove(it.key());
        else
            a[it.key()] = it.value();
    }
    QString out = "<R";
    for (auto it = a.begin(); it != a.end(); ++it)
        out += QString(" %1=\"%2\"").arg(it.key(), it.value().toHtmlEscaped());
    return out + "/>";
}

QString providerRow(int id, const QString& entityType, const QMap<QString, QString>& extra = {})
{
    QMap<QString, QString> a = {
        {"EntityID", QString::number(id)},
        {"Identifier", ""},
        {"IdentifierType", ""},
        {"ETIN", "123"},
        {"TaxonomyCode", "T"},
        {"EntityTypeID", entityType},
        {"AccountName", "ACME"},
        {"LastName", "SMITH"},
        {"FirstName", "ANN"},
        {"MiddleName", ""},
        {"NamePrefix", ""},
        {"NameSuffix", ""},
        {"AddressLine1", ""},
        {"AddressLine2", ""},
        {"City", ""},
        {"State", ""},
        {"Zip", "62701"},
        {"Country", "US"},
        {"MedicareAssignment", "A"},
        {"IsBilling", "1"},
        {"IsRendering", "0"},
        {"IsReferring", "-1"},
        {"Active", "1"},
        {"NPI", "1234567893"},
    };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        a[it.key()] = it.value();
    QString out = "<R";
    for (auto it = a.begin(); it != a.end(); ++it)
        out += QString(" %1=\"%2\"").arg(it.key(), it.value().toHtmlEscaped());
    return out + "/>";
}

QString attrOf(const QJsonValue& request, const QString& name)
{
    const QString body = request.toObject().value("body").toString();
    const QString key = name + "=\"";
    const int at = body.indexOf(key);
    if (at < 0)
        return "<none>";
    const int start = at + key.size();
    return body.mid(start, body.indexOf('"', start) - start);
}

class CSyncDataTest : public SyncTest
{
protected:
    // A full synchronisation of the data set, so later runs have data to keep.
    void fullSync()
    {
        CSyncData s;
        ASSERT_TRUE(s.SyncAllData(true));
        ASSERT_TRUE(chsim->reset());
    }
    QString replyFile(int n) { return CSyncData::replyFilePath(n); }
    void writeReply(int n, const QString& xml)
    {
        QFile f(replyFile(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toLatin1());
    }
};

} // namespace

TEST_F(CSyncDataTest, FirstRunFillsEveryTableTheSettingsAndTheLogin)
{
    set("CHIdentifierQual", "ZZ");
    ASSERT_FALSE(has("sLastSyncDate"));
    auto s = CreateObject<CSyncData>("Nuvrel.CSyncData");
    EXPECT_EQ(s->LastSyncDate(), "2001-01-01 00:00:00");
    ASSERT_TRUE(s->SyncAllData(true));

    EXPECT_EQ(count("Codes_ICD9"), 12);
    EXPECT_EQ(count("Codes_ProcedureCodesCDT"), 12);
    EXPECT_EQ(count("Codes_ProcedureCodes"), 2);
    EXPECT_EQ(count("Entities"), 7);
    EXPECT_EQ(count("MasterProviders"), 5);
    EXPECT_EQ(get("CHIdentifier"), "611231789");
    EXPECT_FALSE(has("CHIdentifierQual"));
    EXPECT_EQ(get("DefaultETIN"), "DEMO0001");
    EXPECT_EQ(get("DefaultIdentifier"), "DEMO0001");
    EXPECT_EQ(get("WebsiteName"), "Marvoss EDI (local simulator)");
    EXPECT_TRUE(has("ErrContactMsg"));
    EXPECT_TRUE(text::parseTimeStamp(get("sLastSyncDate")).isValid());

    // The account's user name and password sign in.
    const auto users = connection().query("SELECT UserName, Password, UserID, EntityID FROM Users");
    ASSERT_EQ(users.recordCount(), 1);
    EXPECT_EQ(users.textAt(0, "UserName"), kUser);
    EXPECT_TRUE(users.textAt(0, "Password").startsWith("$argon2id$"));
    EXPECT_TRUE(services::VerifyPassword(kPassword, users.textAt(0, "Password")));
    EXPECT_FALSE(services::VerifyPassword("wrong", users.textAt(0, "Password")));
    EXPECT_EQ(users.at(0, "UserID").toInt(), 5001);
    EXPECT_EQ(users.at(0, "EntityID").toInt(), 100);

    // Requests 5, 3, 4, 1, 2, each with the same LastUpdate and the account.
    const auto requests = syncRequests();
    ASSERT_EQ(requests.size(), 5);
    const QStringList order = {"5", "3", "4", "1", "2"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(attrOf(requests[i], "RequestID"), order[i]);
        EXPECT_EQ(attrOf(requests[i], "LastUpdate"), "2001-01-01 00:00:00");
        EXPECT_EQ(attrOf(requests[i], "UN"), kUser);
        EXPECT_EQ(attrOf(requests[i], "PB"), "1");
        EXPECT_FALSE(requests[i].toObject().value("body").toString().contains(kPassword));
        EXPECT_EQ(requests[i].toObject().value("mode").toInt(), 0);
    }
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(QFile::exists(replyFile(n))) << n;
}

TEST_F(CSyncDataTest, LastSyncDateIsTheTimeTheRunStarted)
{
    const QDateTime before = text::parseTimeStamp(CSyncData::NowText());
    // The run takes at least two seconds.
    ASSERT_TRUE(chsim->setFault(pagePath(), "delay", 2100, 1));
    CSyncData s;
    ASSERT_TRUE(s.SyncAllData(false));
    const QDateTime stored = text::parseTimeStamp(get("sLastSyncDate"));
    ASSERT_TRUE(stored.isValid());
    EXPECT_LE(before.secsTo(stored), 1);
    EXPECT_GE(before.secsTo(stored), 0);
}

TEST_F(CSyncDataTest, IncrementalRunSendsTheLastTimeAndAppliesOnlyTheChanges)
{
    fullSync();
    set("sLastSyncDate", "2026-06-01 00:00:00");
    serve(3, rows({entityRow(201, "I", "OLD CHANGE", {{"_changed", "2026-01-01 00:00:00"}}),
                   entityRow(202, "I", "NEW NAME", {{"_changed", "2026-07-01 10:00:00"}}),
                   entityRow(300, "I", "NEW PAYER", {{"_changed", "2026-07-02 10:00:00"}})}));
    CSyncData s;
    ASSERT_TRUE(s.SyncAllData(false));

    const auto requests = syncRequests();
    ASSERT_EQ(requests.size(), 3);
    for (const auto& r : requests)
        EXPECT_EQ(attrOf(r, "LastUpdate"), "2026-06-01 00:00:00");
    auto& c = connection();
    EXPECT_EQ(c.scalar("SELECT AccountName FROM Entities WHERE EntityID = 201").toString(),
              "Northwind Dental Plan");
    EXPECT_EQ(c.scalar("SELECT AccountName FROM Entities WHERE EntityID = 202").toString(),
              "NEW NAME");
    EXPECT_EQ(count("Entities"), 8);
    // Nothing changed in the code tables since then: the tables stay.
    EXPECT_EQ(count("Codes_ICD9"), 12);
    EXPECT_EQ(count("Codes_ProcedureCodesCDT"), 12);
}

TEST_F(CSyncDataTest, AFailingRequestReportsItsStepAndKeepsThePreviousData)
{
    fullSync();
    set("sLastSyncDate", "2001-01-01 00:00:00"); // the changes below count as new
    const QString previous = get("sLastSyncDate");
    struct Case
    {
        SYNC_TASKS task;
        const char* kind;
    } cases[] = {
        {ST_CH_SETTINGS, "500"}, {ST_ENTITIES, "drop"},  {ST_MASTER_PROV, "badbody"},
        {ST_ICD9, "drop"},       {ST_PROC_CODES, "500"}, {ST_MASTER_PROV, "401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " on task " + std::to_string(c.task));
        ASSERT_TRUE(chsim->reset());
        const QString provider =
            connection()
                .scalar("SELECT Name FROM MasterProviders WHERE ProviderID = 1002")
                .toString();
        // The clearinghouse changed everything meanwhile; none of it may land half-way.
        serve(4, rows({providerRow(1002, "1", {{"AccountName", "CHANGED"}})}));
        serve(1, codeRows(3));
        Recorder events;
        events.onTask = [&](TASK_TYPE t, SYNC_TASKS task, double p) {
            if (t == TT_DOWNLOAD && task == c.task && p == 0) {
                EXPECT_TRUE(chsim->setFault(pagePath(), c.kind, 0, 2)); // both tries fail
            }
            return false;
        };
        CSyncData s;
        s.setListener(&events);
        s.setEnableEvents(true);
        EXPECT_FALSE(s.SyncAllData(true));

        const Event* e = events.firstError();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, TT_DOWNLOAD);
        EXPECT_EQ(e->task, c.task);
        EXPECT_FALSE(e->message.isEmpty());
        EXPECT_EQ(events.events.back().kind, "error");
        EXPECT_EQ(events.events.back().type, TT_UPDATE);
        EXPECT_EQ(events.events.back().task, c.task);
        EXPECT_EQ(get("sLastSyncDate"), previous);
        EXPECT_FALSE(events.events.back().message.contains(kPassword));
        if (c.task == ST_MASTER_PROV) {
            EXPECT_EQ(connection()
                          .scalar("SELECT Name FROM MasterProviders WHERE ProviderID = 1002")
                          .toString(),
                      provider);
        }
        if (c.task == ST_ICD9 || c.task == ST_PROC_CODES) {
            EXPECT_EQ(count("Codes_ProcedureCodesCDT"), 12);
        }
        for (int n = 1; n <= 5; ++n) {
            serve(n, QString());
            QFile::remove(replyFile(n));
        }
    }
}

TEST_F(CSyncDataTest, RequestErrorsWithEventsOff)
{
    struct Case
    {
        const char* kind;
        int number;
        const char* text;
    } cases[] = {
        {"500", kObjectErrorBase + 100, "Error Sending Syncrhonization Request\r\nErrNo: 500"},
        {"badbody", kObjectErrorBase + 101, "Invalid Server Response\r\n<<garbled reply"},
        {"401", kObjectErrorBase + 100, "Error Sending Syncrhonization Request\r\nErrNo: 401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(chsim->setFault(pagePath(), c.kind, 0, 1));
        CSyncData s;
        try {
            s.SyncEntities();
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.source(), "SendRequest");
            EXPECT_TRUE(e.description().startsWith(c.text)) << e.description().toStdString();
        }
        EXPECT_FALSE(QFile::exists(replyFile(3)));
    }
}

TEST_F(CSyncDataTest, AMissingPrivateBrandSendsNothing)
{
    CArdlow().DelMvSetting("PrivateBrand");
    Recorder events;
    CSyncData s;
    s.setListener(&events);
    s.setEnableEvents(true);
    EXPECT_EQ(s.SyncCHSettings(), "False");
    ASSERT_NE(events.firstError(), nullptr);
    EXPECT_TRUE(events.firstError()->message.contains("PrivateBrand"));
    EXPECT_EQ(syncRequests().size(), 0);
}

TEST_F(CSyncDataTest, AReplyLeftByAnEarlierRunIsNeverApplied)
{
    writeReply(3, rows({entityRow(999, "I", "STALE")}));
    ASSERT_TRUE(chsim->setFault(pagePath(), "500", 0, -1));
    CSyncData s;
    EXPECT_THROW(s.ApplySyncEntities(replyFile(3) + ".missing"), MvError);
    EXPECT_EQ(count("Entities"), 0);
    ASSERT_TRUE(chsim->clearFaults());

    // A download removes the old reply before it asks.
    writeReply(3, rows({entityRow(999, "I", "STALE")}));
    ASSERT_TRUE(chsim->setFault(pagePath(), "drop", 0, 1));
    EXPECT_THROW(s.SyncEntities(), MvError);
    EXPECT_FALSE(QFile::exists(replyFile(3)));
}

TEST_F(CSyncDataTest, ProgressEventsAndPercents)
{
    struct Case
    {
        bool all;
        std::vector<double> overall;
    } cases[] = {
        {true, {0, 5, 15, 30, 65, 100}},
        {false, {0, 25, 50, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.all);
        Recorder events;
        CSyncData s;
        s.setListener(&events);
        s.setEnableEvents(true);
        ASSERT_TRUE(s.SyncAllData(c.all));
        EXPECT_EQ(events.percents("overall", TT_DOWNLOAD), c.overall);
        EXPECT_EQ(events.percents("overall", TT_UPDATE), c.overall);
        EXPECT_EQ(events.percents("task", TT_DOWNLOAD, ST_CH_SETTINGS),
                  std::vector<double>({0, 100}));
        ASSERT_GE(events.events.size(), 3u);
        EXPECT_EQ(events.events[0].kind, "overall");
        EXPECT_EQ(events.events[1].kind, "task");
        EXPECT_EQ(events.events[2].kind, "task");
        EXPECT_EQ(events.events[3].kind, "overall");
        EXPECT_EQ(events.events[3].percent, c.all ? 5 : 25);
        EXPECT_EQ(events.percents("task", TT_UPDATE, ST_ICD9).size(), c.all ? 12u : 0u);
    }
    CArdlow().DelMvSetting("sLastSyncDate"); // what is served below counts as old

    // Codes and settings by whole percent changes, entities after every row.
    serve(1, codeRows(3));
    serve(3, rows({entityRow(1, "I", "A"), entityRow(2, "I", "B"), entityRow(3, "I", "C")}));
    serve(5, "<Rows><R A=\"1\" B=\"2\" C=\"3\" D=\"4\"/><R E=\"5\"/></Rows>");
    Recorder events;
    CSyncData s;
    s.setListener(&events);
    s.setEnableEvents(true);
    ASSERT_TRUE(s.ApplySyncICD9Codes());
    ASSERT_TRUE(s.ApplySyncEntities());
    ASSERT_TRUE(s.ApplySyncCHSettings());
    EXPECT_EQ(events.percents("task", TT_UPDATE, ST_ICD9), std::vector<double>({33, 67, 100}));
    const auto entities = events.percents("task", TT_UPDATE, ST_ENTITIES);
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_DOUBLE_EQ(entities[0], 100.0 / 3);
    EXPECT_DOUBLE_EQ(entities[1], 200.0 / 3);
    EXPECT_DOUBLE_EQ(entities[2], 100);
    EXPECT_EQ(events.percents("task", TT_UPDATE, ST_CH_SETTINGS),
              std::vector<double>({25, 50, 75, 100}));
    EXPECT_FALSE(has("E")); // a second row is not read

    serve(1, codeRows(200));
    Recorder many;
    CSyncData t;
    t.setListener(&many);
    t.setEnableEvents(true);
    ASSERT_TRUE(t.ApplySyncICD9Codes());
    std::vector<double> expected;
    for (int p = 1; p <= 100; ++p)
        expected.push_back(p);
    EXPECT_EQ(many.percents("task", TT_UPDATE, ST_ICD9), expected);
}

TEST_F(CSyncDataTest, WholePercentRoundsHalvesToEven)
{
    EXPECT_EQ(CSyncData::wholePercent(1, 8), 12);  // 12.5
    EXPECT_EQ(CSyncData::wholePercent(3, 8), 38);  // 37.5
    EXPECT_EQ(CSyncData::wholePercent(1, 200), 0); // 0.5
    EXPECT_EQ(CSyncData::wholePercent(3, 200), 2); // 1.5
    EXPECT_EQ(CSyncData::wholePercent(2, 3), 67);
}

TEST_F(CSyncDataTest, CancelStopsAndKeepsTheTablesWhole)
{
    fullSync();
    set("sLastSyncDate", "2001-01-01 00:00:00");
    const QString previous = get("sLastSyncDate");
    {
        Recorder events;
        events.onOverall = [](TASK_TYPE, double) { return true; };
        CSyncData s;
        s.setListener(&events);
        s.setEnableEvents(true);
        EXPECT_FALSE(s.SyncAllData(true));
        EXPECT_EQ(syncRequests().size(), 0);
        EXPECT_EQ(get("sLastSyncDate"), previous);
    }
    serve(1, codeRows(100, "N"));
    Recorder events;
    events.onTask = [](TASK_TYPE t, SYNC_TASKS, double p) { return t == TT_UPDATE && p >= 40; };
    CSyncData s;
    s.setListener(&events);
    s.setEnableEvents(true);
    const QString file = s.SyncICD9Codes();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(s.ApplySyncICD9Codes(file));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(count("Codes_ICD9"), 12);
    EXPECT_EQ(connection().scalar("SELECT COUNT(*) FROM Codes_ICD9 WHERE Code LIKE 'N%'").toInt(),
              0);
}

TEST_F(CSyncDataTest, ABadRowLeavesTheCodeTableAsItWas)
{
    fullSync();
    CArdlow().DelMvSetting("sLastSyncDate");
    serve(2,
          rows({"<R ID=\"X1\" Ds=\"ok\" Lv=\"1\" Ty=\"P\"/>", "<R ID=\"X2\" Lv=\"1\" Ty=\"P\"/>"}));
    Recorder events;
    CSyncData s;
    s.setListener(&events);
    s.setEnableEvents(true);
    EXPECT_FALSE(s.ApplySyncProcedureCodes());
    ASSERT_NE(events.firstError(), nullptr);
    EXPECT_EQ(events.firstError()->task, ST_PROC_CODES);
    EXPECT_TRUE(events.firstError()->message.contains("Ds"));
    EXPECT_EQ(count("Codes_ProcedureCodesCDT"), 12);
    EXPECT_EQ(count("Codes_ProcedureCodes"), 2);
    EXPECT_FALSE(QFile::exists(replyFile(2))) << "a reply that failed is removed too";
}

TEST_F(CSyncDataTest, ProcedureCodesByType)
{
    serve(2, rows({"<R ID=\"D1\" Ds=\"it's &quot;quoted&quot;\" Lv=\"1\" Ty=\"P\"/>",
                   "<R ID=\"M1\" Ds=\"m\" Lv=\"2\" Ty=\"M\"/>",
                   "<R ID=\"X1\" Ds=\"x\" Lv=\"3\" Ty=\"X\"/>",
                   "<R ID=\"L1\" Ds=\"l\" Lv=\"1\" Ty=\"p\"/>"}));
    CSyncData s;
    ASSERT_TRUE(s.ApplySyncProcedureCodes());
    auto& c = connection();
    EXPECT_EQ(
        c.scalar("SELECT Description FROM Codes_ProcedureCodesCDT WHERE Code = 'D1'").toString(),
        "it's \"quoted\"");
    EXPECT_EQ(count("Codes_ProcedureCodesCDT"), 1);
    EXPECT_EQ(c.scalar("SELECT group_concat(Code || Type, ',') FROM (SELECT * FROM "
                       "Codes_ProcedureCodes ORDER BY Code)")
                  .toString(),
              "L1p,M1M,X1X");
    EXPECT_EQ(c.scalar("SELECT Priority FROM Codes_ProcedureCodes WHERE Code = 'M1'").toInt(), 0);
}

TEST_F(CSyncDataTest, EntitiesInsertUpdateAndConversions)
{
    connection().execute("INSERT INTO Entities (EntityID, AccountName, CreationDate) VALUES "
                         "(5, 'OLD', '2020-01-01 00:00:00'), (-3, 'PAPER PAYER', NULL)");
    serve(3, rows({entityRow(5, "I", "O'BRIEN DENTAL"), entityRow(6, "c", "LOWER C"),
                   entityRow(7, "I", "Z", {{"SwitchID", ""}, {"PayToProviderID", "12"}})}));
    CSyncData s;
    ASSERT_TRUE(s.ApplySyncEntities());
    auto& c = connection();
    EXPECT_EQ(c.scalar("SELECT AccountName FROM Entities WHERE EntityID = 5").toString(),
              "O'BRIEN DENTAL");
    EXPECT_EQ(c.scalar("SELECT CreationDate FROM Entities WHERE EntityID = 5").toString(),
              "2020-01-01 00:00:00");
    EXPECT_EQ(c.scalar("SELECT CreationDate = LastUpdate FROM Entities WHERE EntityID = 7").toInt(),
              1);
    EXPECT_EQ(c.scalar("SELECT SwitchID FROM Entities WHERE EntityID = 7").toInt(), 0);
    EXPECT_EQ(c.scalar("SELECT PayToProviderID FROM Entities WHERE EntityID = 7").toInt(), 12);
    EXPECT_EQ(c.scalar("SELECT AccountName FROM Entities WHERE EntityID = -3").toString(),
              "PAPER PAYER");
    EXPECT_FALSE(has("CHIdentifier")); // "c" is not the clearinghouse

    // A row that does not convert fails the update; the reply's earlier rows go too.
    serve(3, rows({entityRow(8, "I", "FIRST"), entityRow(9, "I", "BAD", {{"EntityTypeID", ""}})}));
    EXPECT_THROW(s.ApplySyncEntities(), MvError);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Entities WHERE EntityID IN (8, 9)").toInt(), 0);
    serve(3, rows({entityRow(8, "I", "FIRST"), entityRow(8, "I", "AGAIN")}));
    EXPECT_THROW(s.ApplySyncEntities(), MvError);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Entities WHERE EntityID = 8").toInt(), 0);
}

TEST_F(CSyncDataTest, TheLoginRowNeedsAUserNameAndAPassword)
{
    // An object that sent no request knows no account: the entities go in, no login row.
    writeReply(3, rows({entityRow(100, "P", "PRACTICE")}));
    CSyncData s;
    ASSERT_TRUE(s.ApplySyncEntities(replyFile(3)));
    EXPECT_EQ(count("Entities"), 1);
    EXPECT_EQ(count("Users"), 0);
    EXPECT_EQ(get("DefaultIdentifier"), "ID100");

    // With the account: inserted once, then refreshed, keeping its id and creation time.
    serve(3, rows({entityRow(100, "P", "PRACTICE")}));
    CSyncData t;
    ASSERT_TRUE(t.ApplySyncEntities());
    auto& c = connection();
    c.execute("UPDATE Users SET UserCreationDate = '2020-02-02 00:00:00', Password = 'x'");
    serve(3, rows({entityRow(100, "P", "PRACTICE", {{"UserID", "78"}, {"UName", "NEW NAME"}})}));
    CSyncData u;
    ASSERT_TRUE(u.ApplySyncEntities());
    const auto users = connection().query("SELECT * FROM Users");
    ASSERT_EQ(users.recordCount(), 1);
    EXPECT_EQ(users.at(0, "UserID").toInt(), 77);
    EXPECT_EQ(users.textAt(0, "Name"), "NEW NAME");
    EXPECT_EQ(users.textAt(0, "UserCreationDate"), "2020-02-02 00:00:00");
    EXPECT_TRUE(services::VerifyPassword(kPassword, users.textAt(0, "Password")));
}

TEST_F(CSyncDataTest, MasterProviders)
{
    connection().execute("INSERT INTO MasterProviders (ProviderID, Name, EtinType) VALUES "
                         "(10, 'LOCAL', '24')");
    serve(4, rows({providerRow(10, "1", {{"AccountName", "SERVER'S"}}), providerRow(11, "1"),
                   providerRow(12, "2", {{"NPI", ""}, {"IsBilling", "0"}})}));
    CSyncData s;
    ASSERT_TRUE(s.ApplySyncMasterProviders());
    const auto p = connection().query("SELECT * FROM MasterProviders ORDER BY ProviderID");
    ASSERT_EQ(p.recordCount(), 3);
    EXPECT_EQ(p.textAt(0, "Name"), "SERVER'S");
    EXPECT_EQ(p.textAt(0, "EtinType"), "24"); // kept on update
    EXPECT_EQ(p.textAt(1, "EtinType"), "34");
    EXPECT_EQ(p.textAt(2, "EtinType"), "24");
    EXPECT_EQ(p.textAt(1, "ZipCode"), "62701");
    EXPECT_EQ(p.at(1, "IsBilling").toInt(), 1);
    EXPECT_EQ(p.at(1, "IsRendering").toInt(), 0);
    EXPECT_EQ(p.at(1, "IsReferring").toInt(), 1);
    EXPECT_EQ(p.at(1, "UseNPI").toInt(), 1);
    EXPECT_EQ(p.at(2, "UseNPI").toInt(), 0);
    EXPECT_EQ(p.at(2, "IsBilling").toInt(), 0);
}

TEST_F(CSyncDataTest, ClearinghouseSettingsNeverTouchLocalOnes)
{
    set("sServer", chsim->serverName());
    set("ReportFolder", "/home/office/reports");
    serve(5, "<Rows><R WebsiteName=\"Site\" ErrContactMsg=\"\" sServer=\"evil.example\" "
             "bSSL=\"False\" sUserName=\"x\" sPassword=\"y\" ConnectionString=\"Data "
             "Source=/tmp/x.mdb\" ReportFolder=\"/tmp\" InfoBarAddress=\"../../etc/passwd\" "
             "HIPAAAddress=\"https://hipaa.example/\"/></Rows>");
    CSyncData s;
    ASSERT_TRUE(s.ApplySyncCHSettings());
    EXPECT_EQ(get("WebsiteName"), "Site");
    EXPECT_EQ(get("ErrContactMsg"), "");
    EXPECT_EQ(get("HIPAAAddress"), "https://hipaa.example/");
    EXPECT_EQ(get("sServer"), chsim->serverName());
    EXPECT_EQ(get("ConnectionString"), db->connectionString());
    EXPECT_EQ(get("ReportFolder"), "/home/office/reports");
    EXPECT_FALSE(has("InfoBarAddress"));
    auto settings = CreateObject<CSettings>("Trelkon.CSettings");
    EXPECT_FALSE(settings->SSL());
    EXPECT_EQ(settings->UserName(), kUser);
    EXPECT_EQ(services::GetAccountPassword(), kPassword);

    // No rows: nothing written; a first row without attributes: nothing either.
    for (const char* reply : {"<Rows/>", "<Rows><R/></Rows>"}) {
        serve(5, reply);
        Recorder events;
        CSyncData t;
        t.setListener(&events);
        t.setEnableEvents(true);
        ASSERT_TRUE(t.ApplySyncCHSettings());
        EXPECT_EQ(events.percents("task", TT_UPDATE, ST_CH_SETTINGS).size(),
                  QString(reply) == "<Rows/>" ? 1u : 0u);
        EXPECT_FALSE(QFile::exists(replyFile(5)));
    }
}

TEST_F(CSyncDataTest, ReplyIsSavedAsReceivedAndOwnerOnly)
{
    // The simulator sends the rows as they stand here: no declaration, no indentation.
    const QString reply = codeRows(500);
    serve(1, reply);
    CSyncData s;
    const QString file = s.SyncICD9Codes();
    ASSERT_EQ(file, replyFile(1));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), reply.toLatin1().size());
    EXPECT_EQ(f.readAll(), reply.toLatin1());
    EXPECT_EQ(testsupport::fileMode(file), 0600);
}

TEST_F(CSyncDataTest, AReplyThatIsNoListOfRowsFailsTheRun)
{
    fullSync();
    set("sLastSyncDate", ""); // the simulator sends every row again
    const QString lastSync = get("sLastSyncDate");
    const int entities = count("Entities");
    for (const char* reply : {"<html><body>Session expired</body></html>",
                              "<Rows><Row EntityID=\"1\"/></Rows>", "<Error Code=\"5\"/>"}) {
        SCOPED_TRACE(reply);
        serve(3, reply);
        Recorder events;
        CSyncData s;
        s.setListener(&events);
        s.setEnableEvents(true);
        EXPECT_FALSE(s.SyncAllData(false));
        ASSERT_NE(events.firstError(), nullptr);
        EXPECT_TRUE(events.firstError()->message.contains("no list of rows"))
            << events.firstError()->message.toStdString();
        EXPECT_EQ(get("sLastSyncDate"), lastSync) << "a failure never moves the date on";
        EXPECT_EQ(count("Entities"), entities);
        EXPECT_FALSE(QFile::exists(replyFile(3)));
    }
    // The same for a reply file given to an apply.
    writeReply(3, "<Rows>an error text</Rows>");
    CSyncData s;
    EXPECT_THROW(s.ApplySyncEntities(replyFile(3)), MvError);
    EXPECT_FALSE(QFile::exists(replyFile(3)));
}

TEST_F(CSyncDataTest, IdentifiersMustBeFiniteWholeNumbers)
{
    for (const char* id : {"nan", "inf", "-inf", "1.5", "1e400"}) {
        SCOPED_TRACE(id);
        serve(3, rows({entityRow(1, "I", "A"), entityRow(2, "I", "B", {{"EntityID", id}})}));
        serve(4, rows({QString("<R EntityID=\"%1\" Identifier=\"X\"/>").arg(id)}));
        CSyncData s;
        try {
            s.ApplySyncEntities();
            ADD_FAILURE() << "entity accepted";
        } catch (const MvError& e) {
            EXPECT_EQ(e.description(), "Type mismatch (EntityID)");
        }
        EXPECT_THROW(s.ApplySyncMasterProviders(), MvError);
        EXPECT_EQ(count("Entities"), 0);
        EXPECT_EQ(count("MasterProviders"), 0);
    }
    serve(3, rows({entityRow(1, "I", "A", {{"EntityID", "1e3"}})}));
    ASSERT_TRUE(CSyncData().ApplySyncEntities());
    EXPECT_EQ(connection().scalar("SELECT EntityID FROM Entities").toLongLong(), 1000);
}

TEST_F(CSyncDataTest, ReplyTextInAnErrorIsCutAndCarriesNoPassword)
{
    for (const char* query : {"kind=echo", "kind=huge&size=2000000"}) {
        SCOPED_TRACE(query);
        ASSERT_TRUE(chsim->controlPost("fault", QString("page=%1&%2").arg(pagePath(), query)));
        CSyncData s;
        try {
            s.SyncCHSettings();
            ADD_FAILURE() << "no error";
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), nuvrel::kErrInvalidResponse);
            EXPECT_TRUE(e.description().startsWith("Invalid Server Response\r\n"));
            EXPECT_FALSE(e.description().contains(kPassword)) << e.description().toStdString();
            EXPECT_LT(e.description().size(), 400);
        }
        ASSERT_TRUE(chsim->clearFaults());
    }
}
