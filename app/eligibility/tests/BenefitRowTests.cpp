#include "app/eligibility/mEligibility.h"
#include "app/eligibility/tests/EligibilityFixture.h"
#include "app/shell/mGlobals.h"
#include "clearinghouse/CXMLX12.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/xml/Xml.h"

#include <QLocale>

using mEligibility::Benefit;

namespace {

const QString kIsa = "ISA*00*          *00*          *ZZ*A              *ZZ*B              "
                     "*261219*0830*U*00401*000000001*0*P*:~";

// The converted segments of `x12` (without ISA); the position starts on the first EB.
struct Converted
{
    explicit Converted(const QString& segments)
    {
        CXMLX12().ConvertToXML(kIsa + segments, 1, 3, doc);
        position = doc.document_element().child("EB");
    }
    pugi::xml_document doc;
    pugi::xml_node position;
};

Benefit eb(const QStringList& e)
{
    Benefit b;
    QString* fields[] = {&b.eb01, &b.eb02, &b.eb03, &b.eb04, &b.eb05, &b.eb06,
                         &b.eb07, &b.eb08, &b.eb09, &b.eb10, &b.eb11, &b.eb12};
    for (int i = 0; i < e.size() && i < 12; ++i)
        *fields[i] = e[i];
    return b;
}

class BenefitRows : public DatabaseTest
{
protected:
    QStringList rowsOf(const Benefit& b)
    {
        exec("DELETE FROM EligBenefitsTemp");
        pugi::xml_node none;
        mEligibility::AddBenefitRows(*context.connection, none, b);
        return benefitRows();
    }
    QStringList rowsOf(const QString& segments)
    {
        exec("DELETE FROM EligBenefitsTemp");
        Converted c(segments);
        pugi::xml_node& p = c.position;
        mEligibility::Benefit b;
        b.eb01 = xml::attr(p, "EB01");
        b.eb03 = xml::attr(p, "EB03");
        mEligibility::AddBenefitRows(*context.connection, p, b);
        stoppedAt = p ? QString::fromUtf8(p.name()) : QString("nothing");
        return benefitRows();
    }
    QString stoppedAt;
};

} // namespace

