#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>

class QLineEdit;
class QWidget;
namespace claimstore {
struct Claim;
}
namespace grid {
class DataGrid;
}

// What the parts of the program offer each other and the main window, without linking
// each other. The application context holds one of each; a part's install fills the ones
// it offers, once, before the main window is prepared. An empty slot means "not in this
// program": the main window disables the commands that need it and skips the step. Every
// routine runs on the user-interface thread and may throw MvError.
namespace app {

// Creates a page or view, parented to the frame that hosts it. Called once, while the
// frame is set up. Controls inside carry their usual object names ("txtClaimNumber",
// "jsBatches", "cmbEligibilityPayers", ...), by which the main window finds the few it
// focuses or locks.
using WidgetFactory = std::function<QWidget*(QWidget* parent)>;

// The claim form view: its tab pages and the claim on them.
struct ClaimForm
{
    // Tab pages, in this order in the tab control.
    WidgetFactory claimInfoTab;   // frmTabClaimInfo, "Claim Information"
    WidgetFactory claimDetailTab; // frmTabClaimDetail, "Claim Detail Info"
    WidgetFactory otherInfoTab;   // frmTabOtherInfo, "Other Claim Info"
    WidgetFactory otherPlansTab;  // frmTabOtherPlans, "Other Plans Info"

