#include "app/eligibility/EligibilityInstall.h"
#include "app/eligibility/EligibilityPanel.h"
#include "app/eligibility/tests/EligibilityFixture.h"
#include "app/masterdata/members/MemberNumbersGrid.h"
#include "app/masterdata/members/MemberStore.h"
#include "app/masterdata/members/frmAdminMembers.h"
#include "platform/grid/DataGrid.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"
#include "ui/controls/ucValuedCombo.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QApplication>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QColor colourOf(QLabel* l)
{
    return l->palette().color(QPalette::WindowText);
}

} // namespace

TEST_F(PanelTest, PreparedLists)
{
    EXPECT_EQ(panel->cmbEligibilityPayers->DataValue(), "0");
    EXPECT_EQ(panel->cmbEligibilityPayers->DataText(), "<SELECT PAYER>");
    EXPECT_EQ(panel->cmbEligReqSex->count(), 3);
    EXPECT_FALSE(panel->cmbEligReqSex->Value());
    EXPECT_EQ(panel->cmbEligAdvOptServType->count(), 142);
    EXPECT_EQ(panel->cmbEligAdvOptServType->ValueText(), "30");
    panel->cmbEligAdvOptServType->setValue("1");
    EXPECT_EQ(panel->cmbEligAdvOptServType->Text(), "01, Medical Care");
    panel->cmbEligAdvOptServType->setValue("60");
    EXPECT_EQ(panel->cmbEligAdvOptServType->Text(), "60, General Benefits");
    EXPECT_EQ(panel->txtEligAdvOptEligDate->text(), QDate::currentDate().toString("MM/dd/yyyy"));
    EXPECT_FALSE(panel->cmbEligAdvOptProvFunc->Value());
    // Active billing and rendering providers by name, the DefaultETIN one chosen.
    EXPECT_EQ(panel->cmbEligAdvOptProvider->count(), 3);
    EXPECT_EQ(panel->cmbEligAdvOptProvider->ValueText(), "741852963");
    EXPECT_EQ(panel->cmbEligAdvOptProvider->Text(), "BRIGHT SMILE");

    CArdlow().SetMvSetting("DefaultETIN", "999");
    panel->PrepareEligibilityPanel();
    EXPECT_EQ(panel->cmbEligAdvOptProvider->Text(), "<SELECT A PROVIDER>");
}

