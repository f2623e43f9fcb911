/*
 * Adds payers and row builders to the master-data fixture. SetUp inserts the payers once the base
 * has prepared the connection; addProvider and addPlan then write rows with direct SQL, bypassing
 * the provider store and its checks.
 */
#include "app/masterdata/providers/tests/ProvidersFixture.h"

#include "platform/com/HandlerGuard.h"
#include "platform/db/Connection.h"

void ProvidersTest::SetUp()
{
    MasterDataTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be checked
    // here before the database is used.
    if (HasFatalFailure())
        return;
    const char* sql = "INSERT INTO Entities (EntityID, IdentifierCode, AccountName, Active) "
                      "VALUES (?, ?, ?, ?)";
    exec(sql, {10, "I", "ACME DENTAL", 1});
    exec(sql, {20, "I", "BETA CARE", 1});
    exec(sql, {-5, "M", "PAPER PAYER", 1});
}

void ProvidersTest::addProvider(int id, const QString& last, const QString& first, bool billing,
                                bool rendering, bool referring, bool active, bool local)
{
    // Name is built as first name, space, last name: "ZULU" and "ZOE" give "ZOE ZULU".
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
    // The single blanks match what the store writes for a plan without identifier and qualifier.
    exec("INSERT INTO PayerInfo (ProviderID, PayerID, PlanID, Identifier, Qualifier) VALUES "
         "(?, ?, ?, ' ', ' ')",
         {providerId, payerId, plan});
    // Must be read straight after the insert, before another one on this connection replaces it.
    return context.connection->lastInsertId();
}

QString ProvidersTest::lastBox() const
{
    return boxes->boxes.empty() ? QString() : boxes->boxes.back().text;
}
