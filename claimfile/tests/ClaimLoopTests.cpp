#include "claimfile/tests/ClaimFixture.h"
#include "claimfile/tests/GuideRules.h"

#include "claimfile/BatchInterchangeBuilder.h"
#include "platform/testsupport/TestPaths.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The claim's own segments: from the subscriber level to the trailer.
QString claimPart(const QString& x12)
{
    const int from = x12.indexOf("HL*2*");
    const int to = x12.indexOf("SE*", from);
    return x12.mid(from, to - from);
}

QStringList lines(const QString& text, const QString& prefix)
{
    QStringList out;
    for (const QString& l : text.split('\n')) {
        if (l.startsWith(prefix))
            out << l;
    }
    return out;
}

} // namespace

class ClaimLoops : public ClaimFixture
{
protected:
    // Builds the batch, checks the guide's rules and compares with the golden file.
    QString buildAndCompare(const QString& golden)
    {
        const QString x12 = buildX12();
        EXPECT_EQ(checkGuideRules(x12), QStringList()) << golden.toStdString();
        expectGolden(golden, x12);
        return x12;
    }
};

TEST_F(ClaimLoops, DependantPatientHasItsOwnLevel)
{
    const int claim = addClaim({{"PatientID", kDependant}, {"InsuredPatientRelation", "19"}});
    addLine(claim, 1);
    const QString x12 = buildAndCompare("dependant.x12");
    const QString part = claimPart(x12);
    EXPECT_TRUE(part.startsWith("HL*2*1*22*1~\nSBR*P**GRP100*ACME WIDGETS**6***CI~\n"));
    EXPECT_TRUE(part.contains("HL*3*2*23*0~\nPAT*19~\nNM1*QC*1*SMITH*AMY****MI*W123456701~"));
    EXPECT_EQ(lines(part, "DMG*"), QStringList({"DMG*D8*20120704*F~"}));
}

TEST_F(ClaimLoops, RelationshipEdgeCases)
{
    struct Case
    {
        const char* relation;
        const char* hl2;
        const char* pat;
    } cases[] = {
        {"18", "HL*2*1*22*0~", "(none)"},
        {" 18", "HL*2*1*22*1~", "PAT*21~"}, // not the subscriber, and no guide code: unknown
        {"", "HL*2*1*22*1~", "PAT*21~"},
        {"01", "HL*2*1*22*1~", "PAT*01~"},
        {"17", "HL*2*1*22*1~", "PAT*17~"},
        {"99", "HL*2*1*22*1~", "PAT*21~"}, // no code of the guide
    };
    const int claim = addClaim({{"PatientID", kDependant}});
    addLine(claim, 1);
    for (const auto& c : cases) {
        exec("UPDATE Claims SET InsuredPatientRelation = ?", {c.relation});
        const QString x12 = buildX12();
        EXPECT_EQ(lines(x12, "HL*2*").value(0).toStdString(), c.hl2) << c.relation;
        EXPECT_EQ(lines(x12, "PAT*").value(0, "(none)").toStdString(), c.pat) << c.relation;
        EXPECT_EQ(checkGuideRules(x12), QStringList()) << c.relation;
    }
}

TEST_F(ClaimLoops, SecondaryPlanAndMedicareFiling)
{
    const int claim = addClaim({{"SecondaryInsuredID", kDependant}, {"FilingIndicator", "MB"}});
    addLine(claim, 1);
    const QString x12 = buildAndCompare("secondary_medicare.x12");
    EXPECT_EQ(lines(x12, "SBR*").value(0), "SBR*P*18*GRP100*ACME WIDGETS**1***MB~");
    EXPECT_EQ(lines(x12, "REF*SY*111223333").size(), 0); // no SSN on Medicare claims
    EXPECT_EQ(lines(x12, "REF*SY*987654321").size(), 0); // nor the rendering provider's
}

