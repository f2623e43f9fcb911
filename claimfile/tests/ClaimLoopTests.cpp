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
    // Only the dental guide's relationships are sent; anything else is refused before an
    // interchange control number is drawn, never sent as "unknown" or as an empty PAT.
    struct Case
    {
        const char* relation;
        const char* hl2;
        const char* pat;
    } cases[] = {
        {"18", "HL*2*1*22*0~", "(none)"},
        {"01", "HL*2*1*22*1~", "PAT*01~"},
        {"76", "HL*2*1*22*1~", "PAT*76~"},
        {" 18", "refused", "is not one the dental claim allows"},
        {"", "refused", "relationship to the insured is missing"},
        {"17", "refused", "'17' is not one the dental claim allows"},
        {"21", "refused", "'21' is not one the dental claim allows"},
        {"99", "refused", "'99' is not one the dental claim allows"},
    };
    const int claim = addClaim({{"PatientID", kDependant}});
    addLine(claim, 1);
    for (const auto& c : cases) {
        exec("UPDATE Claims SET InsuredPatientRelation = ?", {c.relation});
        const QString before = setting("InterchageControlNoIndex");
        if (QString(c.hl2) == "refused") {
            try {
                buildX12();
                ADD_FAILURE() << "sent: " << c.relation;
            } catch (const MvError& e) {
                EXPECT_EQ(e.number(), kErrClaimContent) << c.relation;
                EXPECT_TRUE(e.description().contains(c.pat)) << e.description().toStdString();
            }
            EXPECT_EQ(setting("InterchageControlNoIndex"), before) << c.relation;
            continue;
        }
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
    // "Another party responsible" has no code in the dental guide.
    EXPECT_EQ(lines(x12, "CLM*").value(0), "CLM*CLM0001*50***11::1*Y*A*Y*Y**AA:EM:OA:IL~");
    EXPECT_EQ(lines(x12, "DTP*439").value(0), "DTP*439*D8*20261130~");

    struct Case
    {
        int autoAccident, employment, other, party;
        const char* clm;
    } cases[] = {
        {0, 0, 0, 1, "CLM*CLM0001*50***11::1*Y*A*Y*Y~"},
        {0, 1, 0, 1, "CLM*CLM0001*50***11::1*Y*A*Y*Y**EM~"},
        // A state without an auto accident makes no related-causes element.
        {0, 0, 0, 0, "CLM*CLM0001*50***11::1*Y*A*Y*Y~"},
        {0, 1, 0, 0, "CLM*CLM0001*50***11::1*Y*A*Y*Y**EM~"},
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
    EXPECT_EQ(lines(x12, "CLM*").value(0), "CLM*CLM0001*50***11::7*Y*A*Y*N~");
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
                                {"OtherFacilityType", "FA"},
                                {"OtherFacilityName", "Mobile Dental Unit"},
                                {"OtherFacilityIDQualifier", "XX"},
                                {"OtherFacilityID", "1234567893"},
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
    // The facility loop is its name with its identifier: no address in the dental claim.
    EXPECT_TRUE(x12.contains("REF*SY*987654321~\nNM1*FA*2*MOBILE DENTAL UNIT*****XX*1234567893~\n"
                             "LX*1~"));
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

TEST_F(ClaimLoops, FacilityIdentifier)
{
    // Any stored facility type is the guide's "FA"; the loop is written only with a valid
    // identifier, which the build asks for before it draws a number.
    struct Case
    {
        const char* type;
        const char* qualifier;
        const char* id;
        const char* expected; // the NM1*FA, or the refusal's text
    } cases[] = {
        {"FA", "XX", "1234567893", "NM1*FA*2*LAKESIDE SURGERY*****XX*1234567893~"},
        {"77", "24", "123456789", "NM1*FA*2*LAKESIDE SURGERY*****24*123456789~"},
        {"FA", "34", "111223333", "NM1*FA*2*LAKESIDE SURGERY*****34*111223333~"},
        {"FA", "XX", "1234567890", "refused"},
        {"FA", "24", "12345678", "refused"},
        {"FA", "", "123456789", "refused"},
        {"LI", "XX", "", "refused"},
    };
    const int claim = addClaim({{"OtherFacilityName", "Lakeside Surgery "}});
    addLine(claim, 1);
    for (const auto& c : cases) {
        exec("UPDATE Claims SET OtherFacilityType = ?, OtherFacilityIDQualifier = ?, "
             "OtherFacilityID = ?",
             {c.type, c.qualifier, c.id});
        if (QString(c.expected) == "refused") {
            try {
                buildX12();
                ADD_FAILURE() << "sent: " << c.qualifier << c.id;
            } catch (const MvError& e) {
                EXPECT_TRUE(e.description().contains(
                    "Claim CLM0001: the facility Lakeside Surgery has no valid EIN, SSN or NPI"))
                    << e.description().toStdString();
            }
            continue;
        }
        const QString x12 = buildX12();
        EXPECT_EQ(lines(x12, "NM1*FA").value(0).toStdString(), c.expected);
        EXPECT_EQ(checkGuideRules(x12), QStringList()) << c.qualifier;
    }
}

TEST_F(ClaimLoops, FilingIndicatorsOfTheGuide)
{
    const int claim = addClaim({{"FilingIndicator", "17"}});
    addLine(claim, 1);
    const QString x12 = buildAndCompare("filing_indicator.x12");
    EXPECT_EQ(lines(x12, "SBR*").value(0), "SBR*P*18*GRP100*ACME WIDGETS**6***17~");
    for (const char* code : {"MA", "10", "AM", "LI", "TV", ""}) {
        exec("UPDATE Claims SET FilingIndicator = ?", {code});
        try {
            buildX12();
            ADD_FAILURE() << "sent: " << code;
        } catch (const MvError& e) {
            EXPECT_TRUE(e.description().contains(
                QStringLiteral("the filing indicator '%1' is not one").arg(code)))
                << e.description().toStdString();
        }
    }
}

TEST_F(ClaimLoops, AtMostThirtyFiveMissingTeeth)
{
    QStringList permanent, primary;
    for (int p = 0; p < 32; ++p)
        permanent << QString::number(p);
    for (int p = 0; p < 3; ++p)
        primary << QString::number(p);
    const int claim = addClaim({{"PermanentMissingTeeth", permanent.join(',')},
                                {"PrimaryMissingTeeth", primary.join(',')}});
    addLine(claim, 1);
    const QString x12 = buildAndCompare("missing_teeth.x12");
    EXPECT_EQ(lines(x12, "DN2*").size(), 35);

    exec("UPDATE Claims SET PrimaryMissingTeeth = '0,1,2,3'");
    try {
        buildX12();
        ADD_FAILURE() << "36 missing teeth sent";
    } catch (const MvError& e) {
        EXPECT_TRUE(e.description().contains("Claim CLM0001: 36 missing teeth are marked; the "
                                             "dental claim carries at most 35."))
            << e.description().toStdString();
    }
}

TEST_F(ClaimLoops, RequiredDataIsCheckedBeforeANumberIsDrawn)
{
    // Each breaks one thing the guide requires and the writer cannot invent.
    struct Case
    {
        const char* breakIt;
        const char* undo;
        const char* message;
    } cases[] = {
        {"UPDATE Users SET Phone = '', Email = ''",
         "UPDATE Users SET Phone = '(555) 123-4567', Email = 'jane@example.com'",
         "Claim CLM0002: the user 'jdoe' who saved it has neither a phone number nor an e-mail"},
        {"UPDATE Members SET BirthDate = NULL, Sex = '' WHERE MemberID = 2",
         "UPDATE Members SET BirthDate = '2012-07-04 00:00:00', Sex = 'F' WHERE MemberID = 2",
         "Claim CLM0002: the patient Smith, Amy has no birth date, sex; enter it on the member."},
        {"UPDATE Members SET AddressLine1 = ' ' WHERE MemberID = 2",
         "UPDATE Members SET AddressLine1 = '12 Oak Lane' WHERE MemberID = 2",
         "Claim CLM0002: the patient Smith, Amy has no address"},
        {"UPDATE Members SET Sex = NULL WHERE MemberID = 1",
         "UPDATE Members SET Sex = 'M' WHERE MemberID = 1",
         "Claim CLM0001: the patient Smith, John has no sex"},
        {"UPDATE MasterProviders SET NPINumber = '1234567890' WHERE ProviderID = 10",
         "UPDATE MasterProviders SET NPINumber = '1234567893' WHERE ProviderID = 10",
         "the billing provider Bright Smile Dental Group is set to use its NPI but has no "
         "valid NPI"},
        {"UPDATE MasterProviders SET NPINumber = NULL WHERE ProviderID = 20",
         "UPDATE MasterProviders SET NPINumber = '1679576722' WHERE ProviderID = 20",
         "the rendering provider Molar, Martin is set to use its NPI but has no valid NPI"},
        {"UPDATE Claims SET ClaimTotal = 1500000 WHERE ClaimNumber = 'CLM0002'",
         "UPDATE Claims SET ClaimTotal = 500000 WHERE ClaimNumber = 'CLM0002'",
         "Claim CLM0002: its total 150.00 differs from the sum of its service lines 50.00"},
    };
    addLine(addClaim(), 1);
    addLine(addClaim({{"PatientID", kDependant}, {"InsuredPatientRelation", "19"}}), 1);
    buildX12();
    for (const auto& c : cases) {
        exec(c.breakIt);
        const QString before = setting("InterchageControlNoIndex");
        try {
            buildX12();
            ADD_FAILURE() << c.breakIt;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), kErrClaimContent) << c.breakIt;
            EXPECT_TRUE(e.description().contains(c.message)) << e.description().toStdString();
        }
        EXPECT_EQ(setting("InterchageControlNoIndex"), before) << c.breakIt;
        exec(c.undo);
    }
    // A rendering provider without "use NPI" needs none.
    exec("UPDATE MasterProviders SET UseNPI = 0, NPINumber = NULL WHERE ProviderID = 20");
    buildAndCompare("required_data.x12");
}

