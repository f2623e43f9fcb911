#include "claimfile/BatchInterchangeBuilder.h"
#include "claimfile/BuildState.h"
#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/ClaimVariableMap.h"
#include "claimfile/VasquilSettings.h"
#include "claimfile/tests/ClaimFixture.h"
#include "platform/com/MvError.h"

#include <gtest/gtest.h>

namespace {

db::Recordset oneRow(const QStringList& fields, const QVariantList& row)
{
    return db::Recordset(fields, {row});
}

std::string errorOf(const ClaimVariableMap& map, const BuildState& state, const QString& name)
{
    try {
        map.GetClaimVariable(state, name);
    } catch (const MvError& e) {
        return e.description().toStdString();
    }
    return "no error";
}

} // namespace

TEST(ClaimVariableMap, HoldsEveryVariable)
{
    ClaimVariableMap map;
    map.LoadVariableMap();
    EXPECT_EQ(map.size(), 103);
    EXPECT_EQ(map.column("v2000B_SBR02"), "InsuredPatientRelation");
    EXPECT_EQ(map.column("v2000C_PAT01"), "InsuredPatientRelation");
    EXPECT_EQ(map.column("v2300_CLM08"), "Signature");
    EXPECT_EQ(map.column("v2400_TOO03_05"), "ToothSurface5");
}

