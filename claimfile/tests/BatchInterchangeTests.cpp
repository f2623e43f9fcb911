#include "claimfile/tests/ClaimFixture.h"
#include "claimfile/tests/GuideRules.h"

#include "claimfile/BatchInterchangeBuilder.h"
#include "claimfile/CUtils.h"
#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/ClaimVariableMap.h"
#include "claimfile/VasquilSettings.h"
#include "claimfile/X12Text.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "services/SettingsBracket.h"
#include "ui/wexlan/IconQualifier.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The segments of an X12 text whose line starts with `prefix`.
QStringList segments(const QString& x12, const QString& prefix)
{
    QStringList out;
    for (const QString& line : x12.split('\n')) {
        if (line.startsWith(prefix))
            out << line;
    }
    return out;
}

std::string firstSegment(const QString& x12, const QString& prefix)
{
    const auto s = segments(x12, prefix);
    return s.isEmpty() ? std::string("(none)") : s.first().toStdString();
}

} // namespace

class BatchInterchange : public ClaimFixture
{
};

TEST_F(BatchInterchange, OneClaimBatch)
{
    const int claim = addClaim();
    addLine(claim, 1);
    QString controlNo;
    const QString x12 = buildX12(batchID_, &controlNo);
    EXPECT_EQ(controlNo, "000000123");
    expectGolden("one_claim.x12", x12);
    EXPECT_EQ(checkGuideRules(x12), QStringList());
}

TEST_F(BatchInterchange, BuildThroughTheCallersConnection)
{
    const int claim = addClaim();
    addLine(claim, 1);
    QString ownNumber;
    buildX12(batchID_, &ownNumber);
    const QString ownDocument = lastDocumentText();
    // The documents differ only in their control and group numbers.
    const auto withoutNumbers = [](QString text) {
        static const QRegularExpression numbers(QStringLiteral("(ISA13|GS06|GE02|IEA02)=\"\\d+\""));
        return text.replace(numbers, QStringLiteral("\\1=\"#\""));
    };

    ClaimVariableMap map;
    map.LoadVariableMap();
    VasquilSettings settings;
    db::Connection session(QStringLiteral("Data Source=") + dbPath_);
    for (const char* expected : {"000000124", "000000125"}) {
        ClaimDocumentWriter writer;
        writer.OpenClaimDocument("jdoe");
        BatchInterchangeBuilder builder(writer, map, settings, &session);
        builder.setClock([] { return fixedNow(); });
        QString number;
        builder.BuildBatchInterchange(batchID_, number);
        EXPECT_EQ(number, expected);
        EXPECT_EQ(withoutNumbers(writer.DocumentText()), withoutNumbers(ownDocument));
        EXPECT_TRUE(writer.DocumentText().contains(QStringLiteral("IEA02=\"%1\"").arg(number)));
        EXPECT_TRUE(session.isOpen());
    }
    EXPECT_EQ(setting("InterchageControlNoIndex"), "126");
    EXPECT_EQ(ownNumber, "000000123");
}

TEST_F(BatchInterchange, ThreeClaimsCountTheirSetsAndSegments)
{
    for (int i = 0; i < 3; ++i) {
        const int claim = addClaim();
        addLine(claim, 1);
        if (i == 1)
            addLine(claim, 2, {{"ProcedureCode", "D1110"}});
    }
    const QString x12 = buildX12();
    expectGolden("three_claims.x12", x12);
    EXPECT_EQ(checkGuideRules(x12), QStringList());

    EXPECT_EQ(segments(x12, "ST*"), QStringList({"ST*837*0001~", "ST*837*0002~", "ST*837*0003~"}));
    EXPECT_EQ(segments(x12, "BHT*").at(2).section('*', 3, 3), "0003");
    EXPECT_EQ(firstSegment(x12, "GS*"), "GS*HC*MVAPP*611231789*20261219*1030*123*X*004010X097A1~");
    EXPECT_EQ(firstSegment(x12, "GE*"), "GE*3*123~");
    EXPECT_EQ(firstSegment(x12, "IEA*"), "IEA*1*000000123~");
    EXPECT_EQ(setting("InterchageControlNoIndex"), "124");
}