TEST_F(ClaimLoops, CutValuesLoseTheirTrailingBlanks)
{
    // Each cut lands just after a blank.
    exec("UPDATE Members SET LastName = ?, AddressLine1 = ?, AddressLine2 = ?, City = ? "
         "WHERE MemberID = 1",
         {QString(34, 'S') + " Jr", QString(54, 'A') + " Apt 4", QString(54, 'B') + " x",
          QString(29, 'C') + " Heights"});
    exec("UPDATE MasterProviders SET LastName = ? WHERE ProviderID = 10",
         {"Bright Smile Dental Group Of Lake  Forest"});
    addLine(addClaim(), 1);
    const QString x12 = buildAndCompare("trailing_blanks.x12");
    EXPECT_EQ(lines(x12, "NM1*IL").value(0),
              "NM1*IL*1*" + QString(34, 'S') + "*JOHN*Q***MI*W123456789~");
    EXPECT_EQ(lines(x12, "N3*").value(1), "N3*" + QString(54, 'A') + "*" + QString(54, 'B') + "~");
    EXPECT_EQ(lines(x12, "N4*").value(1), "N4*" + QString(29, 'C') + "*IL*62704~");
    EXPECT_EQ(lines(x12, "NM1*85").value(0),
              "NM1*85*2*BRIGHT SMILE DENTAL GROUP OF LAKE*****XX*1234567893~");
}