TEST_F(PanelTest, AnActiveAnswerFillsThePanel)
{
    fillRequest(" act'ive1001 ", "grp500");
    panel->btnCheckEligibility->click();
    ASSERT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(panel->txtEligibilityMemberID->text(), "active1001");
    EXPECT_EQ(panel->lblEligibilityStatusResp->text(), "Active Coverage");
    for (QLabel* l : {panel->lblEligibilityStatusResp, panel->lblEligibilityPlanDesc,
                      panel->lblEligibilityEffectiveDate, panel->lblEligibilityExpirationDate})
        EXPECT_EQ(colourOf(l), QColor(0, 0, 255));
    EXPECT_EQ(panel->txtEligibilityLastName->text(), "RIVERA");
    EXPECT_EQ(panel->txtEligibilityFirstName->text(), "LENA");
    EXPECT_EQ(panel->txtEligibilityMiddleName->text(), "M");
    EXPECT_EQ(panel->txtEligibilityBirthDate->text(), "05/17/1980");
    EXPECT_EQ(panel->txtEligibilitySex->text(), "FEMALE");
    EXPECT_EQ(panel->txtEligibilityAddress2->text(), "APT 2");
    EXPECT_EQ(panel->txtEligibilityZipCode->text(), "62704");
    EXPECT_EQ(panel->lblEligibilityPlanDesc->text(), "PPO GOLD DENTAL");
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(panel->lblEligibilityEffectiveDate->text(), "01/01/" + year);
    EXPECT_EQ(panel->lblEligibilityExpirationDate->text(), "12/31/" + year);
    EXPECT_TRUE(panel->btnAddToMembers->isEnabled());
    EXPECT_TRUE(panel->btnCheckEligibility->isEnabled());

    // Grouped by title in ascending order, the first group open, rows as inserted.
    grid::DataGrid* g = panel->jsBenefits;
    ASSERT_GE(g->groupCount(), 5);
    QStringList titles;
    for (int i = 0; i < g->groupCount(); ++i)
        titles << g->group(i).text;
    QStringList sorted = titles;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(titles, sorted);
    EXPECT_TRUE(titles.contains("Dental Care: PPO GOLD DENTAL"));
    EXPECT_TRUE(g->isGroupExpanded(g->group(0).value));
    EXPECT_FALSE(g->isGroupExpanded(g->group(1).value));
    const int dental = int(titles.indexOf("Dental Care"));
    ASSERT_GE(dental, 0);
    QStringList rows;
    for (int r : g->group(dental).rows)
        rows << g->text(r, 1) + "=" + g->text(r, 2);
    EXPECT_EQ(rows.mid(0, 4), (QStringList{"Deductible=$50.00", "Coverage Level=Individual",
                                           "Time Period=Calendar Year", "In Plan Network=Yes"}));
    EXPECT_TRUE(rows.contains("Limitations=$1,500.00"));
    EXPECT_TRUE(rows.contains("Message=ANNUAL MAXIMUM PER MEMBER"));
    EXPECT_TRUE(rows.contains("Primary Care Provider=ALVAREZ, MARIA L"));

    // What travelled: the subscriber with its group, the password in the query.
    const QStringList q = lastQuery();
    EXPECT_TRUE(q.contains("txtSubscriberID=active1001grp500")) << q.join("|").toStdString();
    EXPECT_TRUE(q.contains("GroupNumber=grp500"));
    EXPECT_TRUE(q.contains("txtPassword=" + kPassword));
    EXPECT_TRUE(q.contains("txtProviderID=741852963"));
    // Typing the member number reset the service type to the general benefits.
    EXPECT_TRUE(q.contains("ServiceType=60"));
    EXPECT_TRUE(q.contains("ProviderTypeQual=9K"));
}

TEST_F(PanelTest, OtherAnswersByStatus)
{
    struct Case
    {
        const char* member;
        QString status;
        QColor colour;
        bool addEnabled;
        QString lastName;
    } cases[] = {
        {"INACTIVE2002", "Inactive", QColor(192, 64, 0), true, "BECKER"},
        {"DEPEND3003", "Active Coverage", QColor(0, 0, 255), true, "NAKATA"},
        {"NOBODY9", "Subscriber/Insured Not Found", QColor(255, 0, 0), false, ""},
    };
    for (const Case& c : cases) {
        fillRequest("ACTIVE1001", "GRP500");
        panel->btnCheckEligibility->click();
        ASSERT_FALSE(panel->txtEligibilityLastName->text().isEmpty());
        fillRequest(c.member);
        panel->btnCheckEligibility->click();
        EXPECT_TRUE(boxes->boxes.empty()) << c.member << boxTexts().join("|").toStdString();
        EXPECT_EQ(panel->lblEligibilityStatusResp->text(), c.status) << c.member;
        EXPECT_EQ(colourOf(panel->lblEligibilityStatusResp), c.colour) << c.member;
        EXPECT_EQ(colourOf(panel->lblEligibilityExpirationDate), c.colour) << c.member;
        EXPECT_EQ(panel->btnAddToMembers->isEnabled(), c.addEnabled) << c.member;
        // Nothing of the earlier answer stays.
        EXPECT_EQ(panel->txtEligibilityLastName->text(), c.lastName) << c.member;
        EXPECT_EQ(panel->txtEligibilityAddress2->text(), "") << c.member;
    }
    // The dependant's benefits are not the subscriber's: none are shown.
    fillRequest("DEPEND3003", "GRP500");
    panel->btnCheckEligibility->click();
    EXPECT_EQ(panel->jsBenefits->rowCount(), 0);
    EXPECT_EQ(panel->txtEligibilityFirstName->text(), "HIRO");
}

