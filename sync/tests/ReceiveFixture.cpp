#include "sync/tests/ReceiveFixture.h"

#include "connector/CSettings.h"
#include "platform/com/ObjectRegistry.h"
#include "services/AccountPassword.h"
#include "settings/CArdlow.h"
#include "sync/CReceiveFiles.h"

#include <QDir>
#include <QJsonObject>

#include <sodium.h>

chsimtest::ChsimProcess* ReceiveTest::chsim = nullptr;
QTemporaryDir* ReceiveTest::suiteDir = nullptr;

namespace {
struct StopSimulator : ::testing::Environment
{
    void TearDown() override
    {
        delete ReceiveTest::chsim;
        ReceiveTest::chsim = nullptr;
        delete ReceiveTest::suiteDir;
        ReceiveTest::suiteDir = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const stopSimulator =
    ::testing::AddGlobalTestEnvironment(new StopSimulator);
} // namespace

void ReceiveTest::SetUpTestSuite()
{
    if (chsim)
        return;
    suiteDir = new QTemporaryDir;
    const QString accounts = suiteDir->filePath("accounts.json");
    chsimtest::ChsimProcess::writeAccounts(accounts, {{kUser, kPassword}});
    chsimtest::ChsimOptions options;
    options.accountsFile = accounts;
    chsim = new chsimtest::ChsimProcess(options);
}

void ReceiveTest::SetUp()
{
    ASSERT_TRUE(chsim && chsim->isRunning()) << (chsim ? chsim->error().toStdString() : "");
    ASSERT_TRUE(chsim->reset());
    ASSERT_TRUE(chsim->controlPost("documents", "reset=1"));
    ASSERT_TRUE(chsim->controlPost("messages", "pageSize=0&alwaysMore=0&clear=1"));
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    services::setAccountKeyFolder(dir.filePath("keys"));
    services::setPasswordHashLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    CReceiveFiles::setRecFilesFolder(recFolder() + "/");

    db = std::make_unique<database::TestDatabase>();
    CArdlow().SetMvSetting("ConnectionString", db->connectionString());
    auto settings = CreateObject<CSettings>("Trelkon.CSettings");
    settings->setServerName(chsim->serverName());
    settings->setSSL(false);
    settings->setUserName(kUser);
    settings->setPassword(kPassword);
}

void ReceiveTest::TearDown()
{
    connection_.reset();
    db.reset();
    CReceiveFiles::setRecFilesFolder(QString());
    CReceiveFiles::setMaxExchanges(0);
    services::resetPasswordHashLimits();
    services::resetAccountKeyFolder();
    CArdlow::resetDefaultRoots();
}

void ReceiveTest::queue(const QString& envelopeXml)
{
    ASSERT_TRUE(
        chsim->controlPost("messages", QString("user=%1").arg(kUser), envelopeXml.toUtf8()));
}

int ReceiveTest::waiting()
{
    QByteArray reply;
    if (!chsim->controlPost("messages", {}, {}, &reply))
        return -1;
    return reply.mid(6).toInt();
}

QStringList ReceiveTest::listRequests()
{
    QStringList out;
    for (const auto& r : chsim->requests()) {
        const auto o = r.toObject();
        if (o.value("path").toString().compare("/qlvhipaaeng/QlvDirList.asp",
                                               Qt::CaseInsensitive) == 0)
            out << o.value("body").toString();
    }
    return out;
}

db::Connection& ReceiveTest::connection()
{
    if (!connection_)
        connection_ = std::make_unique<db::Connection>(db->connectionString());
    else
        connection_->reopen();
    return *connection_;
}

QString ReceiveTest::ta1(const QString& control, const QString& ref, int errors)
{
    QString errorRows;
    for (int i = 0; i < errors; ++i)
        errorRows += QString("<Error IntCtrlNumber=\"%1\" DocumentID=\"1\" ReferenceNumber=\"\" "
                             "ErrorCode=\"0\" ErrorMessage=\"Bad ISA\" Name=\"ISA\" "
                             "DataElement=\"ISA13\" ErrorData=\"x\" ErrorLevel=\"File\"/>")
                         .arg(ref);
    return QString("<Envelope><Header DocID=\"0\" ControlNumber=\"%1\"/><Values/>"
                   "<Body RowDelimiter=\"5\"><Row>ISA*00*          *00*          *ZZ*A  *ZZ*B  "
                   "*261219*1030*U*00401*%1*0*P*:</Row><Row>TA1*%2*261219*1030*A*000</Row>"
                   "<Row>IEA*0*%1</Row></Body><Errors>%3</Errors></Envelope>")
        .arg(control, ref, errorRows);
}

QString ReceiveTest::interchange(const QString& control, const QString& type)
{
    return QString("<Envelope><Header DocID=\"0\" ControlNumber=\"%1\"/><Values/>"
                   "<Body RowDelimiter=\"5\"><Row>ISA*00*          *00*          *ZZ*A  *ZZ*B  "
                   "*261219*1030*U*00401*%1*0*P*:</Row><Row>GS*FA*A*B*20261219*1030*1*X*004010"
                   "</Row><Row>ST*%2*0001</Row><Row>SE*2*0001</Row><Row>GE*1*1</Row>"
                   "<Row>IEA*1*%1</Row></Body><Errors/></Envelope>")
        .arg(control, type);
}

QString ReceiveTest::notification(const QString& errorsXml, const QString& reportIcn)
{
    QString report;
    if (!reportIcn.isEmpty())
        report = QString("<Report><FileReport><FileInfo FileID=\"1\"><Interchange "
                         "ControlNumber=\"%1\"/></FileInfo></FileReport></Report>")
                     .arg(reportIcn);
    return QString("<Envelope><Header DocID=\"7\" ControlNumber=\"800000001\"/><Values>"
                   "<Value Name=\"DocCode\">QlvNotifMsg</Value></Values><Errors>%1</Errors>%2"
                   "</Envelope>")
        .arg(errorsXml, report);
}
