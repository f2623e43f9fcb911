/*
 * Runs the provider store against the fixture's database. Records go in through saveProvider, with
 * a batch of plan changes where a test needs one, and are read back through loadProvider,
 * loadPlanRows or plain SQL. saveProvider writes the new providerId into the record it is given,
 * so a test goes on using the same object for later loads and saves. syncUpdate and the raw
 * statements go around the store, to show what the database itself lets through.
 */
#include "app/masterdata/providers/ProviderStore.h"
#include "app/masterdata/providers/tests/ProvidersFixture.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

using namespace providers;

namespace {

// The text is in lower case so that upper-casing shows: "first" must come back as "FIRST". The id
// is not set, and saveProvider then gives the record a new one.
ProviderRecord person(const QString& last)
{
    ProviderRecord p;
    p.etin = "123456789";
    p.entityTypeId = 1;
    p.lastName = last;
    p.firstName = "ann";
    p.addressLine1 = "1 main st";
    p.city = "austin";
    p.state = "tx";
    p.zipCode = "78701";
    p.npiNumber = "1234567893";
    return p;
}

// A null id marks a plan that is not stored yet. The second cell is 0 in each row, yet the plan
// must end up under the provider being saved; the plan test counts the rows left with ProviderID 0
// and expects none.
QVariantList planRow(const QVariant& id, int payer, const QString& plan,
                     const QString& identifier = "", const QString& qualifier = "")
{
    return {id, 0, payer, plan, identifier, qualifier};
}

// An entry of changed pairs the row as it was loaded with the row as edited, in that order. The
// vectors are taken by value and moved, so callers can pass braced lists and leave out the kinds
// of change they don't need.
grid::PendingChanges changes(std::vector<QVariantList> added,
                             std::vector<QVariantList> deleted = {},
                             std::vector<grid::ChangedRow> changed = {})
{
    grid::PendingChanges c;
    c.added = std::move(added);
    c.deleted = std::move(deleted);
    c.changed = std::move(changed);
    return c;
}

// The statement a synchronisation runs for a provider it already has.
void syncUpdate(db::Connection& c, int providerId, const QString& name)
{
    // The values bind by position, with the name given twice (Name and LastName) and the id last.
    // The role flags and Active are set to 0, so if this write reached a local provider, the
    // checks of isBilling and active would show it as well as the name.
    c.execute("UPDATE MasterProviders SET Identifier = ?, IdentifierType = ?, ETIN = ?, "
              "TaxonomyCode = ?, EntityTypeID = ?, Name = ?, LastName = ?, FirstName = ?, "
              "MiddleName = ?, NamePrefix = ?, NameSuffix = ?, AddressLine1 = ?, "
              "AddressLine2 = ?, City = ?, State = ?, ZipCode = ?, Country = ?, "
              "MedicareAssignment = ?, IsBilling = ?, IsRendering = ?, IsReferring = ?, "
              "Active = ?, NPINumber = ?, UseNPI = ? WHERE ProviderID = ?",
              {"",  "",   "999",   "", 2,   name, name, "", "", "", "", "X",       "",
               "Y", "NY", "10001", "", "C", 0,    0,    0,  0,  "", 0,  providerId});
}

} // namespace