TEST_F(BatchInterchange, EmptyBatchIsAnEnvelopeOnly)
{
    const QString x12 = buildX12();
    EXPECT_EQ(segments(x12, "ST*"), QStringList());
    EXPECT_EQ(firstSegment(x12, "GE*"), "GE*0*123~");
    EXPECT_EQ(x12.count('\n'), 4);
}

TEST_F(BatchInterchange, SubmitterContactAndReceiver)
{
    struct Case
    {
        const char* name;
        const char* phone;
        const char* email;
        const char* per;
    } cases[] = {
        {"Jane Doe", "(555) 123-4567", "jane@example.com",
         "PER*IC*JANE DOE*TE*5551234567*EM*JANE@EXAMPLE.COM~"},
        {"Jane Doe", "", "jane@example.com", "PER*IC*JANE DOE*EM*JANE@EXAMPLE.COM~"},
        {"Jane Doe", "555-1234", "", "PER*IC*JANE DOE*TE*5551234~"},
        // The guide requires the contact with a number: refused before a number is drawn.
        {"Jane Doe", " ", " ", "refused: neither a phone number nor an e-mail address"},
        {"", "5551234", "", "refused: has no name for the submitter contact"},
    };
    const int claim = addClaim();
    addLine(claim, 1);
    for (const auto& c : cases) {
        exec("UPDATE Users SET Name = ?, Phone = ?, Email = ?", {c.name, c.phone, c.email});
        const QString before = setting("InterchageControlNoIndex");
        try {
            const QString x12 = buildX12();
            EXPECT_EQ(firstSegment(x12, "PER*"), c.per) << c.name << "/" << c.phone;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), kErrClaimContent);
            EXPECT_TRUE(QString(c.per).startsWith("refused: "));
            EXPECT_TRUE(e.description().contains(QString(c.per).mid(9)))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains("Claim CLM0001: the user 'jdoe'"));
            EXPECT_EQ(setting("InterchageControlNoIndex"), before);
        }
    }
    exec("UPDATE Users SET Name = 'Jane Doe', Phone = '5551234'");

    // A submitter that is a person, with every name part; the receiver's name comes from
    // the clearinghouse's row.
    exec("UPDATE Entities SET EntityTypeID = 1, LastName = 'Doe', FirstName = 'Jane', "
         "MiddleName = 'R' WHERE ETIN = 'SUBMIT01'");
    const QString x12 = buildX12();
    EXPECT_EQ(firstSegment(x12, "NM1*41"), "NM1*41*1*DOE*JANE*R***46*SUBMIT01~");
    EXPECT_EQ(firstSegment(x12, "NM1*40"), "NM1*40*2*MARVOSS EDI*****46*611231789~");
}

