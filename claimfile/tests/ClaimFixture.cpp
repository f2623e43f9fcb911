#include "claimfile/tests/ClaimFixture.h"

#include "claimfile/BatchInterchangeBuilder.h"
#include "claimfile/ClaimDocumentWriter.h"
#include "claimfile/ClaimVariableMap.h"
#include "claimfile/SystemText.h"
#include "claimfile/VasquilSettings.h"
#include "claimfile/X12Text.h"
#include "platform/testsupport/TestPaths.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "settings/CArdlow.h"

#include <QDir>
#include <QFile>

void ClaimFixture::SetUp()
{
    window_ = RecordedWindow{};
    ProgressWindow::setFactory([this] { return std::make_unique<RecordingWindow>(window_); });
    database_ = std::make_unique<database::TestDatabase>();
    const QDir folder(database_->folder());
    folder.mkpath("lib");
    folder.mkpath("user");
    CArdlow::setDefaultRoots(folder.filePath("lib"), folder.filePath("user"));
    dbPath_ = database_->path();
    db_ = std::make_unique<db::Connection>();
    db_->openFile(dbPath_);

    setSetting("ConnectionString", "Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=" +
                                       dbPath_ + ";Persist Security Info=True");
    setSetting("DefaultIdentifierType", "ZZ");
    setSetting("DefaultIdentifier", "SUBMIT01");
    setSetting("DefaultApplicationID", "MVAPP");
    setSetting("CHIdentifier", "611231789");
    setSetting("InterchageControlNoIndex", "123");
    setSetting("sUserName", "jdoe");
    setOSVersionTextForTesting("2.6.1.0");
    ClaimDocumentWriter::setAppName("Molvara");
    ClaimDocumentWriter::setAppVersion("1.0.0");

    insert("Entities", {{"EntityID", 9001},
                        {"EntityTypeID", 2},
                        {"IdentifierCode", "P"},
                        {"ETIN", "SUBMIT01"},
                        {"LastName", "Bright Smile Dental"}});
    insert("Entities", {{"EntityID", 9000},
                        {"EntityTypeID", 2},
                        {"IdentifierCode", "C"},
                        {"IdentifierType", "ZZ"},
                        {"ETIN", "611231789"},
                        {"LastName", "Marvoss EDI"}});
    insert("Entities", {{"EntityID", kPayerEntity},
                        {"EntityTypeID", 2},
                        {"IdentifierCode", "I"},
                        {"ETIN", "60054"},
                        {"LastName", "Acme Dental Plan"}});
    insert("Users", {{"UserID", 7},
                     {"EntityID", 9001},
                     {"UserName", "jdoe"},
                     {"Name", "Jane Doe"},
                     {"Phone", "(555) 123-4567"},
                     {"Email", "jane@example.com"}});

    insert("MasterProviders", {{"ProviderID", kBillingProvider},
                               {"EntityTypeID", 2},
                               {"LastName", "Bright Smile Dental Group"},
                               {"EtinType", "24"},
                               {"ETIN", "123456789"},
                               {"UseNPI", 1},
                               {"NPINumber", "1234567893"},
                               {"AddressLine1", "100 Main Street"},
                               {"AddressLine2", "Suite 2"},
                               {"City", "Springfield"},
                               {"State", "IL"},
                               {"ZipCode", "62701"}});
    insert("MasterProviders", {{"ProviderID", kRenderingProvider},
                               {"EntityTypeID", 1},
                               {"LastName", "Molar"},
                               {"FirstName", "Martin"},
                               {"MiddleName", "K"},
                               {"NameSuffix", "Jr"},
                               {"EtinType", "34"},
                               {"ETIN", "987654321"},
                               {"UseNPI", 1},
                               {"NPINumber", "1679576722"},
                               {"TaxonomyCode", "1223G0001X"},
                               {"MedicareAssignment", "A"}});
    insert("MasterProviders", {{"ProviderID", kReferringProvider},
                               {"EntityTypeID", 1},
                               {"LastName", "Canine"},
                               {"FirstName", "Clara"},
                               {"EtinType", "24"},
                               {"ETIN", "555443333"},
                               {"UseNPI", 1},
                               {"NPINumber", "1588667638"},
                               {"TaxonomyCode", "1223P0221X"}});
    insert("PayerInfo", {{"PayerInfoID", kPlan},
                         {"ProviderID", kBillingProvider},
                         {"PayerID", kPayerEntity},
                         {"Identifier", "BP001"},
                         {"Qualifier", "G2"}});
    insert("PayerInfo", {{"PayerInfoID", kRenderingPlan},
                         {"ProviderID", kRenderingProvider},
                         {"PayerID", kPayerEntity},
                         {"Identifier", "RP002"},
                         {"Qualifier", "G2"}});

    insert("Members", {{"MemberID", kInsured},
                       {"EntityType", 1},
                       {"LastName", "Smith"},
                       {"FirstName", "John"},
                       {"MiddleName", "Q"},
                       {"AddressLine1", "12 Oak Lane"},
                       {"City", "Springfield"},
                       {"State", "IL"},
                       {"ZipCode", "62704"},
                       {"BirthDate", "1970-03-15 00:00:00"},
                       {"Sex", "M"},
                       {"SSN", "111223333"},
                       {"InfoReleaseCode", "Y"}});
    insert("Members", {{"MemberID", kDependant},
                       {"EntityType", 1},
                       {"LastName", "Smith"},
                       {"FirstName", "Amy"},
                       {"AddressLine1", "12 Oak Lane"},
                       {"City", "Springfield"},
                       {"State", "IL"},
                       {"ZipCode", "62704"},
                       {"BirthDate", "2012-07-04 00:00:00"},
                       {"Sex", "F"},
                       {"SSN", "111224444"},
                       {"InfoReleaseCode", "Y"}});
    insert("MemberNoXPayers", {{"PayerID", kPayerEntity},
                               {"MemberID", kInsured},
                               {"MemberNo", "W123456789"},
                               {"GroupNo", "GRP100"},
                               {"GroupName", "Acme Widgets"}});
    insert("MemberNoXPayers", {{"PayerID", kPayerEntity},
                               {"MemberID", kDependant},
                               {"MemberNo", "W123456701"},
                               {"GroupNo", "GRP100"},
                               {"GroupName", "Acme Widgets"}});

    batchID_ = static_cast<int>(insert(
        "ClaimBatches", {{"BatchNumber", "20261219001"}, {"Status", "S"}, {"Username", "JDOE"}}));
}

