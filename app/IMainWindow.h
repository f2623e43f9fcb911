#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QWidget;

namespace app {

// Views of the main window, the values of CurItemType.
inline constexpr qint32 kViewNone = 0;
inline constexpr qint32 kViewClaimForm = 1;
inline constexpr qint32 kViewTracking = 2;
inline constexpr qint32 kViewEligibility = 3;

// Identifiers of the main window's commands, as the layout file "Dental.xcb" names them.
namespace cmd {
inline constexpr int kOpenTrackedClaim = 111;
inline constexpr int kDeleteTrackedClaim = 112;
inline constexpr int kPrintTrackedClaim = 113;
inline constexpr int kClaimErrors = 114;
inline constexpr int kMarkClaimSaved = 115;
inline constexpr int kBatchProperties = 116;
inline constexpr int kNewBatch = 1021;
inline constexpr int kNewClaim = 1022;
inline constexpr int kSaveClaim = 1023;
inline constexpr int kPrintClaim = 1024;
inline constexpr int kExit = 1025;
inline constexpr int kTrackingViewOptions = 1027;
inline constexpr int kTrackingView = 1029;
inline constexpr int kClaimFormView = 1030;
inline constexpr int kEligibilityView = 1031;
inline constexpr int kSendReceive = 1032;
inline constexpr int kSynchronize = 1033;
inline constexpr int kMembers = 1035;
inline constexpr int kProviders = 1036;
inline constexpr int kReferringProviders = 1037;
inline constexpr int kManualPayers = 1039;
inline constexpr int kProcedureRates = 1040;
inline constexpr int kImportMembers = 1042;
inline constexpr int kExportMembers = 1043;
inline constexpr int kUpdateCheck = 1044;
inline constexpr int kHelp = 1047;
inline constexpr int kAbout = 1048;
inline constexpr int kWebSite = 1062;
inline constexpr int kConnectorAccount = 1065;
inline constexpr int kOptions = 1066;
} // namespace cmd

// Status-bar panes that other windows write.
namespace pane {
inline constexpr int kSpacer = 102;
inline constexpr int kStatus = 103;     // "Ready"
inline constexpr int kClaimCount = 104; // the tracking view writes its claim count here
inline constexpr int kWebLink = 121;
} // namespace pane

// What frmMain offers the claim tabs, the tracking view, the send/receive driver, the
// eligibility panel and the master-data windows. There is one main window per run;
// mainWindow() gives it, or nullptr while none exists (tests, start-up).
class IMainWindow
{
public:
    virtual ~IMainWindow() = default;

    // Public variables, read and written by the other windows.
    QString strUsername;            // signed-in user, set by the login
    qint32 CurItemType = kViewNone; // written only by SetItemType
    bool blnFiltered = false;       // tracking view shows only the latest batches
    qint32 lngPrintFormType = 0;    // copy of PrintFormType
    bool blnAskPrintAfterSave = false;
    qint32 lngSyncAtStartUp = 0; // 0 Never, 1 Always, 2 daily, 3 every 2 h, 4 every 4 h
    qint32 lngSyncAfterSendRecv = 0;
    qint32 lngSyncAtExiting = 0;
    qint32 lngSendRecvAtStartUp = 0; // 0 off, 1 on
    qint32 lngSendRecvAtExiting = 0;
    // AppUpgradeDownloaded and AppUpgradeAsFirstTime live in app/shell/StartupActions.h:
    // the update check sets them before any main window exists.

    // The window itself, as parent of dialogs and boxes.
    virtual QWidget* widget() = 0;

    // Preparation; false when the window cannot open (the error box has been shown
    // where one is due).
    virtual bool PrepareForm() = 0;
    // The one way to change the view; entering a view always reads its data again.
    virtual void SetItemType(qint32 iItemType) = 0;

    // Look-ups for the claim tabs, the eligibility panel and the master-data editors.
    virtual void StatesLookUp(QLineEdit* oTextState) = 0;
    virtual void MembersLookUp(qint32 memberType, const QString& memberNo) = 0;
    // Date picker below the box; a chosen day goes back as "MM/DD/YYYY".
    virtual void PickDate(QLineEdit* objTextBox) = 0;

    // Claim actions.
    virtual void NewBatch() = 0;
    virtual void NewClaim() = 0;
    virtual bool SaveClaim() = 0;
    virtual void PrintClaim(qint32 lngClaimID) = 0;

    // Transfers and web pages.
    virtual bool Sync(bool blnSyncAll, QWidget* owner) = 0;
    virtual bool UpdChk(bool showNotUpdFoundMessage) = 0;
    virtual void ShowInfoBar() = 0;
    virtual void GotoWebSite() = 0;
    virtual void LogonToWebSite(const QString& strPage, QWidget* oForm) = 0;

    // Commands by identifier, in the menus and every tool bar at once.
    virtual void SetCommandEnabled(int commandId, bool enabled) = 0;
    virtual bool IsCommandEnabled(int commandId) const = 0;

    // Status-bar pane text by pane identifier.
    virtual void SetStatusPaneText(int paneId, const QString& text) = 0;
    virtual QString StatusPaneText(int paneId) const = 0;

    // The claim tab control: 0 "Claim Information" .. 3 "Other Plans Info".
    virtual int CurrentClaimTab() const = 0;
    virtual void SelectClaimTab(int index) = 0;

    // The header band: the picture picTop and the info bar wbMain over it.
    virtual QLabel* headerPicture() = 0;
    virtual QTextBrowser* infoBar() = 0;
};

// The current main window, or nullptr. Header-only, so a library's tests need not link
// the main window to ask for it.
inline IMainWindow*& currentMainWindowSlot()
{
    static IMainWindow* window = nullptr;
    return window;
}
inline IMainWindow* mainWindow()
{
    return currentMainWindowSlot();
}
// Called by the main window when it is created (itself) and destroyed (nullptr); tests
// install a fake the same way.
inline void setMainWindow(IMainWindow* window)
{
    currentMainWindowSlot() = window;
}

} // namespace app