TEST_F(BatchInterchange, BillingProviderIdentification)
{
    struct Case
    {
        QVariant useNPI;
        const char* etinType;
        const char* nm1;
        const char* taxRef;
    } cases[] = {
        {1, "24", "NM1*85*2*BRIGHT SMILE DENTAL GROUP*****XX*1234567893~", "REF*EI*123456789~"},
        {1, "34", "NM1*85*2*BRIGHT SMILE DENTAL GROUP*****XX*1234567893~", "REF*SY*123456789~"},
        {QVariant(), "24", "NM1*85*2*BRIGHT SMILE DENTAL GROUP*****24*123456789~", "(none)"},
        {0, "34", "NM1*85*2*BRIGHT SMILE DENTAL GROUP*****34*123456789~", "(none)"},
    };
    const int claim = addClaim();
    addLine(claim, 1);
    for (const auto& c : cases) {
        exec("UPDATE MasterProviders SET UseNPI = ?, EtinType = ? WHERE ProviderID = ?",
             {c.useNPI, c.etinType, kBillingProvider});
        const QString x12 = buildX12();
        EXPECT_EQ(firstSegment(x12, "NM1*85"), c.nm1);
        const auto refs = segments(x12, "REF*");
        // REF*87, the plan's REF, then the tax identifier when the NPI identifies.
        EXPECT_EQ(refs.at(1).toStdString(), "REF*G2*BP001~");
        const QString tax = refs.size() > 2 && !refs.at(2).startsWith("REF*SY*1112")
                                ? refs.at(2)
                                : QStringLiteral("(none)");
        EXPECT_EQ(tax.toStdString(), c.taxRef) << c.etinType;
        EXPECT_EQ(checkGuideRules(x12), QStringList());
    }

    // A plan without identifier writes no plan REF.
    exec("UPDATE PayerInfo SET Identifier = NULL WHERE PayerInfoID = ?", {kPlan});
    EXPECT_EQ(segments(buildX12(), "REF*G2*BP001").size(), 0);
}

TEST_F(BatchInterchange, PayerNameWithAmpersandReadsBack)
{
    exec("UPDATE Entities SET LastName = 'Delta & <Omega>' WHERE EntityID = ?", {kPayerEntity});
    const int claim = addClaim();
    addLine(claim, 1);
    const QString x12 = buildX12();
    EXPECT_EQ(firstSegment(x12, "NM1*PR"), "NM1*PR*2*DELTA & <OMEGA>*****PI*60054~");
    EXPECT_EQ(x12::toX12Text(lastDocumentText(), "\n"), x12);
    EXPECT_TRUE(lastDocumentText().contains("DELTA &amp; &lt;OMEGA"));
}

TEST_F(BatchInterchange, ClearinghouseQualifierIsDerivedOnce)
{
    exec("UPDATE Entities SET IdentifierType = '30' WHERE ETIN = '611231789'");
    buildX12();
    EXPECT_EQ(setting("CHIdentifierQual"), "30");
    exec("UPDATE Entities SET IdentifierType = '01' WHERE ETIN = '611231789'");
    EXPECT_EQ(firstSegment(buildX12(), "ISA*").substr(51, 3), "30*");
}

TEST_F(BatchInterchange, ClearinghouseQualifierFallsBackWithoutItsRow)
{
    exec("DELETE FROM Entities WHERE ETIN = '611231789'");
    VasquilSettings settings;
    EXPECT_EQ(settings.GetCHIdentifierQual(), "ZZ");
    // Not stored, so the row is looked for again once a synchronisation brings it.
    services::SettingsBracket bracket;
    EXPECT_THROW(services::ReadSetting("CHIdentifierQual"), MvError);
}

TEST_F(BatchInterchange, HeaderSettingsThatBreakTheFixedWidthAreRefused)
{
    struct Case
    {
        const char* key;
        const char* value;
    } cases[] = {
        {"DefaultIdentifierType", "1"},
        {"DefaultIdentifierType", "ABC"},
        {"DefaultIdentifierType", " Z"},
        {"DefaultIdentifier", "SUBMITTER0123456"}, // 16 characters
        {"DefaultIdentifier", "   "},
        {"CHIdentifierQual", "3"},
        {"CHIdentifier", "6112317890123456"},
    };
    const int claim = addClaim();
    addLine(claim, 1);
    setSetting("CHIdentifierQual", "ZZ");
    for (const auto& c : cases) {
        const QString good = setting(c.key);
        setSetting(c.key, c.value);
        try {
            buildX12();
            ADD_FAILURE() << c.key << " '" << c.value << "' was accepted";
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), kErrInterchangeHeader);
            EXPECT_TRUE(e.description().contains(c.key)) << e.description().toStdString();
        }
        EXPECT_EQ(setting("InterchageControlNoIndex"), "123") << c.key;
        setSetting(c.key, good);
    }
}

