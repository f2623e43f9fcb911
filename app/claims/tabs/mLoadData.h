#pragma once

#include "app/claims/tabs/TabRows.h"
#include "platform/grid/GridTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

class ucValuedCombo;

// The look-up lists of the claim tabs and the loaders that copy a chosen member or
// referring provider into them. Every routine works on the tabs registered in
// app::forms(); a tab that does not exist is skipped. Database failures go to the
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
void LoadLookupData();

// The payer of a listed plan; 0 when the plan is not listed or anything fails.
qint32 PayerIdOfPlan(const QString& plan);

// Rebuilds oPlanPayers and the three plan lists for the chosen billing provider.
void LoadPayerPlanCombos();

// One valued combo from the code table "Codes_" + suffix, headed by the placeholder; in the
// table's order, or by code where the user looks for a code (the facilities).
void FillCodeCombo(ucValuedCombo* combo, const QString& placeholder, const QString& suffix,
                   bool byCode = false);

// Refills the billing and rendering provider lists, keeping their choices, then the plan
// lists. The claim on the tabs keeps its plans and members while its billing provider
// stays listed, and the unsaved-changes mark is left as it was.
void LoadProviderCombos();

// Value lists of the service-line grid's area and surface columns.
void LoadOralCavityLists();
void LoadToothSurfaceLists();
// The items of those lists: value Code, text "Code, Description".
grid::ValueList OralCavityValueList();
grid::ValueList ToothSurfaceValueList();

// The active insured members (not dependants) that carry this number at the payer (an
// EntityID), as the member picker would offer them for an exact number.
QList<qint32> InsuredsWithNumber(const QString& number, qint32 PayerID);

// Copy the member with its number at the payer (an EntityID) into the tabs.
void LoadClaimInsured(qint32 MemberID, qint32 PayerID);
void LoadClaimPatient(qint32 MemberID, qint32 PayerID);
void LoadSecondaryInsured(qint32 MemberID, qint32 PayerID);
void LoadTertiaryInsured(qint32 MemberID, qint32 PayerID);

// Copies a referring provider into the other information tab.
void LoadClaimReferrer(qint32 ProviderID);

// The rendering provider's plans at the payer of the plan PayerInfoID.
void LoadRenderingPayerInfo(qint32 ProviderID, qint32 PayerInfoID);

// A text as a whole number; 0 when it is none.
qint32 toLong(const QString& text);

} // namespace mLoadData
