#include "app/masterdata/providers/ProviderStore.h"
#include "app/masterdata/providers/tests/ProvidersFixture.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"
#include "settings/CArdlow.h"
#include "sync/CSyncData.h"

#include <QFile>

using namespace providers;

namespace {

QString providerRow(qint64 id, const QString& name)
{
    return QStringLiteral(
               "<R EntityID=\"%1\" Identifier=\"S\" IdentifierType=\"T\" ETIN=\"999\" "
               "TaxonomyCode=\"\" EntityTypeID=\"1\" AccountName=\"%2\" LastName=\"%2\" "
               "FirstName=\"SAM\" MiddleName=\"\" NamePrefix=\"\" NameSuffix=\"\" "
               "AddressLine1=\"X\" AddressLine2=\"\" City=\"Y\" State=\"NY\" Zip=\"10001\" "
               "Country=\"US\" MedicareAssignment=\"C\" IsBilling=\"0\" IsRendering=\"0\" "
               "IsReferring=\"0\" Active=\"0\" NPI=\"\"/>")
        .arg(id)
        .arg(name);
}

} // namespace

// The synchronisation's own apply of a providers reply, after a provider was entered here.
TEST_F(ProvidersTest, SynchronisationAfterALocalProviderLeavesItIntact)
{
    ProviderRecord p;
    p.etin = "123456789";
    p.entityTypeId = 1;
    p.lastName = "local";
    p.firstName = "lou";
    p.addressLine1 = "1 main st";
    p.city = "austin";
    p.state = "TX";
    p.zipCode = "78701";
    p.npiNumber = "1234567893";
    saveProvider(*context.connection, p, ProviderRole::BillingRendering);
    addProvider(11, "SERVER", "SAM", true, true, false);

    CArdlow().SetMvSetting("ConnectionString", db->connectionString());
    const QString reply = dir.filePath("Sync4.xml");
    QFile f(reply);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("<Rows>" + providerRow(p.providerId, "FROM SERVER") + providerRow(11, "CHANGED") +
             providerRow(12, "NEW ONE") + "</Rows>")
                .toLatin1());
    f.close();
    CSyncData sync;
    ASSERT_TRUE(sync.ApplySyncMasterProviders(reply));
    context.connection->reopen();

    const auto kept = loadProvider(*context.connection, p.providerId);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->lastName, "LOCAL");
    EXPECT_TRUE(kept->isBilling);
    EXPECT_TRUE(kept->active);
    EXPECT_EQ(loadProvider(*context.connection, 11)->lastName, "CHANGED");
    EXPECT_EQ(loadProvider(*context.connection, 12)->lastName, "NEW ONE");
}
