/*
 * Fills the lists and member fields of the claim tabs from the database and keeps the state those
 * tabs share. A loader takes the tab it needs from the ClaimTabSet, runs its query and hands the
 * rows to the tab's own methods, which write the controls. Refilling the plan lists also rebuilds
 * oPlanPayers, which the tabs' handlers read through PayerIdOfPlan, so the lists must be filled
 * before a plan is chosen. While a loader writes member or referrer fields it raises a filling
 * flag, so that change handlers can tell its writes from typing.
 */
#include "app/claims/tabs/mLoadData.h"

#include "app/AppContext.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/ClaimTabSet.h"
#include "app/claims/tabs/TabControls.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/shell/MessageBoxService.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QRegularExpression>

#include <optional>

using namespace claimtabs;

namespace mLoadData {

namespace {

const QString kConfigureNewPlan = QStringLiteral("<CONFIGURE NEW PLAN>");
const QString kNotFound = QStringLiteral(" information not found in database.");

// Every query here gets its connection from this check, so a missing or closed one surfaces as an
// MvError before any SQL runs.
db::Connection& connection(const app::AppContext& context)
{
    if (!context.connection || !context.connection->isOpen())
        throw MvError(kObjectErrorBase, QStringLiteral("mLoadData"),
                      QStringLiteral("The database connection is not open."));
    return *context.connection;
}

// A loader's filling flag: set at its start and cleared at its end, also when it runs
// nested inside another loader or an error leaves it.
class FillingFlag
{
public:
    explicit FillingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    // Sets false instead of restoring the earlier value, so after a nested loader ends the outer
    // one goes on with the flag down.
    ~FillingFlag() { flag_ = false; }
    // A copy would clear the flag when it is destroyed, while the first object still needs it.
    FillingFlag(const FillingFlag&) = delete;
    FillingFlag& operator=(const FillingFlag&) = delete;

private:
    bool& flag_;
};

void warnNotFound(const QString& what, qint32 id)
{
    // For member 42 this reads "Insured ID#: 42 information not found in database."
    msgbox::MsgBox(what + QString::number(id) + kNotFound, msgbox::vbExclamation);
}

QString mdy(const QVariant& stored)
{
    // A null or unreadable date gives an empty text; 5 March 1980 gives "03/05/1980".
    const QDate d = db::toDate(stored);
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// The member with its number at the payer; an empty recordset when there is none.
db::Recordset readMember(const app::AppContext& context, qint32 memberId, qint32 payerId)
{
    // The inner join demands a number at this very payer. A member with a number only at payer 7
    // yields no row for payer 8, and the loaders then report it as not found.
    return connection(context).query(
        QStringLiteral("SELECT Members.MemberID, MemberNoXPayers.MemberNo, Members.FirstName, "
                       "Members.LastName, Members.MiddleName, Members.BirthDate, Members.Sex, "
                       "Members.RelCond FROM Members INNER JOIN MemberNoXPayers "
                       "ON MemberNoXPayers.MemberID = Members.MemberID "
                       "WHERE Members.MemberID = ? AND MemberNoXPayers.PayerID = ?"),
        {memberId, payerId});
}

// The active providers of one kind, by name, for a provider list's refill.
QList<ListRow> providerRows(const app::AppContext& context, const char* kindColumn)
{
    // A column name can't be a bound parameter, so it is put into the SQL text; pass only fixed
    // names, as the callers do with "IsBilling" and "IsRendering".
    const auto rows = connection(context).query(
        QStringLiteral("SELECT ProviderID, Name FROM MasterProviders WHERE %1 <> 0 AND "
                       "Active <> 0 ORDER BY Name ASC")
            .arg(QLatin1String(kindColumn)));
    QList<ListRow> list;
    for (int i = 0; i < rows.recordCount(); ++i)
        list.append({QString::number(rows.at(i, QStringLiteral("ProviderID")).toInt()),
                     rows.textAt(i, QStringLiteral("Name"))});
    return list;
}

// Steps 1 to 5 of the plan-list refill: the dictionary and the rows of the three lists.
void refillPlanRows(const app::AppContext& context, frmTabClaimInfo* info, frmTabOtherPlans* plans)
{
    auto& state = tabsState();
    // From here until the rows are read, PayerIdOfPlan answers 0 for every plan. If the query
    // fails, the dictionary stays empty and the lists keep only what clearPlanRows left.
    state.oPlanPayers.clear();
    // Without the claim info tab, or with no provider chosen, the query runs for provider 0.
    const qint32 billing = info ? toLong(info->choices().billingProvider) : 0;
    if (info)
        info->clearPlanRows();
    if (plans)
        plans->clearPlanRows();
    // Each plan is listed with its payer: plans of different payers often share a name.
    const auto rows = connection(context).query(
        QStringLiteral("SELECT P.PayerInfoID, P.PayerID, P.PlanID, E.AccountName FROM PayerInfo P "
                       "LEFT JOIN Entities E ON E.EntityID = P.PayerID WHERE P.ProviderID = ? "
                       "ORDER BY P.PlanID ASC"),
        {billing});
    for (int i = 0; i < rows.recordCount(); ++i) {
        const QString id = rows.textAt(i, QStringLiteral("PayerInfoID"));
        const QString payer = rows.textAt(i, QStringLiteral("AccountName")).trimmed();
        // The left join keeps plans whose payer has no entity. Account name "North" with plan
        // "P10" is listed as "North - P10"; without a name it is just "P10".
        const QString plan = payer.isEmpty() ? rows.textAt(i, QStringLiteral("PlanID"))
                                             : payer + QStringLiteral(" - ") +
                                                   rows.textAt(i, QStringLiteral("PlanID"));
        // Entered before the row is added, so a plan that can be chosen already has its payer.
        state.oPlanPayers.insert(id, rows.textAt(i, QStringLiteral("PayerID")));
        if (info)
            info->addPlanRow({id, plan});
        if (plans)
            plans->addPlanRow({id, plan});
    }
    if (info)
        info->fitPlanList();
}

grid::ValueList codeValueList(const app::AppContext& context, const QString& table,
                              bool byCode = false)
{
    // The table name becomes part of the SQL text, so callers pass a literal or, as FillCodeCombo
    // does, check it first.
    const auto rows = connection(context).query(
        QStringLiteral("SELECT Code, Description FROM %1 ORDER BY ").arg(table) +
        (byCode ? QStringLiteral("Code ASC") : QStringLiteral("Priority, Description ASC")));
    grid::ValueList list;
    for (int i = 0; i < rows.recordCount(); ++i) {
        const QString code = rows.textAt(i, QStringLiteral("Code"));
        // Code "10" with description "Upper" gives the value "10" and the text "10, Upper".
        list.append(
            {code, code + QStringLiteral(", ") + rows.textAt(i, QStringLiteral("Description"))});
    }
    return list;
}

void applyValueList(grid::DataGrid* g, const QString& columnPrefix, const grid::ValueList& list)
{
    if (!g)
        return;
    // Covers numbered columns such as ToothSurface1 to ToothSurface5; a grid that lacks some of
    // them just gets fewer lists.
    for (int n = 1; n <= 5; ++n) {
        const int column = g->columnIndex(columnPrefix + QString::number(n));
        if (column >= 0)
            g->setValueList(column, list);
    }
}

MemberRow memberOf(const db::Recordset& row, qint32 memberId)
{
    // The values go in by position, so their order must follow the fields of MemberRow, and the
    // column names must match the SELECT in readMember.
    return {memberId,
            row.text(QStringLiteral("MemberNo")),
            row.text(QStringLiteral("FirstName")),
            row.text(QStringLiteral("LastName")),
            row.text(QStringLiteral("MiddleName")),
            mdy(row.value(QStringLiteral("BirthDate"))),
            row.text(QStringLiteral("Sex")),
            row.text(QStringLiteral("RelCond"))};
}

// The member loaders of the other plans tab share their steps.
void loadOtherInsured(const app::AppContext& context, frmTabOtherPlans* plans, OtherPlan plan,
                      qint32 memberId, qint32 payerId)
{
    if (!plans)
        return;
    // Raised before any write to the tab; showNoInsured lowers it again on purpose, to let the
    // number box's handler run as for an edit.
    FillingFlag filling(tabsState().blnFillingMember);
    if (memberId < 1) {
        plans->showNoInsured(plan);
        return;
    }
    const auto row = readMember(context, memberId, payerId);
    if (row.isEmpty()) {
        // After the warning nothing is written, so the fields stay as they were.
        warnNotFound(QStringLiteral("Insured ID#: "), memberId);
        return;
    }
    plans->showInsured(plan, memberOf(row, memberId));
}

} // namespace

TabsState& tabsState()
{
    // One object for the whole run. The other plans tab keeps pointers to its strings, and they
    // stay valid through reset(), which assigns in place.
    static TabsState state;
    return state;
}

qint32 toLong(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Range is tested before the cast, which is undefined for a value that doesn't fit:
    // "3000000000" gives 0. A fraction is cut toward zero, so "12.7" gives 12 and "-3.9" gives -3.
    if (!ok || value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return static_cast<qint32>(value);
}

void LoadLookupData(const ClaimTabSet& tabs)
{
    app::FlagScope loading(tabs.context.claim.blnLoading);
    // With the claim info tab present this refills the plan lists too, so they need no call of
    // their own.
    LoadProviderCombos(tabs);
    if (auto* info = tabs.claimInfo.data())
        info->loadCodeLists();
    if (auto* other = tabs.otherInfo.data())
        other->loadCodeLists();
    LoadOralCavityLists(tabs);
    LoadToothSurfaceLists(tabs);
}

qint32 PayerIdOfPlan(const QString& plan)
{
    try {
        const auto& payers = tabsState().oPlanPayers;
        const auto it = payers.constFind(plan);
        // Payer IDs may be negative, so only 0 means none. With "15" mapped to "-8", plan "15"
        // gives -8 and an unlisted "16" gives 0.
        return it == payers.constEnd() ? 0 : toLong(*it);
    } catch (...) {
        return 0;
    }
}

void LoadPayerPlanCombos(const ClaimTabSet& tabs)
{
    auto* info = tabs.claimInfo.data();
    auto* plans = tabs.otherPlans.data();
    // Read before the refill, which empties the list the choice stands in.
    const qint32 prior = info ? toLong(info->choices().primaryPlan) : 0;
    refillPlanRows(tabs.context, info, plans);
    if (info) {
        // A plan no longer listed shows the placeholder, so no plan reads as "0".
        const QString target = QString::number(prior);
        // If plan 15 was chosen and the new provider doesn't list it, "0" is set instead.
        info->setPrimaryPlan(info->listsPlan(target) ? target : QStringLiteral("0"));
    }
    if (plans) {
        // Unlike the primary plan, these two are reset even if their old plan is still listed.
        plans->setPlan(OtherPlan::Secondary, QStringLiteral("0"));
        plans->setPlan(OtherPlan::Tertiary, QStringLiteral("0"));
    }
    if (info)
        info->clearInsuredNumber();
}

void FillCodeCombo(const app::AppContext& context, ucValuedCombo* combo, const QString& placeholder,
                   const QString& suffix, bool byCode)
{
    // The suffix names a table, so it may only be a name.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    // Checked before the combo is touched, so a bad suffix leaves the old items in place.
    if (!name.match(suffix).hasMatch())
        throw MvError(kObjectErrorBase, QStringLiteral("FillCodeCombo"),
                      QStringLiteral("Invalid code table: ") + suffix);
    combo->Clear();
    // No choice reads as "" here, not as "0" like in the plan lists.
    combo->AddItem(QString(""), placeholder);
    const auto items = codeValueList(context, QStringLiteral("Codes_") + suffix, byCode);
    for (const auto& item : items)
        combo->AddItem(item.value.toString(), item.text);
    // The former choice is dropped; a caller that wants to keep it has to set it again.
    combo->setValue(QString(""));
}

void LoadProviderCombos(const ClaimTabSet& tabs)
{
    auto* info = tabs.claimInfo.data();
    auto* plans = tabs.otherPlans.data();
    // Without the claim info tab there is no billing provider to go by, so the other plans tab
    // isn't refilled either.
    if (!info)
        return;
    auto& claim = tabs.context.claim;
    auto& state = tabsState();
    // Refilling lists is no edit of the claim.
    const bool changedBefore = claim.blnClaimChanged;

    // What the claim on the tabs holds now, to keep it across the refill.
    const frmTabClaimInfo::Choices before = info->choices();
    // These references point into the local copy, so they keep the old values while the lists are
    // refilled.
    const QString& billingBefore = before.billingProvider;
    QString primary = before.primaryPlan;
    if (before.primaryPlanText == kConfigureNewPlan)
        primary = claim.strCurPayerPlan; // the configuration row left the plan in use
    const QString& primaryPayer = before.primaryPayerId;
    const QString& renderingBefore = before.renderingProvider;
    const QVariant& renderingPlan = before.renderingPlan;
    // Plan and payer are both saved, because the refill rebuilds the dictionary that links them.
    const QString secondary = plans ? plans->plan(OtherPlan::Secondary) : QString();
    const QString secondaryPayer = plans ? plans->payerId(OtherPlan::Secondary) : QString();
    const QString tertiary = plans ? plans->plan(OtherPlan::Tertiary) : QString();
    const QString tertiaryPayer = plans ? plans->payerId(OtherPlan::Tertiary) : QString();

    info->showBillingProviders(providerRows(tabs.context, "IsBilling"));
    info->showRenderingProviders(providerRows(tabs.context, "IsRendering"));

    // The choice differs when the old billing provider, say "5", is no longer offered. Then, or
    // when none was chosen before, there are no plans to keep and the full reset runs.
    if (info->choices().billingProvider != billingBefore || billingBefore == "0" ||
        billingBefore.isEmpty()) {
        LoadPayerPlanCombos(tabs);
    } else {
        // The same billing provider: its plans are listed again and the claim keeps each
        // plan that is still listed with the same payer, with its insured and patient.
        refillPlanRows(tabs.context, info, plans);
        auto keep = [](bool listed, const QString& plan, const QString& payer) {
            // Works only after the refill, as it compares the saved payer with the new dictionary.
            // Plan "15" saved with payer "120" is dropped if it now belongs to 130, and the
            // placeholder "0" fails the first test.
            return toLong(plan) > 0 && listed && QString::number(PayerIdOfPlan(plan)) == payer;
        };
        const bool keepPrimary = keep(info->listsPlan(primary), primary, primaryPayer);
        info->setPrimaryPlan(keepPrimary ? primary : QStringLiteral("0"));
        if (plans) {
            // A plan that fails the test becomes "0", and payer_ValueChanged then empties its
            // insured number; one that equals curPlan returns early there and keeps its insured.
            for (const auto& [which, plan, payer] :
                 {std::tuple(OtherPlan::Secondary, secondary, secondaryPayer),
                  std::tuple(OtherPlan::Tertiary, tertiary, tertiaryPayer)})
                plans->setPlan(which, keep(plans->listsPlan(which, plan), plan, payer)
                                          ? plan
                                          : QStringLiteral("0"));
        }
        // The primary insured's number holds only for the payer it was entered under, so it goes
        // when the plan does.
        if (!keepPrimary)
            info->clearInsuredNumber();
    }

    // The rendering provider's plan stays chosen while it is listed.
    if (info->choices().renderingProvider == renderingBefore && renderingPlan.isValid() &&
        renderingPlan.toInt() != 0)
        info->keepRenderingPlan(renderingPlan);
    // Read again from the tab, since the refill may have changed the choice.
    state.strCurBillingProvider = info->choices().billingProvider;
    // Choosing plans above runs handlers that mark the claim as changed, so the earlier mark is
    // put back last.
    claim.blnClaimChanged = changedBefore;
}

grid::ValueList OralCavityValueList(const app::AppContext& context)
{
    return codeValueList(context, QStringLiteral("Codes_OralCavityArea"));
}

grid::ValueList ToothSurfaceValueList(const app::AppContext& context)
{
    return codeValueList(context, QStringLiteral("Codes_ToothSurface"));
}

void LoadOralCavityLists(const ClaimTabSet& tabs)
{
    // The table is queried only when there is a grid to receive the list.
    if (auto* g = detailGrid(tabs.context))
        applyValueList(g, QStringLiteral("OralCavityArea"), OralCavityValueList(tabs.context));
}

void LoadToothSurfaceLists(const ClaimTabSet& tabs)
{
    if (auto* g = detailGrid(tabs.context))
        applyValueList(g, QStringLiteral("ToothSurface"), ToothSurfaceValueList(tabs.context));
}

QList<qint32> InsuredsWithNumber(const app::AppContext& context, const QString& number,
                                 qint32 PayerID)
{
    // SubsID = 0 leaves out dependants. Several members can share a number, so the caller must
    // expect none, one or more IDs; blanks around the number are ignored.
    const db::Recordset rs = connection(context).query(
        QStringLiteral("SELECT DISTINCT M.MemberID FROM Members M, MemberNoXPayers P WHERE "
                       "M.MemberID = P.MemberID AND M.Active <> 0 AND M.SubsID = 0 AND "
                       "P.PayerID = ? AND P.MemberNo = ? ORDER BY M.MemberID"),
        {PayerID, number.trimmed()});
    QList<qint32> ids;
    // MemberID is the only selected column, hence position 0.
    for (const QVariantList& row : rs.rows())
        ids << row.at(0).toInt();
    return ids;
}

void LoadClaimInsured(const ClaimTabSet& tabs, qint32 MemberID, qint32 PayerID)
{
    auto* info = tabs.claimInfo.data();
    if (!info)
        return;
    FillingFlag filling(tabsState().blnFillingMember);
    // An ID below 1 means no insured and needs no query.
    if (MemberID < 1) {
        info->showNoInsured();
        return;
    }
    const auto row = readMember(tabs.context, MemberID, PayerID);
    if (row.isEmpty()) {
        warnNotFound(QStringLiteral("Insured ID#: "), MemberID);
        return;
    }
    info->showInsured(memberOf(row, MemberID));
}

void LoadClaimPatient(const ClaimTabSet& tabs, qint32 MemberID, qint32 PayerID)
{
    auto* info = tabs.claimInfo.data();
    if (!info)
        return;
    // Handled before the flag is raised, so showNoPatient runs with the flag as the caller left
    // it.
    if (MemberID < 1) {
        info->showNoPatient();
        return;
    }
    FillingFlag filling(tabsState().blnFillingMember);
    // When the insured is also the patient, the tab copies its own fields without a query. The
    // insured must therefore be loaded first: with 42 already shown as insured, patient 42 takes
    // this path.
    if (MemberID == info->insuredMemberId()) {
        info->showInsuredAsPatient();
        return;
    }
    const auto row = readMember(tabs.context, MemberID, PayerID);
    if (row.isEmpty()) {
        warnNotFound(QStringLiteral("Patient ID#: "), MemberID);
        return;
    }
    info->showPatient(memberOf(row, MemberID));
}

void LoadSecondaryInsured(const ClaimTabSet& tabs, qint32 MemberID, qint32 PayerID)
{
    loadOtherInsured(tabs.context, tabs.otherPlans, OtherPlan::Secondary, MemberID, PayerID);
}

void LoadTertiaryInsured(const ClaimTabSet& tabs, qint32 MemberID, qint32 PayerID)
{
    loadOtherInsured(tabs.context, tabs.otherPlans, OtherPlan::Tertiary, MemberID, PayerID);
}

void LoadClaimReferrer(const ClaimTabSet& tabs, qint32 ProviderID)
{
    auto* other = tabs.otherInfo.data();
    if (!other)
        return;
    // A flag of its own, so the handlers of the member number boxes are not affected.
    FillingFlag filling(tabsState().blnFillingReferrer);
    if (ProviderID < 1) {
        other->showNoReferrer();
        return;
    }
    // Active isn't tested, so a claim can still show a referring provider who has since been made
    // inactive; one no longer marked as referring counts as not found.
    const auto row =
        connection(tabs.context)
            .query(QStringLiteral("SELECT ETIN, FirstName, LastName, MiddleName, EntityTypeID FROM "
                                  "MasterProviders WHERE ProviderID = ? AND IsReferring <> 0"),
                   {ProviderID});
    if (row.isEmpty()) {
        warnNotFound(QStringLiteral("ProviderID ID#: "), ProviderID);
        return;
    }
    other->showReferrer(
        {ProviderID, row.text(QStringLiteral("ETIN")), row.text(QStringLiteral("FirstName")),
         row.text(QStringLiteral("LastName")), row.text(QStringLiteral("MiddleName")),
         row.text(QStringLiteral("EntityTypeID"))});
}

void LoadRenderingPayerInfo(const ClaimTabSet& tabs, qint32 ProviderID, qint32 PayerInfoID)
{
    auto* info = tabs.claimInfo.data();
    if (!info)
        return;
    // The inner SELECT turns the plan into its payer: if plan 15 belongs to payer 120, the result
    // is this provider's plans at 120. An unknown plan gives NULL, which matches no row.
    const auto rows =
        connection(tabs.context)
            .query(
                QStringLiteral("SELECT PayerInfoID, PlanID FROM PayerInfo WHERE ProviderID = ? AND "
                               "PayerID = (SELECT PayerID FROM PayerInfo WHERE PayerInfoID = ?) "
                               "ORDER BY PayerInfoID"),
                {ProviderID, PayerInfoID});
    QList<RenderingPlan> plans;
    for (int i = 0; i < rows.recordCount(); ++i)
        plans.append({rows.at(i, QStringLiteral("PayerInfoID")).toInt(),
                      rows.textAt(i, QStringLiteral("PlanID"))});
    // Also called with an empty list, so the tab learns that the provider has no plan at this
    // payer.
    info->showRenderingPlans(plans, PayerInfoID);
}

} // namespace mLoadData