TEST_F(BatchInterchange, MissingSettingsEndTheBuildBeforeANumberIsTaken)
{
    for (const char* key : {"DefaultIdentifierType", "DefaultIdentifier", "DefaultApplicationID"}) {
        const QString good = setting(key);
        {
            services::SettingsBracket bracket;
            services::DeleteSetting(key);
        }
        EXPECT_THROW(buildX12(), MvError) << key;
        EXPECT_EQ(setting("InterchageControlNoIndex"), "123") << key;
        setSetting(key, good);
    }
}

TEST_F(BatchInterchange, InconsistentBatchLeavesNoDocument)
{
    const int claim = addClaim({{"PatientID", kDependant}, {"InsuredPatientRelation", "19"}});
    addLine(claim, 1);
    exec("DELETE FROM MemberNoXPayers WHERE MemberID = ?", {kDependant});

    ClaimVariableMap map;
    map.LoadVariableMap();
    VasquilSettings settings;
    ClaimDocumentWriter writer;
    writer.OpenClaimDocument("jdoe");
    BatchInterchangeBuilder builder(writer, map, settings);
    QString number;
    try {
        builder.BuildBatchInterchange(batchID_, number);
        ADD_FAILURE() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kErrInconsistentBatch);
    }
    EXPECT_EQ(number, "000000123");
    EXPECT_FALSE(writer.root());
    EXPECT_EQ(writer.DocumentText(), "");

    // The number stays used: the next build takes the following one.
    insert("MemberNoXPayers",
           {{"PayerID", kPayerEntity}, {"MemberID", kDependant}, {"MemberNo", "X1"}});
    QString next;
    buildX12(batchID_, &next);
    EXPECT_EQ(next, "000000124");
}

TEST_F(BatchInterchange, LookUpsThatFindNothingEndTheBuildClearly)
{
    struct Case
    {
        const char* breakIt;
        const char* undo;
        const char* message;
    } cases[] = {
        {"UPDATE Entities SET ETIN = 'OTHER' WHERE EntityID = 9001",
         "UPDATE Entities SET ETIN = 'SUBMIT01' WHERE EntityID = 9001", "No submitter entity"},
        {"UPDATE Users SET UserName = 'someone'", "UPDATE Users SET UserName = 'jdoe'",
         "no user 'jdoe'"},
        {"UPDATE Entities SET ETIN = 'OTHER' WHERE EntityID = 9000",
         "UPDATE Entities SET ETIN = '611231789' WHERE EntityID = 9000", "No clearinghouse entity"},
        {"UPDATE Entities SET ETIN = NULL WHERE EntityID = 5001",
         "UPDATE Entities SET ETIN = '60054' WHERE EntityID = 5001", "no name or no identifier"},
        {"UPDATE Entities SET EntityID = 5002 WHERE EntityID = 5001",
         "UPDATE Entities SET EntityID = 5001 WHERE EntityID = 5002", "no payer entity"},
    };
    setSetting("CHIdentifierQual", "ZZ");
    addLine(addClaim(), 1);
    for (const auto& c : cases) {
        exec(c.breakIt);
        try {
            buildX12();
            ADD_FAILURE() << c.breakIt;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), kErrMissingRow) << c.breakIt;
            EXPECT_TRUE(e.description().contains(c.message)) << e.description().toStdString();
        }
        exec(c.undo);
    }
    buildX12(); // and the practice is whole again
}

TEST_F(BatchInterchange, ValuesNeverCarryTheDelimiters)
{
    addLine(addClaim({{"Remarks", "D*1 TOOTH:3~MORE\nLINE"}, {"ClaimNumber", "A*B"}}), 1);
    exec("UPDATE Members SET AddressLine1 = '12 Oak~Lane*'");
    const QString x12 = buildX12();
    EXPECT_TRUE(x12.contains("\nNTE*ADD*D 1 TOOTH 3 MORE LINE~\n"));
    EXPECT_TRUE(x12.contains("\nCLM*A B*50*"));
    EXPECT_TRUE(x12.contains("\nN3*12 OAK LANE~\n"));
    EXPECT_EQ(checkGuideRules(x12), QStringList());
}