TEST_F(ClaimLoops, OtherPlansReachThePayer)
{
    // A dependant with a secondary plan under her father and a tertiary plan of her own,
    // seen at a facility.
    insert("Entities", {{"EntityID", 5002},
                        {"EntityTypeID", 2},
                        {"IdentifierCode", "I"},
                        {"ETIN", "60099"},
                        {"LastName", "Beacon Mutual"}});
    insert("Entities", {{"EntityID", 5003},
                        {"EntityTypeID", 2},
                        {"IdentifierCode", "I"},
                        {"ETIN", "60111"},
                        {"LastName", "Cedar Health"}});
    insert("PayerInfo", {{"PayerInfoID", 101},
                         {"ProviderID", kBillingProvider},
                         {"PayerID", 5002},
                         {"PlanID", "BEACON PPO"}});
    insert("PayerInfo", {{"PayerInfoID", 102},
                         {"ProviderID", kBillingProvider},
                         {"PayerID", 5003},
                         {"PlanID", "CEDAR"}});
    insert("MemberNoXPayers", {{"PayerID", 5002},
                               {"MemberID", kInsured},
                               {"MemberNo", "BM-4471"},
                               {"GroupNo", "G-77"},
                               {"GroupName", "Widget Union"}});
    insert("MemberNoXPayers",
           {{"PayerID", 5003}, {"MemberID", kDependant}, {"MemberNo", "CH-0042"}});
    exec("UPDATE Members SET SubsID = ?, RelCond = '19' WHERE MemberID = ?",
         {kInsured, kDependant});
    const int claim = addClaim({{"PatientID", kDependant},
                                {"InsuredPatientRelation", "19"},
                                {"SecondaryPayerID", 101},
                                {"SecondaryInsuredID", kInsured},
                                {"TerciaryPayerID", 102},
                                {"TerciaryInsuredID", kDependant},
                                {"OtherFacilityType", "FA"},
                                {"OtherFacilityName", "Lakeside Surgery Center"},
                                {"OtherFacilityIDQualifier", "24"},
                                {"OtherFacilityID", "364455667"}});
    addLine(claim, 1);
    const QString x12 = buildAndCompare("other_coverage.x12");
    EXPECT_TRUE(x12.contains("NM1*FA*2*LAKESIDE SURGERY CENTER*****24*364455667~\n"
                             "SBR*S*19*G-77*WIDGET UNION*****CI~\nOI***Y***Y~\n"
                             "NM1*IL*1*SMITH*JOHN*Q***MI*BM-4471~\nN3*12 OAK LANE~\n"
                             "N4*SPRINGFIELD*IL*62704~\nNM1*PR*2*BEACON MUTUAL*****PI*60099~\n"
                             "SBR*T*18*******CI~\nOI***Y***Y~\n"
                             "NM1*IL*1*SMITH*AMY****MI*CH-0042~\n"))
        << x12.toStdString();
    EXPECT_TRUE(x12.contains("NM1*PR*2*CEDAR HEALTH*****PI*60111~\nLX*1~"));
    // The release answer of the claim reaches OI06.
    exec("UPDATE Members SET InfoReleaseCode = 'N'");
    EXPECT_EQ(lines(buildX12(), "OI*").value(0), "OI***Y***N~");

    // What the other plans lack is named before a number is drawn.
    struct Case
    {
        const char* breakIt;
        const char* undo;
        const char* message;
    } cases[] = {
        {"UPDATE Claims SET SecondaryInsuredID = 3, InsuredPatientRelation = '19'",
         "UPDATE Claims SET SecondaryInsuredID = 1",
         "the patient's relationship to the secondary insured Smith, Eve is not known"},
        {"DELETE FROM MemberNoXPayers WHERE PayerID = 5002",
         "INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo) VALUES (5002, 1, 'BM-4471')",
         "the secondary insured Smith, John has no member number at the payer Beacon Mutual"},
        {"UPDATE Claims SET TerciaryInsuredID = 0", "UPDATE Claims SET TerciaryInsuredID = 2",
         "the tertiary plan has no insured"},
        {"UPDATE Entities SET ETIN = '' WHERE EntityID = 5003",
         "UPDATE Entities SET ETIN = '60111' WHERE EntityID = 5003",
         "the tertiary plan has no payer with a name and payer id"},
        {"UPDATE Members SET SubsID = 0 WHERE MemberID = 2 ; ",
         "UPDATE Members SET SubsID = 1 WHERE MemberID = 2",
         "(none: the secondary insured is the claim's insured)"},
    };
    insert("Members",
           {{"MemberID", 3}, {"EntityType", 1}, {"LastName", "Smith"}, {"FirstName", "Eve"}});
    insert("MemberNoXPayers", {{"PayerID", 5002}, {"MemberID", 3}, {"MemberNo", "BM-4472"}});
    for (const auto& c : cases) {
        exec(c.breakIt);
        const QString before = setting("InterchageControlNoIndex");
        if (QString(c.message).startsWith("(none")) {
            EXPECT_EQ(checkGuideRules(buildX12()), QStringList());
        } else {
            try {
                buildX12();
                ADD_FAILURE() << c.breakIt;
            } catch (const MvError& e) {
                EXPECT_TRUE(e.description().contains(c.message)) << e.description().toStdString();
                EXPECT_EQ(setting("InterchageControlNoIndex"), before);
            }
        }
        exec(c.undo);
    }
}