TEST_F(ClaimLoops, Orthodontics)
{
    const int claim = addClaim({{"OrthTreatment", 1},
                                {"OrthMonthRemaining", 14},
                                {"OrthApplianceDatePlaced", "2026-06-01 00:00:00"},
                                {"PermanentMissingTeeth", "0,31"},
                                {"PrimaryMissingTeeth", "0,19"}});
    addLine(claim, 1, {{"ProcedureCode", "D8670"}});
    const QString x12 = buildAndCompare("orthodontic.x12");
    EXPECT_TRUE(x12.contains("DTP*452*D8*20260601~\nDN1**14*Y~\nDN2*1*M~\nDN2*32*M~\nDN2*A*M~\n"
                             "DN2*T*M~\n"));
}

TEST_F(ClaimLoops, AccidentAndRelatedCauses)
{
    const int claim = addClaim({{"CondRelAutoAccident", 1},
                                {"CondRelEmployment", 1},
                                {"CondRelOtherAccident", 1},
                                {"CondRelAnotherParty", 1},
                                {"CondRelAutoAccidentState", "IL"},
                                {"CondRelAutoAccidentDate", "2026-11-30 00:00:00"}});
    addLine(claim, 1);
    const QString x12 = buildAndCompare("accident.x12");
    EXPECT_EQ(lines(x12, "CLM*").value(0), "CLM*CLM0001*150***11::1*Y*A*Y*Y**AA:EM:OA:IL~");
    EXPECT_EQ(lines(x12, "DTP*439").value(0), "DTP*439*D8*20261130~");

    struct Case
    {
        int autoAccident, employment, other, party;
        const char* clm;
    } cases[] = {
        {0, 0, 0, 1, "CLM*CLM0001*150***11::1*Y*A*Y*Y**AP~"},
        // A state without an auto accident makes no related-causes element.
        {0, 0, 0, 0, "CLM*CLM0001*150***11::1*Y*A*Y*Y~"},
        {0, 1, 0, 0, "CLM*CLM0001*150***11::1*Y*A*Y*Y**EM~"},
    };
    for (const auto& c : cases) {
        exec("UPDATE Claims SET CondRelAutoAccident = ?, CondRelEmployment = ?, "
             "CondRelOtherAccident = ?, CondRelAnotherParty = ?",
             {c.autoAccident, c.employment, c.other, c.party});
        const QString x = buildX12();
        EXPECT_EQ(lines(x, "CLM*").value(0).toStdString(), c.clm);
        // The accident date stays, whatever the flags.
        EXPECT_EQ(lines(x, "DTP*439").size(), 1);
        EXPECT_EQ(checkGuideRules(x), QStringList());
    }
}

TEST_F(ClaimLoops, PredeterminationWithoutServiceDates)
{
    const int claim = addClaim({{"ActualServices", 0},
                                {"PreAuthorizationNumber", "PD-778"},
                                {"MedicaidResubmitCode", "   "},
                                {"AmountPaid", 125000},
                                {"Remarks", "Crown lengthening first"}});
    addLine(claim, 1, {{"ServiceDate", QVariant()}, {"ProcedureCode", "D2740"}});
    const QString x12 = buildAndCompare("predetermination.x12");
    EXPECT_TRUE(lines(x12, "CLM*").value(0).endsWith("*PB~"));
    EXPECT_EQ(lines(x12, "DTP*472").size(), 0);
    EXPECT_EQ(lines(x12, "REF*F8").size(), 0);
    EXPECT_TRUE(x12.contains("AMT*F5*12.5~\nREF*G3*PD-778~\nNTE*ADD*CROWN LENGTHENING FIRST~"));
}

TEST_F(ClaimLoops, ReplacementClaimAndReleaseCode)
{
    exec("UPDATE Members SET InfoReleaseCode = 'N'");
    const int claim = addClaim({{"MedicaidResubmitCode", "ORIG123"}});
    addLine(claim, 1);
    const QString x12 = buildX12();
    EXPECT_EQ(lines(x12, "CLM*").value(0), "CLM*CLM0001*150***11::7*Y*A*Y*N~");
    EXPECT_EQ(lines(x12, "REF*F8").value(0), "REF*F8*ORIG123~");
}

