/*
 * Builds the surroundings in which the claim tab runs under test and offers helpers for filling
 * and driving it. SetUp creates a database with a few codes and plans, replaces message boxes and
 * dialogs, adds one claim and loads the tab for it; TearDown undoes this in an order that respects
 * who uses whom. Helpers that add claims, rates or lines write straight to the tables, so a tab
 * already loaded sees new lines only after LoadClaimLines. The typing helpers go through the
 * grid's own editing and thus through its checks.
 */
#include "app/claims/lines/tests/LinesFixture.h"

#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/Claim.h"
#include "app/shell/mGlobals.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "services/SettingsBracket.h"
#include "settings/CArdlow.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

void LinesTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("lib"));
    QDir().mkpath(dir.filePath("user"));
    // Points the settings at the test's own directory before the tab is created.
    CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    database = std::make_unique<database::TestDatabase>();
    context.connection = std::make_unique<db::Connection>();
    context.connection->openFile(database->path());
    auto& c = *context.connection;
    // Tests use D9999 and ZZ as unknown codes, so neither may be added to these lists.
    for (const char* code : {"D0120", "D1110", "D2740"})
        c.execute("INSERT INTO Codes_ProcedureCodesCDT (Code, Description) VALUES (?, 'x')",
                  {QString::fromLatin1(code)});
    for (const char* code : {"AB", "CD", "EF"})
        c.execute("INSERT INTO Codes_ProcedureCodes (Code, Description) VALUES (?, 'x')",
                  {QString::fromLatin1(code)});
    // Plans 10 and 11 of payer 500, plan 12 of payer 600.
    for (const auto& [plan, payer] : {std::pair{10, 500}, {11, 500}, {12, 600}})
        c.execute("INSERT INTO PayerInfo (PayerInfoID, ProviderID, PayerID, PlanID) VALUES (?, 1, "
                  "?, 'PLAN')",
                  {plan, payer});

    msgbox::setService(boxes);
    // Dialogs are handed to an empty function, so none waits for a user.
    context.dialogs.set([](QDialog&) {});

    context.claim.reset();
    claimId = addClaim(10);
    context.claim.lngCurClaimID = claimId;
    context.claim.strCurPayerPlan = QStringLiteral("10");

    tab = std::make_unique<frmTabClaimDetail>(context);
    tab->resize(900, 600);
    // As the main window binds the lines: while the program fills the tabs.
    app::FlagScope loading(context.claim.blnLoading, true);
    // The loading flag stays set until SetUp returns, so filling the grid does not count as a
    // user's edit.
    tab->LoadClaimLines();
}

// The tab goes first because it works on the context, and the connection closes before the
// database it has open is removed.
void LinesTest::TearDown()
{
    tab.reset();
    context.claim.reset();
    context.masterData.procCodesLookUp = nullptr;
    msgbox::setService(nullptr);
    // Settings may have been opened more than once, so they are closed until none remain open.
    while (services::SettingsOpen())
        services::CloseSettings();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    context.connection.reset();
    database.reset();
    CArdlow::resetDefaultRoots();
    QLocale::setDefault(QLocale::c());
}

db::Connection& LinesTest::conn()
{
    return *context.connection;
}

qint32 LinesTest::addClaim(qint32 planId)
{
    conn().execute("INSERT INTO Claims (BatchID, ClaimNumber, PayerID, Status) VALUES (1, "
                   "'0000000001', ?, 'E')",
                   {planId});
    return static_cast<qint32>(conn().lastInsertId());
}

// Takes the price in cents and stores ten-thousandths: 1250 becomes 125000. Missing modifiers are
// filled up to four, and the dates come without a time.
qint32 LinesTest::addRate(qint32 payerId, qint32 planId, const QString& code, qint64 priceCents,
                          const QStringList& mods, const QString& from, const QString& to,
                          const QString& revCode)
{
    QStringList m = mods;
    while (m.size() < 4)
        m << QString("");
    conn().execute("INSERT INTO ProcedureRates (PayerID, PlanID, ProcCode, RevCode, Mod1, Mod2, "
                   "Mod3, Mod4, PriceQlv, PriceLocal, EffectiveDate, ExpirationDate) VALUES (?, "
                   "?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)",
                   {payerId, planId, code, QString(revCode + ""), m[0] + "", m[1] + "", m[2] + "",
                    m[3] + "", priceCents * 100, from + " 00:00:00", to + " 00:00:00"});
    return static_cast<qint32>(conn().lastInsertId());
}

// Charges are rate times quantity, cut to a whole raw unit: 1000 cents x 2.5 gives 250000.
void LinesTest::addLine(qint32 claim, int lineId, const QString& code, double quantity,
                        qint64 rateCents)
{
    conn().execute("INSERT INTO ClaimsDetails (ClaimID, LineID, ServiceDate, ProcedureCode, "
                   "ProcedureModifier1, ProcedureModifier2, ProcedureModifier3, "
                   "ProcedureModifier4, Quantity, Rate, Charges) VALUES (?, ?, '2026-11-02 "
                   "00:00:00', ?, '', '', '', '', ?, ?, ?)",
                   {claim, lineId, code, quantity, rateCents * 100,
                    static_cast<qint64>(rateCents * 100 * quantity)});
}

// Opens no transaction and does not call linesSaved; both are left to the test, which can thus
// examine a failed write.
void LinesTest::writeLines()
{
    claimstore::Claim claim;
    claim.claimId = claimId;
    tab->collect(claim);
    claimstore::writeServiceLines(conn(), claimId, *claim.lines);
}

// A negative row stands for the new line, whose index equals the row count.
bool LinesTest::type(int row, int column, const QVariant& value)
{
    auto* g = control<grid::DataGrid>(tab, "jsDetail");
    return g->editCell(row < 0 ? g->rowCount() : row, column, value);
}

// The row is taken once, since the first edit adds the line and raises the count. The columns are
// plain numbers and must follow the grid's column order. The line is not committed here.
int LinesTest::enterLine(const QString& code, const QString& rate, const QString& quantity)
{
    auto* g = control<grid::DataGrid>(tab, "jsDetail");
    const int row = g->rowCount();
    type(row, 2, QStringLiteral("11/02/2026"));
    type(row, 14, code);
    type(row, 22, rate);
    type(row, 21, quantity);
    return row;
}

QStringList LinesTest::messages() const
{
    QStringList texts;
    for (const auto& b : boxes->boxes)
        texts << b.text;
    return texts;
}

void LinesTest::clearMessages()
{
    boxes->boxes.clear();
}