// Every golden document keeps the guide's structural rules.
TEST(GoldenDocuments, FollowTheGuide)
{
    const QDir dir(testsupport::sourceDir() + "/claimfile/tests/golden");
    const auto files = dir.entryList({"*.x12"}, QDir::Files);
    EXPECT_GE(files.size(), 15);
    for (const QString& f : files)
        EXPECT_EQ(checkGuideRules(testsupport::readLatin1(dir.filePath(f))), QStringList())
            << f.toStdString();
}

// The checker refuses the forms that once passed both the writer and itself.
TEST(GuideRules, RefuseWhatTheGuideDoesNot)
{
    const QDir dir(testsupport::sourceDir() + "/claimfile/tests/golden");
    const QString dependant = testsupport::readLatin1(dir.filePath("dependant.x12"));
    const QString other = testsupport::readLatin1(dir.filePath("other_coverage.x12"));
    QString manyTeeth = dependant;
    manyTeeth.replace("CLM*CLM0001*50***11::1*Y*A*Y*Y~\n",
                      "CLM*CLM0001*50***11::1*Y*A*Y*Y~\n" + QString("DN2*1*M~\n").repeated(36));
    manyTeeth.replace("SE*34*", "SE*70*");
    struct Case
    {
        QString document;
        const char* from;
        const char* to;
        const char* rule;
    } cases[] = {
        {dependant, "PAT*19~", "PAT*21~", "PAT01 must be a relationship code"},
        {dependant, "*6***CI~", "*6***MA~", "SBR09 must be a claim filing indicator"},
        {dependant, "Y*A*Y*Y~", "Y*A*Y*Y**AP~", "CLM11-1 must be a related-causes code"},
        {dependant, "CLM*CLM0001*50*", "CLM*CLM0001*150*", "CLM02 must equal the sum"},
        {dependant, "NM1*QC*1*SMITH*AMY", "NM1*QC*1*SMITH *AMY", "a value ends in a blank"},
        {dependant, "XX*1679576722", "XX*1679576720", "NM109 is no valid NPI"},
        {manyTeeth, "", "", "at most 35 DN2"},
        {other, "NM1*FA*2*LAKESIDE SURGERY CENTER*****24*364455667~",
         "NM1*77*2*LAKESIDE SURGERY CENTER~", "NM101 is no entity of the dental claim"},
        {other, "*****24*364455667~\n", "*****24*364455667~\nN3*5 FAIR ROAD~\n",
         "the service facility has no address"},
        {other, "NM1*FA*2*LAKESIDE SURGERY CENTER*****24*364455667~",
         "NM1*FA*2*LAKESIDE SURGERY CENTER~", "the service facility needs NM102 2"},
        {other, "SBR*S*19*G-77*WIDGET UNION*****CI~\nOI***Y***Y~\n",
         "SBR*S*19*G-77*WIDGET UNION*****CI~\n", "OI follows the other subscriber's SBR"},
        {other, "SBR*S*19*", "SBR*S*21*", "SBR02 of another plan"},
        {other, "MI*BM-4471~", "ZZ*BM-4471~", "the other subscriber's NM1*IL"},
        {other, "PI*60099~", "~", "the other payer's NM1*PR"},
    };
    for (const auto& c : cases) {
        if (*c.from) {
            ASSERT_EQ(checkGuideRules(c.document), QStringList());
        }
        QString broken = c.document;
        if (*c.from) {
            ASSERT_TRUE(broken.contains(c.from)) << c.from;
            broken.replace(c.from, c.to);
        }
        const QStringList errors = checkGuideRules(broken);
        EXPECT_TRUE(errors.join('\n').contains(c.rule)) << c.rule << "\n"
                                                        << errors.join('\n').toStdString();
    }
}