TEST(ClaimVariableMap, ValuesReadAsTheDocumentWritesThem)
{
    struct Case
    {
        const char* column;
        QVariant stored;
        const char* text;
    } cases[] = {
        {"ClaimTotal", qlonglong(1234500), "123.45"},
        {"ClaimTotal", qlonglong(1000000), "100"},
        {"Charges", qlonglong(5), "0.0005"},
        {"AmountPaid", QVariant(), ""},
        {"ActualServices", 1, "True"},
        {"OrthTreatment", 0, "False"},
        {"ReferralDate", "2026-02-03 00:00:00", "20260203"},
        {"PriorPlacementDate", "02/03/2026", "20260203"},
        {"ServiceDate", "2026-02-03", "20260203"},
        {"ServiceDate", "not a date", ""},
        {"Quantity", 2.5, "2.5"},
        {"Quantity", 1, "1"},
        {"SecondaryInsuredID", QVariant(), ""},
        {"ClaimNumber", " A-1 ", " A-1 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaimVariableMap::valueText(c.column, c.stored).toStdString(), c.text)
            << c.column << " " << c.stored.toString().toStdString();
}

TEST(ClaimVariableMap, LineSuffixAndErrors)
{
    ClaimVariableMap map;
    map.LoadVariableMap();
    BuildState state;
    state.oClaimRows =
        oneRow({"ClaimNumber", "InsuredSSNCode", "PrimaryMissingTeeth"}, {"C1", "SY", "0,19"});
    state.oLineRows = oneRow({"Charges", "ProcedureCode"}, {qlonglong(1200000), "D2150"});

    EXPECT_EQ(map.GetClaimVariable(state, "v2010BA_NM107"), "");
    EXPECT_EQ(map.GetClaimVariable(state, "v2010BA_REF01_1"), "SY");
    EXPECT_EQ(map.GetClaimVariable(state, "v2300_DN2_2"), "0,19");
    EXPECT_EQ(errorOf(map, state, "v2010ba_nm103"),
              "Item cannot be found in the collection corresponding to the requested name or "
              "ordinal.. Variable Name: v2010ba_nm103");

    state.lngCurrentLine = 12;
    EXPECT_EQ(map.GetClaimVariable(state, "v2400_SV302_12"), "120");
    EXPECT_EQ(map.GetClaimVariable(state, "v2400_SV303_12"), "");
    state.lngCurrentLine = 1;
    EXPECT_EQ(map.GetClaimVariable(state, "v2400_SV301_02_1"), "D2150");
    // A claim name asked while a line is written loses its last characters.
    EXPECT_NE(errorOf(map, state, "v2300_CLM01").find("Variable Name: v2300_CLM"),
              std::string::npos);
}

class ClaimVariablesFromDatabase : public ClaimFixture
{
};

// Every variable that the loops ask for resolves to the value of the claim's own rows.
TEST_F(ClaimVariablesFromDatabase, ResolveToTheClaimAndLineValues)
{
    const int claim = addClaim({{"PatientID", kDependant},
                                {"InsuredPatientRelation", "19"},
                                {"SecondaryInsuredID", 123},
                                {"CondRelAutoAccident", 1},
                                {"CondRelAutoAccidentState", "IL"},
                                {"CondRelAutoAccidentDate", "2026-11-30 00:00:00"},
                                {"ReferralDate", "2026-11-20 00:00:00"},
                                {"OrthTreatment", 1},
                                {"OrthMonthRemaining", 12},
                                {"PermanentMissingTeeth", "0,31"},
                                {"AmountPaid", 250000},
                                {"Remarks", "SEE X-RAY"},
                                {"OtherFacilityType", "77"},
                                {"OtherFacilityName", "Mobile Unit"},
                                {"OtherFacilityCity", "Peoria"},
                                {"OtherFacilityIDQualifier", "24"},
                                {"OtherFacilityID", "123456789"}});
    addLine(claim, 4,
            {{"ToothNumber", "3"},
             {"ToothSurface1", "M"},
             {"ProcedureModifier1", "TC"},
             {"OralCavityArea1", "01"},
             {"PriorPlacementDate", "2020-05-06 00:00:00"},
             {"Quantity", 2},
             {"Charges", 1234500}});

    ClaimVariableMap map;
    map.LoadVariableMap();
    // The builder leaves the claim's rows behind; look at them from their first rows.
    ClaimDocumentWriter writer;
    VasquilSettings settings;
    BatchInterchangeBuilder builder(writer, map, settings);
    writer.OpenClaimDocument("jdoe");
    builder.setClock([] { return fixedNow(); });
    QString no;
    builder.BuildBatchInterchange(batchID_, no);
    BuildState state = builder.state();
    state.oClaimRows.moveFirst();
    state.oLineRows.moveFirst();
    state.lngCurrentLine = 0;

    struct Case
    {
        const char* variable;
        const char* value;
    } claimCases[] = {
        {"v2000B_SBR01", "P"},
        {"v2000B_SBR02", "19"},
        {"v2000B_SBR03", "GRP100"},
        {"v2000B_SBR04", "Acme Widgets"},
        {"v2000B_SBR06", "123"},
        {"v2000B_SBR09", "CI"},
        {"v2010BA_NM102", "1"},
        {"v2010BA_NM103", "Smith"},
        {"v2010BA_NM104", "John"},
        {"v2010BA_NM109", "W123456789"},
        {"v2010CA_NM104", "Amy"},
        {"v2010CA_NM109", "W123456701"},
        {"v2010CA_DMG02", "20120704"},
        {"v2010CA_DMG03", "F"},
        {"v2010BA_DMG02", "19700315"},
        {"v2010BA_REF02_1", "111223333"},
        {"v2010CA_REF02", "111224444"},
        {"v2300_CLM02", "123.45"},
        {"v2300_CLM05_01", "11"},
        {"v2300_CLM07", "A"},
        {"v2300_CLM09", "Y"},
        {"v2300_CLM19", "True"},
        {"CondRelAutoAccident", "True"},
        {"CondRelEmployment", "False"},
        {"v2300_CLM11_04", "IL"},
        {"v2300_DTP03_439_1", "20261130"},
        {"v2300_DTP03_330_1", "20261120"},
        {"v2300_DTP03_452_1", ""},
        {"v2300_DN102", "12"},
        {"v2300_DN103", "True"},
        {"v2300_DN2_1", "0,31"},
        {"v2300_AMT02_F5", "25"},
        {"v2300_NTE02_1", "SEE X-RAY"},
        {"v2310B_NM103", "Molar"},
        {"v2310B_NM107", "Jr"},
        {"v2310B_NM108", "34"},
        {"v2310B_NM109", "987654321"},
        {"v2310B_PRV03", "1223G0001X"},
        {"v2310C_NM101", "77"},
        {"v2310C_NM103", "Mobile Unit"},
        {"v2310C_N401", "Peoria"},
        {"v2310C_NM108", "24"},
        {"v2310C_NM109", "123456789"},
    };
    for (const auto& c : claimCases)
        EXPECT_EQ(map.GetClaimVariable(state, c.variable).toStdString(), c.value) << c.variable;

    state.lngCurrentLine = 1;
    const Case lineCases[] = {
        {"v2400_SV301_02_1", "D0120"},
        {"v2400_SV301_03_1", "TC"},
        {"v2400_SV302_1", "123.45"},
        {"v2400_SV304_01_1", "01"},
        {"v2400_SV306_1", "2"},
        {"v2400_DTP03_472_1", "20261201"},
        {"v2400_DTP03_441_1", "20200506"},
        {"v2400_REF02_6R_1", "4"},
        {"v2400_TOO02_1", "3"},
        {"v2400_TOO03_01_1", "M"},
        {"v2400_TOO03_02_1", ""},
    };
    for (const auto& c : lineCases)
        EXPECT_EQ(map.GetClaimVariable(state, c.variable).toStdString(), c.value) << c.variable;
}