// The same writes are aimed at a local provider and a synchronised one. Those on the local row
// must have no effect, while those on the other row and the editors' own saves must go through.
TEST_F(ProvidersTest, LocalProvidersTakeTheirOwnRangeAndSynchronisationLeavesThemAlone)
{
    ProviderRecord p = person("first");
    saveProvider(*context.connection, p, ProviderRole::BillingRendering,
                 changes({planRow({}, 10, "PPO")}));
    EXPECT_EQ(p.providerId, kLocalProviderIdBase); // even in an empty table

    addProvider(11, "SERVER", "SAM", true, true, false); // from a synchronisation
    ProviderRecord q = person("second");
    saveProvider(*context.connection, q, ProviderRole::Referring);
    // Row 11, added in between, does not disturb the local numbering: the next id is the base plus
    // one, not 12.
    EXPECT_EQ(q.providerId, kLocalProviderIdBase + 1);

    syncUpdate(*context.connection, p.providerId, "SERVER NAME");
    syncUpdate(*context.connection, 11, "CHANGED");
    const auto kept = loadProvider(*context.connection, p.providerId);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->lastName, "FIRST");
    EXPECT_TRUE(kept->isBilling);
    EXPECT_TRUE(kept->active);
    EXPECT_EQ(scalar("SELECT Name FROM MasterProviders WHERE ProviderID = 11").toString(),
              "CHANGED");
    // Nor does a write that replaces whole rows.
    exec("INSERT OR REPLACE INTO MasterProviders (ProviderID, Name, LastName) VALUES (?, ?, ?)",
         {p.providerId, "REPLACED", "REPLACED"});
    // INSERT OR REPLACE removes the conflicting row and inserts a new one instead of updating it,
    // so protection against UPDATE alone would not keep this name.
    EXPECT_EQ(loadProvider(*context.connection, p.providerId)->lastName, "FIRST");

    // The editors still change a local provider.
    p.city = "dallas";
    saveProvider(*context.connection, p, ProviderRole::BillingRendering);
    EXPECT_EQ(loadProvider(*context.connection, p.providerId)->city, "DALLAS");
}

TEST_F(ProvidersTest, SaveReloadAndDeleteOfPlans)
{
    // One plan has an identifier and a qualifier, the other has neither, so the first save covers
    // both ways of storing these columns.
    ProviderRecord p = person("smith");
    p.middleName = "b";
    saveProvider(*context.connection, p, ProviderRole::BillingRendering,
                 changes({planRow({}, 10, "ppo", "g2x", "G2"), planRow({}, -5, "paper")}));
    // Name is put together from first, middle and last name and upper-cased: "ann", "b" and
    // "smith" give "ANN B SMITH".
    EXPECT_EQ(
        scalar("SELECT Name FROM MasterProviders WHERE ProviderID = ?", {p.providerId}).toString(),
        "ANN B SMITH");
    auto rows = loadPlanRows(*context.connection, p.providerId);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][kPlanPlanID].toString(), "PPO");
    EXPECT_EQ(rows[0][kPlanIdentifier].toString(), "G2X");
    // No identifier: one blank stored in each column.
    EXPECT_EQ(scalar("SELECT Identifier || '|' || Qualifier FROM PayerInfo WHERE PlanID = 'PAPER'")
                  .toString(),
              " | ");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PayerInfo WHERE ProviderID = 0").toInt(), 0);

    // Copying the loaded row keeps its id cell, so the edit is matched to the stored plan and is
    // not taken for a new one.
    QVariantList changed = rows[0];
    changed[kPlanPlanID] = "hmo";
    // A single save deletes the PAPER row and turns PPO into HMO, which leaves one row.
    saveProvider(*context.connection, p, ProviderRole::BillingRendering,
                 changes({}, {rows[1]}, {{rows[0], changed}}));
    rows = loadPlanRows(*context.connection, p.providerId);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][kPlanPlanID].toString(), "HMO");
}

