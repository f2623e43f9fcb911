#pragma once

#include "app/IMainWindow.h"
#include "app/shell/main/CommandBarLayout.h"

#include <QMainWindow>

#include <map>

class QAction;
class QDockWidget;
class QFrame;
class QLabel;
class QTabWidget;
class QTextBrowser;
class frmDockClaims;
class frmDockEligibility;
namespace app {
class AppContext;
}

// The one main window of the program: three views (claim form, claims tracking,
// eligibility) under a header band, with menus, tool bars, a status bar and two docked
// navigation panes. Pages and routines of the other parts arrive through the context's
// part interfaces.
class frmMain : public QMainWindow, public app::IMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(app::AppContext& context, QWidget* parent = nullptr);
    ~frmMain() override;

    // Runs the preparation; MvError (base, "PrepareForm", "Could not load application")
    // when it fails. Afterwards the first paint runs the start-up schedule.
    void Form_Load();

    // app::IMainWindow
    QWidget* widget() override { return this; }
    bool PrepareForm() override;
    void SetItemType(qint32 iItemType) override;
    void StatesLookUp(QLineEdit* oTextState) override;
    void MembersLookUp(qint32 memberType, const QString& memberNo) override;
    void PickDate(QLineEdit* objTextBox) override;
    void NewBatch() override;
    void NewClaim() override;
    bool SaveClaim() override;
    void PrintClaim(qint32 lngClaimID) override;
    bool Sync(bool blnSyncAll, QWidget* owner) override;
    bool UpdChk(bool showNotUpdFoundMessage) override;
    void ShowInfoBar() override;
    void GotoWebSite() override;
    void LogonToWebSite(const QString& strPage, QWidget* oForm) override;
    void SetCommandEnabled(int commandId, bool enabled) override;
    bool IsCommandEnabled(int commandId) const override;
    void SetStatusPaneText(int paneId, const QString& text) override;
    QString StatusPaneText(int paneId) const override;
    int CurrentClaimTab() const override;
    void SelectClaimTab(int index) override;
    QLabel* headerPicture() override { return picTop; }
    QTextBrowser* infoBar() override { return wbMain; }

    // The command dispatch; identifiers without an action do nothing.
    void HandleMainCommand(int commandId);
    // The command's action, nullptr for an identifier the layout does not hold.
    QAction* command(int commandId) const;

    // The eligibility request controls, through the eligibility part when it is there.
    void PrepareEligibilityPanel();

    // Where the command-bar design is read from and the user's layout kept.
    static QString layoutFilePath();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void SetUpMainWindow();
    void SetUpCommandBars();
    void SetUpStatusBar();
    void SetUpNavigationPanes();
    void SetUpClaimTabs();
    void LockLookupFields();
    void ConfigureConnectorAccount();
    void runStartupSchedule();
    void leaveView(qint32 view);
    void enterView(qint32 view);
    void markNavigation();
    bool commandAvailable(int commandId) const;
    void applyCommandState(int commandId);
    void saveCommandBarLayout();
    QWidget* claimTab(int index) const;

    // Header band and views.
    QLabel* picTop = nullptr;
    QTextBrowser* wbMain = nullptr;
    QLabel* picAppTitle = nullptr;
    QLabel* picLabel[3] = {};
    QFrame* fraClaim = nullptr;
    QTabWidget* tabMain = nullptr;
    QFrame* fraClaimBatches = nullptr;
    QFrame* fraEligibility = nullptr;
    QWidget* trackingView = nullptr;
    QWidget* eligibilityPanel = nullptr;

    // Frame.
    std::map<int, QAction*> commands_;
    std::map<int, bool> wanted_; // what the program asked, before availability
    std::map<int, QLabel*> panes_;
    QDockWidget* paneClaims = nullptr;
    QDockWidget* paneEligibility = nullptr;
    frmDockClaims* dockClaims = nullptr;
    frmDockEligibility* dockEligibility = nullptr;

    bool blnFirstPaint = false;
    bool yielding_ = false;   // a view switch lets queued events run
    qint32 pendingView_ = -1; // a switch asked for meanwhile
    bool exiting_ = false;

    app::AppContext& context_;
};