TEST_F(PanelTest, ARefusedAccountIsAskedAgainWithItsOwnRequest)
{
    int confirmations = 0;
    context.web.confirmAccountPassword = [&](QWidget*) {
        ++confirmations;
        return true;
    };
    ASSERT_TRUE(sim->setFault("/QlvHIPAAEng/QlvEligibilityChkWS.asp", "401", 0, 2));
    fillRequest("ACTIVE1001", "GRP500");
    panel->btnCheckEligibility->click();
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(eligibilityRequests(), 3);
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(panel->lblEligibilityStatusResp->text(), "Active Coverage");
    // Every attempt posts its own (empty) request, never the text an earlier one received.
    for (const auto& r : sim->requests())
        EXPECT_EQ(r.toObject().value("body").toString(), "");

    // Cancelled: "Invalid password", nothing else.
    boxes->boxes.clear();
    context.web.confirmAccountPassword = [](QWidget*) { return false; };
    ASSERT_TRUE(sim->setFault("/QlvHIPAAEng/QlvEligibilityChkWS.asp", "401", 0, 1));
    panel->btnCheckEligibility->click();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Source: Server authentication"));
    EXPECT_TRUE(boxes->boxes[0].text.contains("Description: Invalid password"));
    EXPECT_FALSE(panel->btnAddToMembers->isEnabled());
}

TEST_F(PanelTest, FailuresAndRefusalsAreToldWithoutThePassword)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        QStringList expected; // parts of the one box
        QStringList absent;
    } cases[] = {
        {"server error",
         [&] { sim->setFault("*", "500", 0, 1); },
         {"Source: Check Eligibility", "Description: ErrNo: 500"},
         {"Number:"}},
        {"not XML",
         [&] { sim->setFault("*", "badbody", 0, 1); },
         {"Description: Invalid Server Response."},
         {}},
        {"refused -2",
         [&] { sim->controlPost("eligibility", "code=-2&description=Payer%20offline&count=1"); },
         {"Source: Check Eligibility", "Description: Payer offline"},
         {"Number:"}},
        {"error 17",
         [&] { sim->controlPost("eligibility", "code=17&description=Busy&count=1"); },
         {"Number: 17", "Description: Busy"},
         {}},
    };
    for (const Case& c : cases) {
        boxes->boxes.clear();
        c.arrange();
        fillRequest("ACTIVE1001", "GRP500");
        panel->btnCheckEligibility->click();
        ASSERT_EQ(boxes->boxes.size(), 1u) << c.what;
        const QString text = boxes->boxes[0].text;
        for (const QString& part : c.expected)
            EXPECT_TRUE(text.contains(part)) << c.what << ": " << text.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(text.contains(part)) << c.what << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(kPassword)) << c.what;
        EXPECT_FALSE(text.contains("Pa%26ss")) << c.what;
        EXPECT_FALSE(panel->btnAddToMembers->isEnabled()) << c.what;
        EXPECT_TRUE(panel->btnCheckEligibility->isEnabled()) << c.what;
    }
}

