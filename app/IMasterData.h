#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// What the master-data pickers and the claim tabs offer each other without linking each
// other; the application context holds one. The claim tabs fill `claim`; the members
// library fills the entry points through members::install(); the providers library fills
// the referring-provider editor. An empty slot means "not in this build". Everything runs
// on the user-interface thread.
namespace app {

// The claim-tab values the pickers read when they open (all as shown in the tabs).
struct ClaimPickerContext
{
    // frmTabClaimInfo
    QString primaryPlanText; // cmbPayers, shown text
    QString primaryPayerId;  // txtPayerID, "0" when none
    QString insuredMemberId; // txtInsuredMemberID, "0" when none
    QString insuredFirstName;
    QString insuredMiddleName;
    QString insuredLastName;
    QString patientFirstName;
    QString patientLastName;
    // frmTabOtherPlans
    QString secondaryPlanText; // cmbSecondaryPayer
    QString secondaryPayerId;  // txtSecondaryPayerID
    QString secondaryInsuredFirstName;
    QString secondaryInsuredLastName;
    QString tertiaryPlanText; // cmbTerciaryPayer
    QString tertiaryPayerId;  // txtTerciaryPayerID
    QString tertiaryInsuredFirstName;
    QString tertiaryInsuredLastName;
    // frmTabOtherInfo
    QString referringProviderFirstName;
    QString referringProviderLastName;
};

// Filled by the claim tabs.
struct ClaimTabHooks
{
    std::function<ClaimPickerContext()> context;
    std::function<void(qint32 memberId, qint32 payerId)> loadClaimInsured;
    std::function<void(qint32 memberId, qint32 payerId)> loadClaimPatient;
    std::function<void(qint32 memberId, qint32 payerId)> loadSecondaryInsured;
    std::function<void(qint32 memberId, qint32 payerId)> loadTertiaryInsured;
    std::function<void(qint32 providerId)> loadClaimReferrer;
};

struct MasterDataHooks
{
    ClaimTabHooks claim;

    // Filled by the members library (members::install()).
    // frmMembers, modal: 1 insured, 2 patient, 3 secondary, 4 tertiary insured (of the
    // claim), 5 insured of the member being edited, 6 browse.
    std::function<void(qint32 memberType, const QString& memberNo)> membersLookUp;
    // frmProviders, modal: "@" browses, any other text is the number filter.
    std::function<void(const QString& providerId)> referringProvidersLookUp;
    // frmStates, modal: returns the picked code, or stateCode when cancelled.
    std::function<QString(const QString& stateCode)> statesLookUp;
    // frmProcCodes, modal: procType "P" procedure codes, "M" modifiers; returns the
    // picked code in upper case, or procCode when cancelled.
    std::function<QString(const QString& procCode, const QString& procType)> procCodesLookUp;
    // After the referring-provider editor saved: its names go into the picker's filter
    // boxes, then "" into its number box, so an open list follows the edit.
    std::function<void(const QString& firstName, const QString& lastName)> referringProviderSaved;

    // Filled by the providers library: frmAdminRefProv, modal; 0 creates a new one.
    std::function<void(qint32 providerId)> editReferringProvider;
};

} // namespace app
