#include "app/eligibility/EligibilityRequest.h"
#include "app/eligibility/tests/EligibilityFixture.h"
#include "platform/com/MvError.h"

using namespace mEligibility;

TEST(EligibilityRequestPath, TheQueryByteForByte)
{
    EligibilityRequest r;
    r.userName = "DENTAL1";
    r.password = "p&s=w+d %";
    r.payerId = "60054";
    r.providerId = "741852963";
    r.memberNo = "12345";
    r.groupNo = "G1";
    r.birthDate = requestDate("4/7/1978");
    r.sex = "F";
    r.memberLastName = "O NEIL";
    r.memberFirstName = "ANN";
    r.memberSSN = "123456789";
    r.serviceType = "30";
    r.eligibilityDate = requestDate("12/19/2026");
    r.providerType = "PE";
    r.providerCode = "X1";
    EXPECT_EQ(
        EligibilityPagePath(r),
        "/QlvHIPAAEng/QlvEligibilityChkWS.asp?txtUsername=DENTAL1&txtPassword=p%26s%3Dw%2Bd%20%25"
        "&txtPayerID=60054&txtProviderID=741852963&txtSubscriberID=12345G1&txtDependentID="
        "&txtResponseTypeID=0&BirthDate=19780407&Sex=F&MemberLastName=O%20NEIL"
        "&MemberFirstName=ANN&DependentLastName=&DependentFirstName=&MemberSSN=123456789"
        "&ServiceType=30&EligibilityDate=20261219&ProviderType=PE&ProviderTypeQual=9K"
        "&ProviderIdentifier=X1&GroupNumber=G1");

    EligibilityRequest empty;
    empty.memberNo = "12345";
    EXPECT_EQ(EligibilityPagePath(empty),
              "/QlvHIPAAEng/QlvEligibilityChkWS.asp?txtUsername=&txtPassword=&txtPayerID="
              "&txtProviderID=&txtSubscriberID=12345&txtDependentID=&txtResponseTypeID=0"
              "&BirthDate=&Sex=&MemberLastName=&MemberFirstName=&DependentLastName="
              "&DependentFirstName=&MemberSSN=&ServiceType=&EligibilityDate=&ProviderType="
              "&ProviderTypeQual=9K&ProviderIdentifier=&GroupNumber=");
}

TEST(EligibilityRequestPath, Dates)
{
    EXPECT_EQ(requestDate(""), "");
    EXPECT_EQ(requestDate("  "), "");
    EXPECT_EQ(requestDate("01/02/2003"), "20030102");
    EXPECT_EQ(requestDate("1/2/2003"), "20030102");
}

TEST(EligibilityReplyEnvelope, Reading)
{
    EligibilityReply r;
    ASSERT_TRUE(ReadEligibilityReply(
        "<Response Code=\"0\"><XMLResponse><Text>Active Coverage</Text><Code>1</Code>"
        "</XMLResponse><X12Response>ISA*00~</X12Response></Response>",
        r));
    EXPECT_EQ(r.code, "0");
    EXPECT_EQ(r.statusText, "Active Coverage");
    EXPECT_EQ(r.statusCode, "1");
    EXPECT_TRUE(r.hasX12);
    EXPECT_EQ(r.x12, "ISA*00~");

    ASSERT_TRUE(ReadEligibilityReply("<R Code=\"-2\" Description=\"No such payer\"/>", r));
    EXPECT_EQ(r.code, "-2");
    EXPECT_EQ(r.description, "No such payer");

    ASSERT_TRUE(ReadEligibilityReply(
        "<R Code=\"0\"><XMLResponse><Text>T</Text><Code>6</Code></XMLResponse></R>", r));
    EXPECT_FALSE(r.hasX12);
    EXPECT_EQ(r.statusCode, "6");

    EXPECT_FALSE(ReadEligibilityReply("ErrNo: 500 - oops", r));
    EXPECT_FALSE(ReadEligibilityReply("", r));
    EXPECT_THROW(ReadEligibilityReply("<R/>", r), MvError);
    EXPECT_THROW(ReadEligibilityReply("<R Code=\"0\"/>", r), MvError);
}

TEST(EligibilityStatus, ColoursByStatus)
{
    struct Case
    {
        const char* code;
        QColor colour;
        bool positive;
    } cases[] = {
        {"1", QColor(0, 0, 255), true},   {"6", QColor(192, 64, 0), true},
        {"64", QColor(255, 0, 0), false}, {"67", QColor(255, 0, 0), false},
        {"", QColor(255, 0, 0), false},   {"75", QColor(255, 0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusColor(c.code), c.colour) << c.code;
        EXPECT_EQ(isPositiveStatus(c.code), c.positive) << c.code;
    }
}