TEST_F(BatchInterchange, DocProcAttemptsDefaultsToThree)
{
    struct Case
    {
        const char* stored; // nullptr: the key is missing
        int attempts;
        const char* after;
    } cases[] = {{nullptr, 3, "3"}, {"abc", 3, "3"}, {"5", 5, "5"}};
    for (const auto& c : cases) {
        {
            services::SettingsBracket bracket;
            if (c.stored)
                services::WriteSetting("DocProcAttempts", c.stored);
            else
                services::DeleteSetting("DocProcAttempts");
        }
        VasquilSettings settings;
        EXPECT_EQ(settings.GetDocProcAttempts(), c.attempts);
        EXPECT_EQ(setting("DocProcAttempts"), c.after);
    }
}

TEST_F(BatchInterchange, PaperPayerClaimsNeverQualify)
{
    exec("UPDATE PayerInfo SET PayerID = -4 WHERE PayerInfoID = ?", {kPlan});
    const int claim = addClaim();
    addLine(claim, 1);
    EXPECT_THROW(buildX12(), MvError);
}

class Transmission : public ClaimFixture
{
};

TEST_F(Transmission, GenerateQueuesTheDocumentAndMarksTheBatch)
{
    const int saved = addClaim();
    addLine(saved, 1);
    const int printed = addClaim({{"Status", "K"}});
    addLine(printed, 1);

    // The library registers its class when it is loaded.
    EXPECT_TRUE(ObjectRegistry::instance().contains("Vasquil.CUtils"));
    vasquil::registerClasses();
    auto utils = CreateObject<ICUtils>("Vasquil.CUtils");
    utils->setAppName("Molvara");
    utils->setAppVersion("1.0.0");
    utils->GenerateXMLX12(batchID_, "20261219001", 1);

    const auto outbox = db_->query("SELECT Username, DocNo, DocID, Body, Errors FROM Outbox");
    ASSERT_EQ(outbox.recordCount(), 1);
    EXPECT_EQ(outbox.textAt(0, "Username"), "jdoe");
    EXPECT_EQ(outbox.textAt(0, "DocNo"), "20261219001");
    EXPECT_EQ(outbox.at(0, "DocID").toInt(), 1);
    EXPECT_TRUE(outbox.textAt(0, "Body").startsWith("<DATA UserName=\"JDOE\" AppName=\"MOLVARA\""));
    EXPECT_EQ(checkGuideRules(x12::toX12Text(outbox.textAt(0, "Body"), "\n")), QStringList());

    EXPECT_EQ(
        scalar("SELECT Status || InterchangeControlNumber FROM Claims WHERE ClaimID = ?", {saved})
            .toString(),
        "W000000123");
    EXPECT_EQ(scalar("SELECT Status FROM Claims WHERE ClaimID = ?", {printed}).toString(), "K");
    EXPECT_EQ(scalar("SELECT Status || InterchangeControlNumber || COALESCE(FileReportXML, 'null') "
                     "FROM ClaimBatches WHERE BatchID = ?",
                     {batchID_})
                  .toString(),
              "W000000123null");
}

TEST_F(Transmission, InconsistentBatchChangesNothing)
{
    const int claim = addClaim({{"RenderingProviderID", 999}});
    addLine(claim, 1);
    CUtils utils;
    try {
        utils.GenerateXMLX12(batchID_, "20261219001", 1);
        ADD_FAILURE() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.source(), "GenerateXMLX12");
        EXPECT_EQ(e.description(), "Inconsistent batch: '20261219001', \nplease save all claims "
                                   "in this batch and try again.");
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox").toInt(), 0);
    EXPECT_EQ(scalar("SELECT Status FROM Claims").toString(), "S");
    ASSERT_EQ(window_.lines.size(), 2u);
    EXPECT_EQ(window_.lines[1].icon, icqStop);
    EXPECT_EQ(window_.calls.mid(window_.calls.size() - 2), QStringList({"pause 500", "close"}));
}