TEST_F(ClaimLoops, ServiceLines)
{
    const int claim = addClaim();
    addLine(claim, 7,
            {{"ProcedureCode", "D2391"},
             {"ToothNumber", "3"},
             {"ToothSurface1", "M"},
             {"ToothSurface2", "O"},
             {"ProcedureModifier1", "TC"}});
    addLine(claim, 3,
            {{"ProcedureCode", "D4341"},
             {"OralCavityArea1", "10"},
             {"OralCavityArea2", "20"},
             {"Quantity", 2},
             {"Charges", 1800000}});
    addLine(claim, 4, {{"ProcedureCode", "  "}}); // no code: not written, no gap in LX
    addLine(claim, 5,
            {{"ProcedureCode", "D6750"},
             {"ToothNumber", "14"},
             {"Replacement", "R"},
             {"PriorPlacementDate", "03/15/2019"}});
    const QString x12 = buildAndCompare("service_lines.x12");
    EXPECT_EQ(lines(x12, "LX*"), QStringList({"LX*1~", "LX*2~", "LX*3~"}));
    EXPECT_TRUE(x12.contains("LX*1~\nSV3*AD:D4341*180**10:20**2~\nDTP*472*D8*20261201~\n"
                             "REF*6R*3~\n"));
    EXPECT_TRUE(x12.contains("SV3*AD:D6750*50***R*1~\nTOO*JP*14~\nDTP*472*D8*20261201~\n"
                             "DTP*441*D8*20190315~\nREF*6R*5~"));
    EXPECT_TRUE(x12.contains("SV3*AD:D2391:TC*50****1~\nTOO*JP*3*M:O~"));
}

TEST_F(ClaimLoops, ClaimWithoutWrittenLinesIsRefused)
{
    const int claim = addClaim();
    addLine(claim, 1, {{"ProcedureCode", ""}});
    try {
        buildX12();
        ADD_FAILURE() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kErrClaimContent);
        EXPECT_TRUE(e.description().contains("CLM0001"));
    }
}

TEST_F(ClaimLoops, MissingTeethOutsideTheChartsAreRefused)
{
    const int claim = addClaim({{"PermanentMissingTeeth", "0,32"}});
    addLine(claim, 1);
    EXPECT_THROW(buildX12(), MvError);
}

TEST_F(ClaimLoops, ProvidersPresent)
{
    const int claim = addClaim({{"ReferringProviderID", kReferringProvider},
                                {"ReferralNumber", "RF-1"},
                                {"ReferralDate", "2026-11-20 00:00:00"},
                                {"OtherFacilityType", "77"},
                                {"OtherFacilityName", "Mobile Dental Unit"},
                                {"OtherFacilityAddress", "5 Fair Road"},
                                {"OtherFacilityCity", "Peoria"},
                                {"OtherFacilityState", "IL"},
                                {"OtherFacilityZipCode", "61602"}});
    addLine(claim, 1);
    const QString x12 = buildAndCompare("providers.x12");
    EXPECT_TRUE(x12.contains("NM1*DN*1*CANINE*CLARA****XX*1588667638~\nPRV*RF*ZZ*1223P0221X~\n"
                             "REF*EI*555443333~\n"));
    EXPECT_TRUE(x12.contains("NM1*82*1*MOLAR*MARTIN*K**JR*XX*1679576722~\nPRV*PE*ZZ*1223G0001X~\n"
                             "REF*G2*RP002~\nREF*SY*987654321~\n"));
    EXPECT_TRUE(
        x12.contains("NM1*77*2*MOBILE DENTAL UNIT~\nN3*5 FAIR ROAD~\nN4*PEORIA*IL*61602~\n"));
    EXPECT_TRUE(x12.contains("DTP*330*D8*20261120~"));
}