void ClaimFixture::TearDown()
{
    db_.reset();
    database_.reset();
    ProgressWindow::setFactory({});
    setOSVersionTextForTesting(QString());
    CArdlow::resetDefaultRoots();
}

qint64 ClaimFixture::insert(const QString& table, const QMap<QString, QVariant>& values)
{
    QStringList names, marks;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        marks << "?";
        params << it.value();
    }
    db_->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, names.join(", "), marks.join(", ")),
                 params);
    return db_->lastInsertId();
}

void ClaimFixture::exec(const QString& sql, const QVariantList& params)
{
    db_->execute(sql, params);
}

QVariant ClaimFixture::scalar(const QString& sql, const QVariantList& params)
{
    return db_->scalar(sql, params);
}

void ClaimFixture::setSetting(const QString& key, const QString& value)
{
    services::SettingsBracket bracket;
    services::WriteSetting(key, value);
}

QString ClaimFixture::setting(const QString& key)
{
    services::SettingsBracket bracket;
    return services::ReadSetting(key);
}

int ClaimFixture::addClaim(const QMap<QString, QVariant>& columns)
{
    ++claimCounter_;
    QMap<QString, QVariant> values = {
        {"BatchID", batchID_},
        {"BatchNumber", "20261219001"},
        {"ClaimNumber", QStringLiteral("CLM%1").arg(claimCounter_, 4, 10, QLatin1Char('0'))},
        {"PayerID", kPlan},
        {"BillingProviderID", kBillingProvider},
        {"RenderingProviderID", kRenderingProvider},
        {"RendProvPayerInfo", 0},
        {"FilingIndicator", "CI"},
        {"InsuredID", kInsured},
        {"PatientID", kInsured},
        {"InsuredPatientRelation", "18"},
        {"Facility", "11"},
        {"Username", "jdoe"},
        {"Status", "S"},
        {"ActualServices", 1},
        {"ClaimTotal", 1500000},
        {"AmountPaid", 0},
    };
    for (auto it = columns.begin(); it != columns.end(); ++it)
        values[it.key()] = it.value();
    return static_cast<int>(insert("Claims", values));
}

void ClaimFixture::addLine(int claimID, int lineID, const QMap<QString, QVariant>& columns)
{
    QMap<QString, QVariant> values = {
        {"ClaimID", claimID},       {"LineID", lineID}, {"ServiceDate", "2026-12-01 00:00:00"},
        {"ProcedureCode", "D0120"}, {"Quantity", 1},    {"Charges", 500000},
    };
    for (auto it = columns.begin(); it != columns.end(); ++it)
        values[it.key()] = it.value();
    insert("ClaimsDetails", values);
    // The claim total follows its lines, as the claim window keeps it.
    exec("UPDATE Claims SET ClaimTotal = (SELECT COALESCE(SUM(Charges), 0) FROM ClaimsDetails "
         "WHERE ClaimID = ? AND TRIM(COALESCE(ProcedureCode, '')) <> '') WHERE ClaimID = ?",
         {claimID, claimID});
}

QString ClaimFixture::buildX12(int batchID, QString* controlNo)
{
    ClaimVariableMap map;
    map.LoadVariableMap();
    VasquilSettings settings;
    ClaimDocumentWriter writer;
    writer.OpenClaimDocument("jdoe");
    BatchInterchangeBuilder builder(writer, map, settings);
    builder.setClock([] { return fixedNow(); });
    QString number;
    builder.BuildBatchInterchange(batchID, number);
    if (controlNo)
        *controlNo = number;
    lastDocument_ = writer.DocumentText();
    return x12::toX12Text(writer.root(), "\n");
}

void ClaimFixture::expectGolden(const QString& name, const QString& actual)
{
    const QString path = testsupport::sourceDir() + "/claimfile/tests/golden/" + name;
    if (qEnvironmentVariableIntValue("MV_UPDATE_GOLDEN") == 1) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toLatin1());
        return;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString();
    EXPECT_EQ(QString::fromLatin1(file.readAll()).toStdString(), actual.toStdString())
        << name.toStdString();
}