TEST_F(Transmission, ClaimsTheGuideRefusesQueueNothingAndDrawNoNumber)
{
    const char* breaks[] = {
        "UPDATE Users SET Phone = NULL, Email = NULL",
        "UPDATE Members SET BirthDate = NULL WHERE MemberID = 2",
        "UPDATE Members SET Sex = NULL WHERE MemberID = 2",
        "UPDATE Members SET City = '' WHERE MemberID = 2",
        "UPDATE MasterProviders SET NPINumber = '123' WHERE ProviderID = 10",
        "UPDATE MasterProviders SET NPINumber = '1679576720' WHERE ProviderID = 20",
        "UPDATE Claims SET ClaimTotal = ClaimTotal + 100",
    };
    for (const char* breakIt : breaks) {
        SCOPED_TRACE(breakIt);
        SetUp();
        addLine(addClaim({{"PatientID", kDependant}, {"InsuredPatientRelation", "19"}}), 1);
        exec(breakIt);
        CUtils utils;
        try {
            utils.GenerateXMLX12(batchID_, "20261219001", 1);
            ADD_FAILURE() << "queued";
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), kErrClaimContent);
            EXPECT_TRUE(e.description().startsWith("The batch cannot be sent until its claims "
                                                   "are mended:\nClaim CLM"))
                << e.description().toStdString();
        }
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox").toInt(), 0);
        EXPECT_EQ(scalar("SELECT Status || COALESCE(InterchangeControlNumber, '') FROM Claims")
                      .toString(),
                  "S");
        EXPECT_EQ(setting("InterchageControlNoIndex"), "123");
        TearDown();
    }
    SetUp();
}

TEST_F(Transmission, ProgressShowsOneLineForThePreparedBatches)
{
    for (int b = 0; b < 3; ++b) {
        if (b > 0)
            batchID_ =
                int(insert("ClaimBatches", {{"BatchNumber", QString::number(b)}, {"Status", "S"}}));
        addLine(addClaim(), 1);
    }
    CUtils utils;
    utils.setAppTitle("Marvoss EDI - Marvoss Claim Dental");
    EXPECT_EQ(window_.title, "Marvoss EDI - Marvoss Claim Dental");
    ASSERT_EQ(window_.lines.size(), 1u);
    EXPECT_EQ(window_.lines[0].text, "Starting Transmission");
    EXPECT_EQ(window_.lines[0].icon, icqNone);

    const int first = batchID_ - 2;
    for (int i = 0; i < 3; ++i) {
        utils.GenerateXMLX12(first + i, QString::number(i), 3);
        ASSERT_EQ(window_.lines.size(), 2u);
        EXPECT_EQ(window_.lines[1].text, QStringLiteral("Preparing Batch: %1 / 3").arg(i + 1));
        EXPECT_EQ(window_.lines[1].icon, i < 2 ? icqRun : icqOK);
    }
    EXPECT_DOUBLE_EQ(window_.progress, 100);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox").toInt(), 3);
    // Three batches, three interchange control numbers.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT InterchangeControlNumber) FROM ClaimBatches").toInt(),
              3);
}

TEST_F(Transmission, CancelledRunQueuesNothing)
{
    const int claim = addClaim();
    addLine(claim, 1);
    CUtils utils;
    window_.cancelOnNextEvents = true; // the user closes the window while it prepares
    utils.GenerateXMLX12(batchID_, "20261219001", 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Outbox").toInt(), 0);
    EXPECT_EQ(utils.batchesPrepared(), 1);
}
