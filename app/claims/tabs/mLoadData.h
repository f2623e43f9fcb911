#pragma once

#include "app/claims/tabs/TabRows.h"
#include "platform/grid/GridTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

class ucValuedCombo;
namespace app {
class AppContext;
}
namespace claimtabs {
struct ClaimTabSet;
}

// The look-up lists of the claim tabs and the loaders that copy a chosen member or
// referring provider into them. Every routine that is handed the claim tabs works on those
// of them that exist and skips the others. Database failures go to the
// caller as MvError.
namespace mLoadData {

// Module values of the claim tabs besides the current-claim state.
struct TabsState
{
    // A member loader is writing member fields: the number boxes' handlers only mark.
    bool blnFillingMember = false;
    // LoadClaimReferrer is writing the referring-provider fields.
    bool blnFillingReferrer = false;
    // The values of the lists that the tabs last acted on.
    QString strCurBillingProvider;
    QString strCurSecondaryPlan;
    QString strCurTertiaryPlan;
    // PayerInfoID -> PayerID (the payer's EntityID, negative for paper claims) of the
    // plans listed in the three plan lists.
    QHash<QString, QString> oPlanPayers;

    void reset() { *this = TabsState(); }
};
TabsState& tabsState();

// Every look-up list, once per run (blnLoading is held meanwhile).
void LoadLookupData(const claimtabs::ClaimTabSet& tabs);

// The payer of a listed plan; 0 when the plan is not listed or anything fails.
qint32 PayerIdOfPlan(const QString& plan);

// Rebuilds oPlanPayers and the three plan lists for the chosen billing provider.
void LoadPayerPlanCombos(const claimtabs::ClaimTabSet& tabs);

// One valued combo from the code table "Codes_" + suffix, headed by the placeholder; in the
// table's order, or by code where the user looks for a code (the facilities).
void FillCodeCombo(const app::AppContext& context, ucValuedCombo* combo, const QString& placeholder,
                   const QString& suffix, bool byCode = false);

// Refills the billing and rendering provider lists, keeping their choices, then the plan
// lists. The claim on the tabs keeps its plans and members while its billing provider
// stays listed, and the unsaved-changes mark is left as it was.
void LoadProviderCombos(const claimtabs::ClaimTabSet& tabs);

// Value lists of the service-line grid's area and surface columns.
void LoadOralCavityLists(const claimtabs::ClaimTabSet& tabs);
void LoadToothSurfaceLists(const claimtabs::ClaimTabSet& tabs);
// The items of those lists: value Code, text "Code, Description".
grid::ValueList OralCavityValueList(const app::AppContext& context);
grid::ValueList ToothSurfaceValueList(const app::AppContext& context);

// The active insured members (not dependants) that carry this number at the payer (an
// EntityID), as the member picker would offer them for an exact number.
QList<qint32> InsuredsWithNumber(const app::AppContext& context, const QString& number,
                                 qint32 PayerID);

// Copy the member with its number at the payer (an EntityID) into the tabs.
void LoadClaimInsured(const claimtabs::ClaimTabSet& tabs, qint32 MemberID, qint32 PayerID);
void LoadClaimPatient(const claimtabs::ClaimTabSet& tabs, qint32 MemberID, qint32 PayerID);
void LoadSecondaryInsured(const claimtabs::ClaimTabSet& tabs, qint32 MemberID, qint32 PayerID);
void LoadTertiaryInsured(const claimtabs::ClaimTabSet& tabs, qint32 MemberID, qint32 PayerID);

// Copies a referring provider into the other information tab.
void LoadClaimReferrer(const claimtabs::ClaimTabSet& tabs, qint32 ProviderID);

// The rendering provider's plans at the payer of the plan PayerInfoID.
void LoadRenderingPayerInfo(const claimtabs::ClaimTabSet& tabs, qint32 ProviderID,
                            qint32 PayerInfoID);

// A text as a whole number; 0 when it is none.
qint32 toLong(const QString& text);

} // namespace mLoadData