    // Every look-up list of the claim tabs, while the main window is prepared. The main
    // window prepares the eligibility panel itself right before, so this need not.
    std::function<void()> loadLookupData;
    std::function<void()> clearClaimLines; // leave the view: the service-line grid holds no rows
    std::function<void()> loadClaim;       // the current claim into the tabs
    std::function<void()> loadClaimLines;  // bind its service lines
    std::function<void()> lockClaimTabs;   // read-only lock by status; enables save as due
    // Asked before the current claim is dropped (exit): true to go on, false to stay.
    std::function<bool()> confirmDiscardClaim;
    // Commits the service-line grid's pending row; false when its row check refused it.
    std::function<bool()> commitClaimLines;
    std::function<bool()> validateClaim;
    std::function<bool()> saveClaimRecord;
    // The field validator of the claim screens (ValidateTextField): box, field name, kind
    // (1 text, 2 number, 3 date), maximum length, required, claim tab index (-1 none).
    // Warns, focuses the box and returns false when it fails.
    std::function<bool(QLineEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required, int claimTab)>
        validateTextField;
};

// The claim on the claim information, other information and other plans tabs, offered by
// the claim tabs part to the claim load, save and check. Each routine works on the tabs that
// exist now and skips the others.
struct ClaimTabs
{
    std::function<void(const claimstore::Claim&)> show;
    std::function<void(claimstore::Claim&)> collect;
    // The texts the claim check trimmed or emptied, back into their boxes.
    std::function<void(const claimstore::Claim&)> showChecked;
    std::function<void(bool readOnly)> lock;
    // The control that shows a field the claim check named; nullptr when none.
    std::function<QWidget*(const QString& field)> fieldControl;
    // Only the header: batch, claim number and the claim's date; or only the batch.
    std::function<void(const claimstore::Claim&)> showHeader;
    std::function<void(const QString& batchNumber)> showBatchNumber;
    // The provider lists refilled, keeping the claim's choices (mLoadData::LoadProviderCombos).
    std::function<void()> loadProviderCombos;
    // The payer of a listed plan; 0 when the plan is not listed.
    std::function<qint32(const QString& plan)> payerIdOfPlan;
};

// The claim's service lines on the claim detail tab, offered by the service-line part to
// the claim load, save and check and to the other claim tabs. Each routine does nothing
// (or answers as for no lines) while no such tab exists.
struct ServiceLines
{
    std::function<void(const claimstore::Claim&)> show;
    std::function<void(claimstore::Claim&)> collect;
    std::function<void(const claimstore::Claim&)> showChecked;
    std::function<void(bool readOnly)> lock;
    std::function<QWidget*(const QString& field)> fieldControl;
    // The grid holds a line or a pending change of one.
    std::function<bool()> hasLines;
    // Every pending line change is dropped.
    std::function<void()> cancelLineChanges;
    // The claim was saved with the collected lines (frmTabClaimDetail::linesSaved).
    std::function<void(bool ratesLearned)> linesSaved;
    // The service-line grid "jsDetail": the other tabs fill its value lists and clear its
    // service dates; nullptr while none exists.
    std::function<grid::DataGrid*()> grid;
};

// The claims-tracking view inside fraClaimBatches (holds the grid "jsBatches").
struct Tracking
{
    WidgetFactory trackingView;
    std::function<void()> clearExpandedGroups; // once, while the frame is set up
    std::function<void()> saveExpandedGroups;
    std::function<void()> clearTrackingGrid; // leave the view: the grid holds no rows
    std::function<void()> loadTrackingGrid;
    std::function<void()> restoreExpandedGroups;
    // The ClaimID of the grid's current row; 0 on a group row or with no row.
    std::function<qint32()> trackedClaimId;
    std::function<void()> openTrackedClaim;    // command 111
    std::function<void()> deleteTrackedClaim;  // command 112
    std::function<void()> showClaimErrors;     // command 114
    std::function<void()> markClaimSaved;      // command 115
    std::function<void()> showBatchProperties; // command 116
    std::function<void()> showViewOptions;     // command 1027: frmView, modal
};

// Batches, new claims and printing.
struct BatchCommands
{
    std::function<void()> rollUpBatchStatuses; // batch statuses from claim statuses
    std::function<QString()> generateBatchNumber;
    std::function<void(const QString& batchNumber, bool withFirstClaim)> createBatch;
    // Loads frmNewBatch with chkAutoGenBatchNo set as given, without showing it.
    std::function<void(bool autoGenBatchNo)> loadNewBatchWindow;
    std::function<void()> showNewBatchWindow; // modal
    std::function<bool()> newBatchWindowVisible;
    std::function<bool()> openBatchHasRoom; // fewer than 100 claims in the open batch
    std::function<void()> createClaim;
    // Before the claim on the tabs is left or replaced: a new claim left as it came is
    // removed, one with typed data is asked about; false to stay.
    std::function<bool()> leaveNewClaim;
    // A sent, printed or processed claim back to saved for resending (printed M to K, the
    // others to S) and its batch to S; the tracking view's "Mark as Saved".
    std::function<void(qint32 claimId)> markClaimForResend;
    std::function<void(qint32 claimId)> printClaim; // 0: the tracking grid's current row
};

// Send/receive, synchronisation, the update check and their schedules.
struct Transfers
{
    std::function<bool(bool sync)> sendReceiveBatches;
    std::function<bool(qint32 syncOption)> isScheduleDue;
    // The question before a scheduled send/receive: true to run one; No clears syncDue.
    std::function<bool(qint32 sendRecvOption, bool& syncDue)> askSendPendingClaims;
    std::function<bool(bool syncAll, QWidget* owner)> sync;
    std::function<bool(bool showNotUpdFoundMessage)> updChk;
    // The start-up schedule (first paint) and the exit schedule.
    std::function<void(qint32 syncOption, qint32 sendRecvOption)> runScheduledTransfers;
};

// The pickers of the main window, all modal.
struct Pickers
{
    std::function<QString(const QString& stateCode)> pickState; // frmStates; returns StateCode
    std::function<void(qint32 memberType, const QString& memberNo)> showMembers; // frmMembers
    std::function<void()> showReferringProviders; // command 1037: frmProviders with "@"
    // The claim's referring-provider look-up: frmProviders with ProviderID = the box's
    // text, modal; a provider chosen there comes back through LoadClaimReferrer.
    std::function<void(const QString& providerId)> pickReferringProvider;
};

// The master-data windows of the main window's commands, all modal.
struct MasterDataWindows
{
    std::function<void()> showProvidersList;     // command 1036
    std::function<void()> showManualPayers;      // command 1039
    std::function<void()> showAdminRates;        // command 1040
    std::function<void()> showLoadMembersBulk;   // command 1042
    std::function<void()> showExportMembersBulk; // command 1043
};

// The eligibility view inside fraEligibility (fraEligibilityRequest,
// fraEligibilityResponse, fraEligibilityBenefits, cmbEligibilityPayers).
struct EligibilityView
{
    WidgetFactory eligibilityPanel;
    // Fills the request controls; called during preparation, each time the view is
    // entered and when the provider list closes. A missing DefaultETIN (setting error
    // kObjectErrorBase + 10) never keeps the main window from opening.
    std::function<void()> prepareEligibilityPanel;
    // The request frame is not at its collapsed height (advanced options open).
    std::function<bool()> eligibilityAdvancedOptionsOpen;
    std::function<void()> toggleEligibilityAdvancedOptions; // lblShowEligAdvOptions click
};

// The web pages of the shell, the account's password and the connected state.
struct WebPages
{
    std::function<void()> showInfoBar;
    std::function<void()> gotoWebSite;
    std::function<void(const QString& page, QWidget* form)> logonToWebSite;
    // Brand addresses with their built-in defaults (status-bar link and its tool tip).
    std::function<QString()> websiteAddressOrDefault;
    std::function<QString()> hipaaAddressOrDefault;
    // The password confirmation window (frmChangePwd), modal, after the clearinghouse
    // refused the account: true once a new password was confirmed and stored, so the
    // caller repeats its request.
    std::function<bool(QWidget* owner)> confirmAccountPassword;
    // The connected-state test before a synchronisation or a send/receive: true, or
    // MvError (source "InternetConnect") with the reason.
    std::function<bool(QWidget* owner)> ensureInternetConnection;
};

// Runs a slot when the part that offers it is in the program; an empty one does nothing.
template <class Slot, class... Args> void ifOffered(const Slot& slot, Args&&... args)
{
    if (slot)
        slot(std::forward<Args>(args)...);
}

} // namespace app
