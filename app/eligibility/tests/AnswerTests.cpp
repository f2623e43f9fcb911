#include "app/eligibility/mEligibility.h"
#include "app/eligibility/tests/EligibilityFixture.h"
#include "app/shell/mGlobals.h"
#include "clearinghouse/CXMLX12.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

using mEligibility::Subscriber;

namespace {

const QString kHead =
    "ISA*00*          *00*          *ZZ*A              *ZZ*B              *261219*0830*U*00401*"
    "000000001*0*P*:~\r\nGS*HB*A*B*20261219*0830*1*X*004010X092A1~\r\nST*271*0001~\r\n"
    "BHT*0022*11*1*20261219*0830~\r\nHL*1**20*1~\r\nNM1*PR*2*NORTHWIND*****PI*60054~\r\n"
    "HL*2*1*21*1~\r\nNM1*1P*2*BRIGHT SMILE*****FI*741852963~\r\nHL*3*2*22*0~\r\n"
    "TRN*2*100001*9MARVOSSEDI~\r\n";
const QString kTail = "SE*20*0001~\r\nGE*1*1~\r\nIEA*1*000000001~\r\n";

class Answer : public DatabaseTest
{
protected:
    Subscriber read(const QString& subscriberLoop)
    {
        pugi::xml_document doc;
        CXMLX12().ConvertToXML(kHead + subscriberLoop + kTail, 1, 3, doc);
        return mEligibility::ReadEligibilityAnswer(*context.connection, doc);
    }
};

QString fields(const Subscriber& s)
{
    return QStringList{s.lastName,      s.firstName,      s.middleName,     s.address1,  s.address2,
                       s.city,          s.state,          s.zipCode,        s.birthDate, s.sex,
                       s.effectiveDate, s.expirationDate, s.planDescription}
        .join("|");
}

} // namespace

TEST_F(Answer, TheSubscriberAndHisBenefits)
{
    exec("INSERT INTO EligBenefitsTemp (InfoTitle, InfoDesc, InfoValue) VALUES ('OLD', 'x', 'y')");
    const Subscriber s = read("NM1*IL*1*OKONKWO*ADA*N***MI*NW100200~REF*6P*G1~N3*3 ELM ST*APT 2~"
                              "N4*SPRINGFIELD*IL*62704~PER*IC**TE*1~DMG*D8*19780412*F~INS*Y*18~"
                              "DTP*307*RD8*20260101-20261231~EB*1*FAM*35*C1*PPO GOLD~"
                              "DTP*348*D8*20260101~EB*C*IND*35***23*50~EB*A*IND*25*****.2~"
                              "MSG*NOTE~");
    EXPECT_EQ(fields(s), "OKONKWO|ADA|N|3 ELM ST|APT 2|SPRINGFIELD|IL|62704|19780412|F|20260101|"
                         "20261231|PPO GOLD");
    EXPECT_EQ(
        benefitRows(),
        (QStringList{"Dental Care: PPO GOLD|Active Coverage|",
                     "Dental Care: PPO GOLD|Coverage Level|Family",
                     "Dental Care: PPO GOLD|Insurance Type|Commercial",
                     "Dental Care: PPO GOLD|Benefit Begin|20260101",
                     "Dental Care|Deductible|$50.00", "Dental Care|Coverage Level|Individual",
                     "Dental Care|Time Period|Calendar Year", "Restorative|Co-Insurance|20.00%",
                     "Restorative|Coverage Level|Individual", "Restorative|Message|NOTE"}));
}

TEST_F(Answer, WhatTheWalkReads)
{
    struct Case
    {
        const char* what;
        QString loop;
        QString fields;
        int rows;
    } cases[] = {
        {"eligibility range, plan date and plan end",
         "NM1*IL*1*A*B~DTP*307*RD8*20260101-20261231~DTP*291*D8*20260201~DTP*347*D8*20270101~",
         "A|B|||||||||20260201|20270101|", 0},
        {"a short eligibility text sets neither date", "NM1*IL*1*A*B~DTP*307*RD8*2026-01~",
         "A|B|||||||||2026-01||", 0},
        {"state and zip only with N402", "NM1*IL*1*A*B~N3*1 MAIN~N4*AUSTIN~EB*1~",
         "A|B||1 MAIN||AUSTIN|||||||", 1},
        {"AAA then PER after the address stops the walk",
         "NM1*IL*1*A*B~N3*1 MAIN~AAA*Y**42~PER*IC~DMG*D8*19800101*M~EB*1~", "A|B||1 MAIN|||||||||",
         0},
        {"an HSD before the first EB stops the walk",
         "NM1*IL*1*A*B~DMG*D8*19800101*M~INS*Y~HSD*VS~EB*1~", "A|B|||||||19800101|M|||", 0},
        {"the first EB05 is the plan", "NM1*IL*1*A*B~EB*1****PLAN A~EB*1****PLAN B~",
         "A|B|||||||||||PLAN A", 2},
        {"an empty EB05 is passed over", "NM1*IL*1*A*B~EB*1~EB*1****PLAN B~",
         "A|B|||||||||||PLAN B", 2},
        {"a dependant loop is not read", "NM1*IL*1*A*B~HL*4*3*23*0~NM1*03*1*C*D~EB*1~",
         "A|B|||||||||||", 0},
        {"no subscriber", "NM1*03*1*C*D~EB*1~", "||||||||||||", 0},
    };
    for (const Case& c : cases) {
        const Subscriber s = read(c.loop);
        EXPECT_EQ(fields(s), c.fields) << c.what;
        EXPECT_EQ(benefitRows().size(), c.rows) << c.what;
    }
}

TEST_F(Answer, AMissingNameStopsTheShowing)
{
    EXPECT_THROW(read("NM1*IL*1*A~"), MvError);
    EXPECT_THROW(read("NM1*IL*1*A*B~N3~"), MvError);
    EXPECT_THROW(read("NM1*IL*1*A*B~DTP*307~"), MvError);
}

TEST(AnswerTexts, DatesAndSex)
{
    EXPECT_EQ(mEligibility::displayDate("19780412"), "04/12/1978");
    EXPECT_EQ(mEligibility::displayDate("1978041"), "");
    EXPECT_EQ(mEligibility::sexText("m"), "MALE");
    EXPECT_EQ(mEligibility::sexText("F"), "FEMALE");
    EXPECT_EQ(mEligibility::sexText("U"), "");
    EXPECT_EQ(mEligibility::sexText("MM"), "");
}
