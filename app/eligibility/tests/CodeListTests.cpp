#include "app/eligibility/X12Codes.h"
#include "app/eligibility/tests/EligibilityFixture.h"

using namespace x12codes;

TEST(CodeLists, LookUpsByExactCode)
{
    struct Case
    {
        QString (*list)(const QString&);
        const char* code;
        QString description;
    } cases[] = {
        {EligibilityOrBenefit, "C", "Deductible"},
        {EligibilityOrBenefit, "c", ""}, // letter case counts
        {EligibilityOrBenefit, "6", "Inactive"},
        {EligibilityOrBenefit, "", ""},
        {CoverageLevel, "IND", "Individual"},
        {CoverageLevel, "EMP", ""}, // not in this list
        {ServiceType, "30", "Health Benefit Plan Coverage"},
        {ServiceType, " 30", ""},
        {ServiceType, "29", ""},
        {ServiceType, "58", "Cabulance"},
        {ServiceType, "BS", "Invasive Procedures"},
        {InsuranceType, "14", "No-fault Insurance including Auto is Primary"},
        {InsuranceType, "47", "Other Liability Insurance is Primary"},
        {InsuranceType, "15", QString::fromUtf8("Medicare Secondary Worker\u2019s Compensation")},
        {InsuranceType, "16",
         "Medicare Secondary Public Health Service (PHS)or Other Federal Agency"},
        {TimePeriod, "36", "Admisson"},
        {QuantityQualifier, "S8", "Low Value"},
        {QuantityQualifier, "S7", "High Value"},
        {YesNo, "U", "Unknown"},
        {ReferenceQualifier, "6P", "Group Number"},
        {DateTimeQualifier, "435", "Admission"},
        {DateTimeQualifier, "291", ""},
        {EntityIdentifier, "PRP", "Primary Payer"},
        {EntityIdentifier, "03", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.list(c.code), c.description) << c.code;
}

TEST(CodeLists, TheServiceTypesOfTheRequest)
{
    const auto types = serviceTypes();
    ASSERT_EQ(types.size(), 142u);
    EXPECT_STREQ(types.front().code, "1");
    EXPECT_STREQ(types.back().code, "BS");
    int longest = 0;
    for (const Code& t : types) {
        EXPECT_STRNE(t.code, "29");
        EXPECT_STRNE(t.code, "31");
        longest = std::max(longest, int(QString::fromUtf8(t.description).size()));
    }
    EXPECT_EQ(longest, 57); // A2
    EXPECT_EQ(InsuranceType("13").size(), 127);
    EXPECT_EQ(ServiceType("A2").size(), 57);
}