TEST_F(PanelTest, ChecksBeforeSending)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        QString message;
        QWidget* focus;
    } cases[] = {
        {"no payer", [&] { panel->cmbEligibilityPayers->setDataValue("0"); },
         "Please select a valid Payer.", panel->cmbEligibilityPayers},
        {"member number of blanks and apostrophes",
         [&] { panel->txtEligibilityMemberID->setText(" '' "); },
         "Please type a valid Member Number.", panel->txtEligibilityMemberID},
        {"birth date", [&] { panel->txtEligReqBirthDate->setText("13/45/2001"); },
         "Please type a valid Birth Date.", panel->txtEligReqBirthDate},
        {"first name without last", [&] { panel->txtEligAdvOptMemFirst->setText("ANN"); },
         "Field: Member Last Name, is required.", panel->txtEligAdvOptMemLast},
        {"dependant last without first", [&] { panel->txtEligAdvOptDepLast->setText("ROE"); },
         "Field: Dependent First Name, is required.", panel->txtEligAdvOptDepFirst},
        {"SSN of eight", [&] { panel->txtEligAdvOptMemSSN->setText("12345678"); },
         "The member Member Social Security Number field length must be 9 digits.",
         panel->txtEligAdvOptMemSSN},
        {"SSN of ten", [&] { panel->txtEligAdvOptMemSSN->setText("1234567890"); },
         "Field: Member Social Security Number, maximun length exceed: 9",
         panel->txtEligAdvOptMemSSN},
        {"no service provider", [&] { panel->cmbEligAdvOptProvider->setValue("0"); },
         "Please select a Service Provider.", panel->cmbEligAdvOptProvider},
    };
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    for (const Case& c : cases) {
        panel->PrepareEligibilityPanel();
        fillRequest("ACTIVE1001");
        for (QLineEdit* b : {panel->txtEligAdvOptMemFirst, panel->txtEligAdvOptDepLast,
                             panel->txtEligAdvOptMemSSN, panel->txtEligReqBirthDate})
            b->clear();
        c.arrange();
        boxes->boxes.clear();
        const int before = eligibilityRequests();
        panel->btnCheckEligibility->click();
        EXPECT_EQ(boxTexts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(eligibilityRequests(), before) << c.what;
        EXPECT_TRUE(c.focus->hasFocus() || c.focus->isAncestorOf(QApplication::focusWidget()))
            << c.what;
    }
    // The missing provider opened the advanced options.
    EXPECT_TRUE(panel->advancedOptionsOpen());

    // Nine digits, and an empty birth date, pass.
    panel->PrepareEligibilityPanel();
    fillRequest("ACTIVE1001");
    panel->txtEligAdvOptMemSSN->setText("123456789");
    boxes->boxes.clear();
    panel->btnCheckEligibility->click();
    EXPECT_TRUE(boxes->boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_TRUE(lastQuery().contains("BirthDate="));
}

TEST_F(PanelTest, AdvancedOptionsOpenInStepsAndCloseAtOnce)
{
    std::vector<int> heights;
    EXPECT_FALSE(panel->advancedOptionsOpen());
    EXPECT_EQ(panel->lblShowEligAdvOptions->text(), "Show Advanced Options...");
    panel->ToggleAdvancedOptions();
    EXPECT_EQ(panel->requestHeight(), EligibilityPanel::kOpenHeight);
    EXPECT_EQ(panel->lblShowEligAdvOptions->text(), "Hide Advanced Options...");
    EXPECT_GT(panel->fraEligibilityRequest->height(), panel->fraEligibilityResponse->y());
    panel->ToggleAdvancedOptions();
    EXPECT_EQ(panel->requestHeight(), EligibilityPanel::kClosedHeight);
    EXPECT_EQ(panel->lblShowEligAdvOptions->text(), "Show Advanced Options...");

    // The main window's slots reach the panel.
    eligibility::install(context);
    const auto& views = context.eligibility;
    views.toggleEligibilityAdvancedOptions();
    EXPECT_TRUE(views.eligibilityAdvancedOptionsOpen());
}

TEST_F(PanelTest, ChangingTheMemberNumberResetsThePanel)
{
    fillRequest("ACTIVE1001", "GRP500");
    panel->txtEligReqBirthDate->setText("05/17/1980");
    panel->cmbEligReqSex->setValue("F");
    panel->btnCheckEligibility->click();
    ASSERT_TRUE(panel->btnAddToMembers->isEnabled());
    panel->txtEligAdvOptMemLast->setText("RIVERA");
    panel->txtEligAdvOptMemFirst->setText("LENA");
    panel->cmbEligAdvOptProvFunc->setValue("PE");
    panel->ToggleAdvancedOptions();

    panel->txtEligibilityMemberID->setText("ACTIVE1002");
    EXPECT_FALSE(panel->btnAddToMembers->isEnabled());
    EXPECT_EQ(panel->lblEligibilityStatusResp->text(), "");
    EXPECT_EQ(panel->txtEligibilityLastName->text(), "");
    EXPECT_EQ(panel->jsBenefits->rowCount(), 0);
    EXPECT_EQ(panel->txtEligReqGroupNo->text(), "");
    EXPECT_EQ(panel->txtEligReqBirthDate->text(), "");
    EXPECT_FALSE(panel->cmbEligReqSex->Value());
    EXPECT_EQ(panel->txtEligAdvOptMemLast->text(), "");
    EXPECT_EQ(panel->cmbEligAdvOptServType->ValueText(), "60");
    EXPECT_EQ(panel->cmbEligAdvOptProvFunc->ValueText(), "");
    EXPECT_FALSE(panel->advancedOptionsOpen());
    EXPECT_EQ(panel->cmbEligibilityPayers->DataValue(), QString::number(kPayer));
    EXPECT_EQ(panel->cmbEligAdvOptProvider->ValueText(), "741852963");
}

TEST_F(PanelTest, AddingTheMemberOfTheAnswer)
{
    exec("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo, GroupNo, RecIndex) "
         "VALUES (?, 0, 'LEFTOVER', '', 1)",
         {kPayer});
    fillRequest("active1001", "grp500");
    panel->btnCheckEligibility->click();
    ASSERT_TRUE(panel->btnAddToMembers->isEnabled());

    // New: the editor opens on the answer with its number pending; the filled boxes are
    // unsaved edits, so Cancel asks; answered No, nothing stays.
    QStringList seen;
    onShow = [&](QDialog& d) {
        auto& ed = static_cast<frmAdminMembers&>(d);
        seen << ed.txtMemberLastName->text() << ed.txtMemberFirstName->text()
             << ed.txtMemberMiddleName->text() << ed.txtMemberAddress1->text()
             << ed.txtMemberBirthDate->text() << ed.cmbMemberSex->ValueText()
             << ed.cmbEntityType->ValueText() << QString::number(ed.MemberID)
             << QString::number(ed.InsuredID);
        grid::DataGrid* numbers = ed.numbersGrid()->grid();
        seen << QString::number(numbers->rowCount());
        if (numbers->rowCount() > 0)
            seen << numbers->text(0, members::kNoMemberNo);
        seen << (ed.hasUnsavedChanges() ? "unsaved" : "clean");
        ed.btnCancel->click();
    };
    boxes->answers = {msgbox::vbNo};
    panel->btnAddToMembers->click();
    EXPECT_EQ(shown, QStringList{"frmAdminMembers"});
    EXPECT_EQ(seen, (QStringList{"RIVERA", "LENA", "M", "40 HARBOR ROAD", "05/17/1980", "F", "1",
                                 "0", "0", "1", "ACTIVE1001", "unsaved"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MemberNoXPayers WHERE MemberID = 0").toInt(), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u) << boxTexts().join("|").toStdString();
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("Do you want to save the changes?"));
    boxes->boxes.clear();

    // Saved the first time, found the second.
    onShow = [&](QDialog& d) { static_cast<frmAdminMembers&>(d).btnOk->click(); };
    panel->btnAddToMembers->click();
    ASSERT_EQ(boxTexts(), QStringList{"Member Saved Successfully."});
    const int memberId = scalar("SELECT MemberID FROM Members WHERE LastName = 'RIVERA'").toInt();
    ASSERT_GT(memberId, 0);
    EXPECT_EQ(scalar("SELECT MemberNo || '/' || GroupNo FROM MemberNoXPayers WHERE MemberID = ?",
                     {memberId})
                  .toString(),
              "ACTIVE1001/GRP500");

    boxes->boxes.clear();
    int openedOn = -1;
    onShow = [&](QDialog& d) {
        openedOn = static_cast<frmAdminMembers&>(d).MemberID;
        static_cast<frmAdminMembers&>(d).btnCancel->click();
    };
    panel->btnAddToMembers->click();
    EXPECT_EQ(boxTexts(), QStringList{"Member already exists for this payer."});
    EXPECT_EQ(boxes->boxes[0].title, "Marvoss EDI - Marvoss Claim Dental");
    EXPECT_EQ(openedOn, memberId);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Members").toInt(), 1);

    // A payer of 0 is refused.
    boxes->boxes.clear();
    shown.clear();
    panel->cmbEligibilityPayers->setDataValue("0");
    panel->btnAddToMembers->click();
    EXPECT_EQ(boxTexts(), QStringList{"Please select a valid Payer."});
    EXPECT_TRUE(shown.isEmpty());
}