TEST_F(BenefitRows, RowsOfOneSegment)
{
    struct Case
    {
        const char* what;
        QStringList eb; // EB01 .. EB12
        QStringList rows;
    } cases[] = {
        {"deductible with level and period",
         {"C", "IND", "35", "", "PPO PLAN", "23", "50"},
         {"Dental Care: PPO PLAN|Deductible|$50.00",
          "Dental Care: PPO PLAN|Coverage Level|Individual",
          "Dental Care: PPO PLAN|Time Period|Calendar Year"}},
        {"co-insurance is a percent of EB08",
         {"A", "", "23", "", "", "", "75", ".2"},
         {"Diagnostic Dental|Co-Insurance|20.00%"}},
        {"co-insurance of 0",
         {"A", "", "23", "", "", "", "", "0"},
         {"Diagnostic Dental|Co-Insurance|"}},
        {"co-insurance blank",
         {"A", "", "23", "", "", "", "", " "},
         {"Diagnostic Dental|Co-Insurance|"}},
        {"EB07 0 is no amount",
         {"C", "", "30", "", "", "", "0"},
         {"Health Benefit Plan Coverage|Deductible|"}},
        {"EB07 0.00 is zero",
         {"C", "", "30", "", "", "", "0.00"},
         {"Health Benefit Plan Coverage|Deductible|$0.00"}},
        {"EB08 is not looked at for others",
         {"C", "", "30", "", "", "", "", ".5"},
         {"Health Benefit Plan Coverage|Deductible|"}},
        {"insurance type as the title",
         {"1", "", "", "HM"},
         {"Health Maintenance Organization (HMO)|Active Coverage|",
          "Health Maintenance Organization (HMO)|Insurance Type|Health Maintenance Organization "
          "(HMO)"}},
        {"no title at all", {"1"}, {"|Active Coverage|"}},
        {"unknown service type", {"1", "", "ZZ", "", "GOLD PLAN"}, {"GOLD PLAN|Active Coverage|"}},
        {"quantity",
         {"F", "", "41", "", "", "", "", "", "S7", "19"},
         {"Routine (Preventive) Dental|Limitations|", "Routine (Preventive) Dental|High Value|19"}},
        {"unknown quantity qualifier",
         {"F", "", "41", "", "", "", "", "", "ZZ", "3"},
         {"Routine (Preventive) Dental|Limitations|", "Routine (Preventive) Dental||3"}},
        {"indicators",
         {"1", "", "35", "", "", "99", "", "", "", "", "W", "W"},
         {"Dental Care|Active Coverage|", "Dental Care|Time Period|",
          "Dental Care|In Plan Network|W", "Dental Care|Authorization Required|"}},
        {"indicators known",
         {"1", "", "35", "", "", "", "", "", "", "", "Y", "N"},
         {"Dental Care|Active Coverage|", "Dental Care|In Plan Network|No",
          "Dental Care|Authorization Required|Yes"}},
        {"a title with an apostrophe",
         {"1", "", "", "", "O'NEIL PLAN"},
         {"O'NEIL PLAN|Active Coverage|"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(eb(c.eb)), c.rows) << c.what;

    // The same rows for a German user: only the amounts change their form.
    const std::pair<QString, QString> german[] = {{"$50.00", QString::fromUtf8("50,00\u00a0€")},
                                                  {"$0.00", QString::fromUtf8("0,00\u00a0€")},
                                                  {"20.00%", "20,00%"}};
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases) {
        QStringList rows = c.rows;
        for (QString& r : rows)
            for (const auto& [us, de] : german)
                r.replace(us, de);
        EXPECT_EQ(rowsOf(eb(c.eb)), rows) << c.what << " (de_DE)";
    }
}

TEST_F(BenefitRows, AmountsFollowTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(mEligibility::BenefitAmount(eb({"C", "", "", "", "", "", "1500.5"})),
              QLocale().toCurrencyString(1500.5));
    EXPECT_TRUE(
        mEligibility::BenefitAmount(eb({"C", "", "", "", "", "", "1500.5"})).contains("1.500,50"));
    EXPECT_EQ(mEligibility::BenefitAmount(eb({"A", "", "", "", "", "", "", ".25"})), "25,00%");
    // A comma is no decimal point of the answer, whatever the locale.
    EXPECT_THROW(mEligibility::BenefitAmount(eb({"C", "", "", "", "", "", "12,5"})), MvError);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(mEligibility::BenefitAmount(eb({"C", "", "", "", "", "", "1500.5"})), "$1,500.50");
    EXPECT_THROW(mEligibility::BenefitAmount(eb({"A", "", "", "", "", "", "", "abc"})), MvError);
}

TEST_F(BenefitRows, ValuesAreCutAndStoredAsTheyAre)
{
    pugi::xml_node none;
    mEligibility::AddBenefitRow(*context.connection, "DR. O'BRIEN'S PLAN", "Message",
                                QString(300, 'X'));
    EXPECT_EQ(scalar("SELECT length(InfoValue) FROM EligBenefitsTemp").toInt(), 255);
    EXPECT_EQ(scalar("SELECT InfoTitle FROM EligBenefitsTemp").toString(), "DR. O'BRIEN'S PLAN");
}

TEST_F(BenefitRows, Companions)
{
    struct Case
    {
        const char* what;
        QString segments;
        QStringList rows;
        QString stoppedAt;
    } cases[] = {
        {"references, dates, messages",
         "EB*1**35~HSD*VS*2~REF*18*PLAN 7~REF*ZZ*X~DTP*348*D8*20260101~AAA*N**42~MSG*HELLO~"
         "III*ZZ*1~EB*C~",
         {"Dental Care|Active Coverage|", "Dental Care|Plan Number|PLAN 7", "Dental Care||X",
          "Dental Care|Benefit Begin|20260101", "Dental Care|Message|HELLO"},
         "EB"},
        {"an entity inside LS and LE",
         "EB*L**35~LS*2120~NM1*P3*1*SMITH*JOHN*A~N3*1 "
         "MAIN~N4*AUSTIN*TX~PER*IC~PRV*PE~LE*2120~EB*C~",
         {"Dental Care|Primary Care Provider|", "Dental Care|Primary Care Provider|SMITH, JOHN A"},
         "EB"},
        {"an organisation",
         "EB*U~LS*2120~NM1*PR*2*ACME DENTAL~LE*2120~",
         {"|Contact Following Entity for Eligibility or Benefit Information|",
          "|Payer|ACME DENTAL"},
         "nothing"},
        {"a second entity ends the companions",
         "EB*U~LS*2120~NM1*PR*2*FIRST~PER*IC~NM1*P3*1*SECOND~LE*2120~EB*C~",
         {"|Contact Following Entity for Eligibility or Benefit Information|", "|Payer|FIRST"},
         "NM1"},
        {"NM1 segments that follow directly are passed over",
         "EB*U~LS*2120~NM1*PR*2*FIRST~NM1*P3*1*SECOND~LE*2120~EB*C~",
         {"|Contact Following Entity for Eligibility or Benefit Information|", "|Payer|FIRST"},
         "EB"},
        {"LS as the last element", "EB*1~LS*2120", {"|Active Coverage|"}, "nothing"},
        {"the next benefit directly", "EB*1~EB*C~", {"|Active Coverage|"}, "EB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowsOf(c.segments), c.rows) << c.what;
        EXPECT_EQ(stoppedAt, c.stoppedAt) << c.what;
    }
}

TEST_F(BenefitRows, AMissingRequiredElementStopsTheBenefit)
{
    for (const char* segments :
         {"EB*1~REF**X~", "EB*1~DTP*348~", "EB*1~MSG~", "EB*1~LS~NM1**2*X~"}) {
        exec("DELETE FROM EligBenefitsTemp");
        Converted c(segments);
        EXPECT_THROW(mEligibility::AddBenefitRows(*context.connection, c.position, eb({"1"})),
                     MvError)
            << segments;
        EXPECT_EQ(benefitRows(), QStringList{"|Active Coverage|"}) << segments;
    }
}