TEST_F(ProvidersTest, APlanInUseIsNotDeletedAndTheSaveWritesNothing)
{
    // Each statement takes the plan's PayerInfoID as its only parameter. In ProcedureRates that id
    // goes into PlanID, while 10 is the payer.
    struct Case
    {
        const char* use;
        const char* message;
    } cases[] = {
        {"INSERT INTO Claims (PayerID) VALUES (?)",
         "This plan cannot be deleted because it is used by 1 claim."},
        {"INSERT INTO Claims (SecondaryPayerID) VALUES (?)",
         "This plan cannot be deleted because it is used by 1 claim."},
        {"INSERT INTO Claims (TerciaryPayerID) VALUES (?)",
         "This plan cannot be deleted because it is used by 1 claim."},
        {"INSERT INTO Claims (RendProvPayerInfo) VALUES (?)",
         "This plan cannot be deleted because it is used by 1 claim."},
        {"INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode) SELECT 10, ?, 'D0120'",
         "This plan cannot be deleted because it is used by 1 procedure rate."},
    };
    for (const auto& c : cases) {
        // Providers and plans from earlier rounds stay in their tables. Each round saves a new
        // provider and works with the plan id read back for it.
        exec("DELETE FROM Claims");
        exec("DELETE FROM ProcedureRates");
        ProviderRecord p = person("used");
        saveProvider(*context.connection, p, ProviderRole::BillingRendering,
                     changes({planRow({}, 10, "PPO")}));
        const auto rows = loadPlanRows(*context.connection, p.providerId);
        exec(c.use, {rows[0][kPlanPayerInfoID]});
        // The new name travels in the same save as the refused deletion. Reading "USED" back
        // afterwards proves that the refusal stops the whole save and not just the plan part.
        p.lastName = "renamed";
        try {
            saveProvider(*context.connection, p, ProviderRole::BillingRendering,
                         changes({}, {rows[0]}));
            // Reached only when the save did not throw, so a missing refusal is reported with the
            // statement that caused it.
            ADD_FAILURE() << c.use;
        } catch (const MvError& e) {
            EXPECT_EQ(e.description(), QString(c.message)) << c.use;
        }
        EXPECT_EQ(loadPlanRows(*context.connection, p.providerId).size(), 1u) << c.use;
        EXPECT_EQ(loadProvider(*context.connection, p.providerId)->lastName, "USED") << c.use;
    }
}

TEST_F(ProvidersTest, PlanIdsAreNeverReused)
{
    ProviderRecord p = person("smith");
    saveProvider(*context.connection, p, ProviderRole::BillingRendering,
                 changes({planRow({}, 10, "A")}));
    const auto first = loadPlanRows(*context.connection, p.providerId);
    // Plan A is deleted and B added in one save. Numbering by highest existing id plus one could
    // give B the id that A had just freed, hence the strict comparison below.
    saveProvider(*context.connection, p, ProviderRole::BillingRendering,
                 changes({planRow({}, 10, "B")}, {first[0]}));
    const auto second = loadPlanRows(*context.connection, p.providerId);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_GT(second[0][kPlanPayerInfoID].toLongLong(), first[0][kPlanPayerInfoID].toLongLong());
}

TEST_F(ProvidersTest, EachEditorKeepsToItsRoles)
{
    addProvider(5, "BOTH", "BEA", true, true, true);
    ProviderRecord p = *loadProvider(*context.connection, 5);
    saveProvider(*context.connection, p, ProviderRole::Referring);
    // Packs the three flags into one number, a decimal digit each: 1 + 10 + 100 = 111 means the
    // referring save left billing and rendering set.
    EXPECT_EQ(scalar("SELECT IsBilling + IsRendering * 10 + IsReferring * 100 FROM "
                     "MasterProviders WHERE ProviderID = 5")
                  .toInt(),
              111);
    EXPECT_EQ(scalar("SELECT Name FROM MasterProviders WHERE ProviderID = 5").toString(),
              "BEA BOTH"); // the referring editor never writes the name
    // The other direction differs: saving as billing and rendering clears the referring flag.
    saveProvider(*context.connection, p, ProviderRole::BillingRendering);
    EXPECT_EQ(scalar("SELECT IsReferring FROM MasterProviders WHERE ProviderID = 5").toInt(), 0);
}

// Plans stored under provider 0 are the pending ones. Both rows qualify, and only the claim that
// refers to one of them decides which survives.
TEST_F(ProvidersTest, PendingPlansGoUnlessSomethingUsesThem)
{
    const qint64 loose = addPlan(0, 10, "LOOSE");
    const qint64 held = addPlan(0, 10, "HELD");
    exec("INSERT INTO Claims (PayerID) VALUES (?)", {held});
    discardPendingPlans(*context.connection);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PayerInfo WHERE PayerInfoID = ?", {loose}).toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PayerInfo WHERE PayerInfoID = ?", {held}).toInt(), 1);
}