TEST_F(ClaimLoops, ProviderIdentificationRules)
{
    const int claim = addClaim({{"ReferringProviderID", kReferringProvider}});
    addLine(claim, 1);
    struct Case
    {
        int useNPI;
        const char* type;
        const char* nm1;
        const char* ref;
    } referring[] = {
        {1, "34", "NM1*DN*1*CANINE*CLARA****XX*1588667638~", "REF*SY*555443333~"},
        {1, "0B", "NM1*DN*1*CANINE*CLARA****XX*1588667638~", "REF*0B*555443333~"},
        {0, "34", "NM1*DN*1*CANINE*CLARA****34*555443333~", "(none)"},
        {0, "0B", "NM1*DN*1*CANINE*CLARA~", "REF*0B*555443333~"},
        {0, "", "NM1*DN*1*CANINE*CLARA~", "(none)"}, // no qualifier: no REF
    };
    for (const auto& c : referring) {
        exec("UPDATE MasterProviders SET UseNPI = ?, EtinType = ? WHERE ProviderID = ?",
             {c.useNPI, c.type, kReferringProvider});
        const QString x12 = buildX12();
        EXPECT_EQ(lines(x12, "NM1*DN").value(0).toStdString(), c.nm1) << c.type;
        const int at = x12.indexOf("PRV*RF");
        const QString next = x12.mid(at).section('\n', 1, 1);
        EXPECT_EQ(next.startsWith("REF*") ? next.toStdString() : std::string("(none)"), c.ref)
            << c.useNPI << c.type;
        EXPECT_EQ(checkGuideRules(x12), QStringList()) << c.type;
    }

    // Rendering provider without NPI: identified by its own number, only the plan's REF.
    exec("UPDATE MasterProviders SET UseNPI = 0 WHERE ProviderID = ?", {kRenderingProvider});
    const QString x12 = buildX12();
    EXPECT_TRUE(x12.contains("NM1*82*1*MOLAR*MARTIN*K**JR*34*987654321~\nPRV*PE*ZZ*1223G0001X~\n"
                             "REF*G2*RP002~\nLX*1~"));
}

TEST_F(ClaimLoops, RenderingPlanChoices)
{
    const int claim = addClaim();
    addLine(claim, 1);
    // A second plan of the rendering provider at the same payer: the first one counts.
    insert("PayerInfo", {{"PayerInfoID", 300},
                         {"ProviderID", kRenderingProvider},
                         {"PayerID", kPayerEntity},
                         {"Identifier", "RP003"},
                         {"Qualifier", "1D"}});
    EXPECT_EQ(lines(buildX12(), "REF*G2*RP002").size(), 1);
    exec("UPDATE Claims SET RendProvPayerInfo = 300");
    EXPECT_EQ(lines(buildX12(), "REF*1D*RP003").size(), 1);
    exec("UPDATE PayerInfo SET Identifier = '' WHERE PayerInfoID = 300");
    const QString x12 = buildX12();
    EXPECT_EQ(lines(x12, "REF*1D").size() + lines(x12, "REF*G2*RP").size(), 0);
}

TEST_F(ClaimLoops, ProvidersAbsent)
{
    // No referring provider, no facility, and a facility name without its entity code.
    const int claim = addClaim({{"OtherFacilityName", "Somewhere"}});
    addLine(claim, 1);
    const QString x12 = buildAndCompare("providers_absent.x12");
    EXPECT_EQ(lines(x12, "NM1*DN").size(), 0);
    EXPECT_EQ(lines(x12, "PRV*RF").size(), 0);
    EXPECT_FALSE(x12.contains("SOMEWHERE"));
}

TEST_F(ClaimLoops, MissingDemographicsAndSex)
{
    exec("UPDATE Members SET BirthDate = NULL, Sex = NULL WHERE MemberID = ?", {kInsured});
    exec("UPDATE Members SET Sex = '' WHERE MemberID = ?", {kDependant});
    const int self = addClaim();
    addLine(self, 1);
    const int dependant = addClaim({{"PatientID", kDependant}, {"InsuredPatientRelation", "19"}});
    addLine(dependant, 1);
    const QString x12 = buildX12();
    // The insured has no birth date: no demographics segment; the dependant's sex unknown.
    EXPECT_EQ(lines(x12, "DMG*"), QStringList({"DMG*D8*20120704*U~"}));
}

// Every golden document keeps the guide's structural rules.
TEST(GoldenDocuments, FollowTheGuide)
{
    const QDir dir(testsupport::sourceDir() + "/claimfile/tests/golden");
    const auto files = dir.entryList({"*.x12"}, QDir::Files);
    EXPECT_GE(files.size(), 9);
    for (const QString& f : files)
        EXPECT_EQ(checkGuideRules(testsupport::readLatin1(dir.filePath(f))), QStringList())
            << f.toStdString();
}
