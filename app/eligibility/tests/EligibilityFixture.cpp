#include "app/eligibility/tests/EligibilityFixture.h"

#include "app/eligibility/EligibilityPanel.h"
#include "app/masterdata/members/MembersInstall.h"
#include "app/shell/mGlobals.h"
#include "app/shell/web/AccountTransport.h"
#include "connector/CSettings.h"
#include "platform/db/Connection.h"
#include "services/AccountPassword.h"
#include "services/SettingsBracket.h"
#include "settings/CArdlow.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>

#include <sodium.h>

void DatabaseTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    savedLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    boxes = std::make_shared<msgbox::Recorder>();
    msgbox::setService(boxes);
    db = std::make_unique<database::TestDatabase>();
    context.connection = std::make_unique<db::Connection>(db->connectionString());
    CArdlow().SetMvSetting("ConnectionString", db->connectionString());
}

void DatabaseTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    while (services::SettingsOpen())
        services::CloseSettings();
    msgbox::setService(nullptr);
    context.connection.reset();
    db.reset();
    CArdlow::resetDefaultRoots();
    QLocale::setDefault(savedLocale);
}

void DatabaseTest::exec(const QString& sql, const QVariantList& params)
{
    context.connection->execute(sql, params);
}

QVariant DatabaseTest::scalar(const QString& sql, const QVariantList& params)
{
    return context.connection->scalar(sql, params);
}

QStringList DatabaseTest::benefitRows()
{
    QStringList out;
    const auto rs = context.connection->query(
        "SELECT InfoTitle, InfoDesc, InfoValue FROM EligBenefitsTemp ORDER BY InfoID");
    for (const auto& row : rs.rows())
        out << row[0].toString() + "|" + row[1].toString() + "|" + row[2].toString();
    return out;
}

QStringList DatabaseTest::boxTexts() const
{
    QStringList out;
    for (const auto& b : boxes->boxes)
        out << b.text;
    return out;
}

void PanelTest::SetUp()
{
    DatabaseTest::SetUp();
    if (HasFatalFailure())
        return;
    services::setAccountKeyFolder(dir.filePath("keys"));
    services::setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    mWeb::setTransportTimeouts(2000, 5000);

    chsimtest::ChsimOptions options;
    options.accountsFile = dir.filePath("accounts.json");
    ASSERT_TRUE(chsimtest::ChsimProcess::writeAccounts(options.accountsFile, {{kUser, kPassword}}));
    sim = std::make_unique<chsimtest::ChsimProcess>(options);
    ASSERT_TRUE(sim->isRunning()) << sim->error().toStdString();
    {
        CSettings account;
        account.setServerName(sim->serverName());
        account.setSSL(false);
        account.setUserName(kUser);
        account.setPassword(kPassword);
    }
    CArdlow().SetMvSetting("DefaultETIN", "741852963");

    exec("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, ETIN, Active, "
         "ProvidesEligibility) VALUES (?, 'I', ?, ?, 1, ?)",
         {kPayer, "NORTHWIND DENTAL PLAN", "60054", 1});
    exec("INSERT INTO Entities (EntityID, IdentifierCode, AccountName, ETIN, Active, "
         "ProvidesEligibility) VALUES (?, 'I', ?, ?, 1, ?)",
         {202, "NO ELIGIBILITY PLAN", "62308", 0});
    exec("INSERT INTO MasterProviders (ProviderID, Name, ETIN, IsBilling, IsRendering, Active) "
         "VALUES (1001, 'BRIGHT SMILE', '741852963', 1, 0, 1)");
    exec("INSERT INTO MasterProviders (ProviderID, Name, ETIN, IsBilling, IsRendering, Active) "
         "VALUES (1002, 'ALVAREZ, MARIA', '123456789', 0, 1, 1)");
    exec("INSERT INTO MasterProviders (ProviderID, Name, ETIN, IsBilling, IsRendering, Active) "
         "VALUES (1003, 'RETIRED', '555555555', 1, 0, 0)");

    context.dialogs.set([this](QDialog& d) {
        shown << d.objectName();
        d.show();
        if (onShow)
            onShow(d);
        d.close();
    });
    panel = std::make_unique<EligibilityPanel>(context);
    panel->resize(1100, 600);
    panel->PrepareEligibilityPanel();
}

void PanelTest::TearDown()
{
    panel.reset();
    members::destroySharedWindows();
    mWeb::setTransportTimeouts(0, 0);
    services::resetPasswordHashLimits();
    services::resetAccountKeyFolder();
    sim.reset();
    DatabaseTest::TearDown();
}

void PanelTest::fillRequest(const QString& memberNo, const QString& groupNo)
{
    panel->cmbEligibilityPayers->setDataValue(QString::number(kPayer));
    panel->txtEligibilityMemberID->setText(memberNo);
    panel->txtEligReqGroupNo->setText(groupNo);
}

QStringList PanelTest::lastQuery()
{
    QByteArray text;
    EXPECT_TRUE(sim->controlPost("eligibility", "last=1", {}, &text));
    return QString::fromLatin1(text).split('\n', Qt::SkipEmptyParts);
}

int PanelTest::eligibilityRequests()
{
    int n = 0;
    for (const auto& r : sim->requests())
        if (r.toObject().value("path").toString().compare("/QlvHIPAAEng/QlvEligibilityChkWS.asp",
                                                          Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}
