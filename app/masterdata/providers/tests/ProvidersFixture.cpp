#include "app/masterdata/providers/tests/ProvidersFixture.h"

#include "app/IMasterData.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/db/Connection.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>

void ProvidersTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    strAppVersion = QStringLiteral("1.0.0");
    boxes = std::make_shared<msgbox::Recorder>();
    msgbox::setService(boxes);
    db = std::make_unique<database::TestDatabase>();
    strConnectionString = db->connectionString();
    oConnection = std::make_unique<db::Connection>(strConnectionString);
    context.dialogs.set([this](QDialog& d) {
        shown << d.objectName();
        auto it = onShow.find(d.objectName());
        if (it != onShow.end())
            it->second(d);
        d.close();
    });
    const char* sql = "INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active) "
                      "VALUES (?, ?, ?, ?)";
    exec(sql, {10, "I", "ACME DENTAL", 1});
    exec(sql, {20, "I", "BETA CARE", 1});
    exec(sql, {-5, "M", "PAPER PAYER", 1});
}

void ProvidersTest::TearDown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QApplication::processEvents();
    context.dialogs.set(nullptr);
    context.masterData.referringProviderSaved = nullptr;
    msgbox::setService(nullptr);
    oConnection.reset();
    db.reset();
    CArdlow::resetDefaultRoots();
}

void ProvidersTest::exec(const QString& sql, const QVariantList& params)
{
    oConnection->execute(sql, params);
}

QVariant ProvidersTest::scalar(const QString& sql, const QVariantList& params)
{
    return oConnection->scalar(sql, params);
}

void ProvidersTest::addProvider(int id, const QString& last, const QString& first, bool billing,
                                bool rendering, bool referring, bool active, bool local)
{
    exec("INSERT INTO MasterProviders (ProviderID, ETIN, EtinType, EntityTypeID, Name, LastName, "
         "FirstName, MiddleName, AddressLine1, City, State, ZipCode, MedicareAssignment, "
         "IsBilling, IsRendering, IsReferring, Active, NPINumber, UseNPI, IsLocal) VALUES "
         "(?, '123456789', '24', 1, ?, ?, ?, '', '1 MAIN ST', 'AUSTIN', 'TX', '78701', 'A', ?, ?, "
         "?, ?, '1234567893', 1, ?)",
         {id, first + " " + last, last, first, billing ? 1 : 0, rendering ? 1 : 0,
          referring ? 1 : 0, active ? 1 : 0, local ? 1 : 0});
}

qint64 ProvidersTest::addPlan(int providerId, int payerId, const QString& plan)
{
    exec("INSERT INTO PayerInfo (ProviderID, PayerID, PlanID, Identifier, Qualifier) VALUES "
         "(?, ?, ?, ' ', ' ')",
         {providerId, payerId, plan});
    return oConnection->lastInsertId();
}

QStringList ProvidersTest::boxTexts() const
{
    QStringList texts;
    for (const auto& b : boxes->boxes)
        texts << b.text;
    return texts;
}

QString ProvidersTest::lastBox() const
{
    return boxes->boxes.empty() ? QString() : boxes->boxes.back().text;
}
