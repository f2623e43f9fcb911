#include "app/shell/main/frmMain.h"

#include "app/AppContext.h"
#include "app/claims/CurrentClaim.h"
#include "app/shell/AppControl.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/StartupActions.h"
#include "app/shell/frmAboutSvc.h"
#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "app/shell/main/NavButtonBar.h"
#include "app/shell/main/frmCalendar.h"
#include "app/shell/main/frmDockClaims.h"
#include "app/shell/main/frmDockEligibility.h"
#include "app/shell/main/frmOptions.h"
#include "connector/CSettings.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "services/SharedServices.h"
#include "ui/controls/ucValuedCombo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace mFormsDentSettings;

namespace {

const QColor kBackColor(0xEC, 0xEC, 0xEC);
// The header band's colour, &HF9E147 in the window system's blue-green-red order.
const QColor kHeaderColor(0x47, 0xE1, 0xF9);
constexpr int kErrSettingNotFound = kObjectErrorBase + 10;

struct SettingsScope
{
    SettingsScope() { OpenSettings(); }
    ~SettingsScope() { CloseSettings(); }
};

QString trackingRecCountText()
{
    try {
        return ReadSetting(QStringLiteral("TrackingRecCount"));
    } catch (const MvError&) {
        // Missing: the accessor stores and returns its default.
        return QString::number(GetTrackingRecCount());
    }
}

// The stored connection string; without one, the one a fresh installation builds, as the
// start-up checks did.
QString connectionStringInUse()
{
    try {
        const QString stored = GetConnectionString();
        if (!stored.isEmpty())
            return stored;
    } catch (const MvError&) {
    }
    return defaultConnectionString(ProgramFolder());
}

void grey(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kBackColor);
    p.setColor(QPalette::Button, kBackColor);
    w->setPalette(p);
}

[[noreturn]] void notAvailable(const QString& what)
{
    throw MvError(kObjectErrorBase, QStringLiteral("frmMain"),
                  what + QStringLiteral(" is not available in this version."));
}

QFrame* makeFrame(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    auto* l = new QVBoxLayout(f);
    l->setContentsMargins(0, 0, 0, 0);
    return f;
}

// A page whose part is not in this build keeps its place and says so.
QWidget* placeholder(QWidget* parent, const QString& name, const QString& what)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    auto* label = new QLabel(what + QStringLiteral(" is not available in this version."), w);
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label);
    return w;
}

QWidget* build(const app::WidgetFactory& factory, QWidget* parent, const QString& name,
               const QString& what)
{
    QWidget* w = factory ? factory(parent) : nullptr;
    return w ? w : placeholder(parent, name, what);
}

// Clicks on a label, for the header picture and the link pane.
class ClickFilter : public QObject
{
public:
    ClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            action_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

frmMain::frmMain(app::AppContext& context, QWidget* parent) : QMainWindow(parent), context_(context)
{
    setObjectName(QStringLiteral("frmMain"));
    buildControls();
    app::setMainWindow(this);
}

frmMain::~frmMain()
{
    if (app::mainWindow() == this)
        app::setMainWindow(nullptr);
}

QString frmMain::layoutFilePath()
{
    const QString folder = ProgramFolder();
    const QString dental = folder + QStringLiteral("/Dental.xcb");
    if (QFileInfo(dental).isFile())
        return dental;
    return folder + QLatin1Char('/') + kAppShortName + QStringLiteral(".xcb");
}

void frmMain::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainClient"));
    central->setAutoFillBackground(true);
    QPalette p = central->palette();
    p.setColor(QPalette::Window, kBackColor);
    central->setPalette(p);
    central->setMouseTracking(true);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(10, 6, 10, 6);
    v->setSpacing(2);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    picTop = new QLabel(central);
    picTop->setObjectName(QStringLiteral("picTop"));
    picTop->setProperty("Tag", QStringLiteral("HEADER"));
    picTop->setCursor(Qt::PointingHandCursor);
    picTop->setMinimumHeight(60);
    picTop->setAutoFillBackground(true);
    picTop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    picTop->installEventFilter(
        new ClickFilter(picTop, [this] { guardHandler(this, [&] { ShowInfoBar(); }); }));
    wbMain = new QTextBrowser(central);
    wbMain->setObjectName(QStringLiteral("wbMain"));
    wbMain->setFixedHeight(60);
    wbMain->setOpenExternalLinks(true);
    wbMain->hide();
    picAppTitle = new QLabel(central);
    picAppTitle->setObjectName(QStringLiteral("picAppTitle"));
    picAppTitle->setProperty("Tag", QStringLiteral("TITLE"));
    picAppTitle->setCursor(Qt::PointingHandCursor);
    picAppTitle->hide();
    header->addWidget(picTop, 1);
    header->addWidget(wbMain, 1);
    header->addWidget(picAppTitle);
    v->addLayout(header);

    const QString labels[3] = {QStringLiteral("Claim Form"), QStringLiteral("Claims Tracking"),
                               QStringLiteral("Eligibility Request")};
    auto* labelRow = new QHBoxLayout;
    labelRow->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        picLabel[i] = new QLabel(labels[i], central);
        picLabel[i]->setObjectName(QStringLiteral("picLabel(%1)").arg(i));
        QFont f = picLabel[i]->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.4);
        picLabel[i]->setFont(f);
        picLabel[i]->hide();
        labelRow->addWidget(picLabel[i]);
    }
    v->addLayout(labelRow);

    fraClaim = makeFrame(central, QStringLiteral("fraClaim"));
    tabMain = new QTabWidget(fraClaim);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    fraClaim->layout()->addWidget(tabMain);
    // Ctrl+Tab and Ctrl+Shift+Tab move between the claim tabs from any field, the
    // service-line grid included (which would otherwise take them as a cell move).
    const auto stepTab = [this](int step) {
        const int n = tabMain->count();
        if (n > 1)
            tabMain->setCurrentIndex((tabMain->currentIndex() + step + n) % n);
    };
    for (const auto& [keys, step] :
         {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
          std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
          std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}}) {
        auto* shortcut = new QShortcut(keys, tabMain);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [stepTab, step = step] { stepTab(step); });
    }
    fraClaimBatches = makeFrame(central, QStringLiteral("fraClaimBatches"));
    fraEligibility = makeFrame(central, QStringLiteral("fraEligibility"));
    for (QFrame* f : {fraClaim, fraClaimBatches, fraEligibility}) {
        f->hide();
        v->addWidget(f, 1);
    }
    setCentralWidget(central);
    setMouseTracking(true);
}

// ---------------------------------------------------------------------------------------
// Preparation

void frmMain::Form_Load()
{
    if (!PrepareForm())
        throw MvError(kObjectErrorBase, QStringLiteral("PrepareForm"),
                      QStringLiteral("Could not load application"));
    blnFirstPaint = true;
}

bool frmMain::PrepareForm()
{
    try {
        // The parts' pages exist before the look-up lists fill them.
        if (!trackingView) {
            trackingView =
                build(context_.tracking.trackingView, fraClaimBatches,
                      QStringLiteral("trackingView"), QStringLiteral("The claims tracking view"));
            fraClaimBatches->layout()->addWidget(trackingView);
            eligibilityPanel = build(context_.eligibility.eligibilityPanel, fraEligibility,
                                     QStringLiteral("eligibilityPanel"),
                                     QStringLiteral("The eligibility request"));
            fraEligibility->layout()->addWidget(eligibilityPanel);
            SetUpClaimTabs();
        }

        try {
            mCommon::LoadBrandPicture(picTop);
        } catch (const MvError& e) {
            // A missing header picture leaves the plain band; the program works without it.
            qWarning("Header picture: %s", qPrintable(e.description()));
            picTop->setText(QStringLiteral("  ") + kAppTitle);
        }

        {
            SettingsScope settings;
            lngPrintFormType = GetPrintFormType();
            blnAskPrintAfterSave = GetAskPrintAfterSave();
            blnFiltered = !trackingRecCountText().isEmpty();
            context_.settings.numOfDecimal = GetNumOfDecimal();
            context_.settings.chIdentifier = GetCHIdentifier();
            context_.settings.connectionString = connectionStringInUse();
            lngSyncAtStartUp = GetSyncAtStartUp();
            lngSyncAfterSendRecv = GetSyncAfterSendRecv();
            lngSyncAtExiting = GetSyncAtExiting();
            lngSendRecvAtStartUp = GetSendRecvAtStartUp();
            lngSendRecvAtExiting = GetSendRecvAtExiting();
        }

        if (!context_.connection) {
            auto connection = std::make_unique<db::Connection>();
            connection->open(context_.settings.connectionString);
            context_.connection = std::move(connection);
        }

        PrepareEligibilityPanel();
        if (context_.claimForm.loadLookupData)
            context_.claimForm.loadLookupData();
        if (context_.batches.rollUpBatchStatuses)
            context_.batches.rollUpBatchStatuses();

        SetUpMainWindow();
        SetItemType(app::kViewTracking);
        LockLookupFields();
        return true;
    } catch (const MvError& e) {
        if (e.number() != kErrSettingNotFound)
            mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                      this);
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, QString(), QString::fromLocal8Bit(e.what()), QString(),
                                  msgbox::vbCritical, this);
    }
    return false;
}

void frmMain::PrepareEligibilityPanel()
{
    const auto& prepare = context_.eligibility.prepareEligibilityPanel;
    if (!prepare)
        return;
    try {
        prepare();
    } catch (const MvError& e) {
        // DefaultETIN comes with the first synchronisation; until then the panel simply
        // has no provider chosen, and the rest of the program must still open.
        if (e.number() != kErrSettingNotFound)
            throw;
        qWarning("Eligibility panel: %s", qPrintable(e.description()));
    }
}

void frmMain::SetUpMainWindow()
{
    if (const auto& clear = context_.tracking.clearExpandedGroups)
        clear();
    setWindowTitle(kAppTitle);
    setWindowIcon(QApplication::windowIcon().isNull()
                      ? style()->standardIcon(QStyle::SP_DesktopIcon)
                      : QApplication::windowIcon());
    QPalette p = picTop->palette();
    p.setColor(QPalette::Window, kHeaderColor);
    picTop->setPalette(p);
    SetUpCommandBars();
    SetUpStatusBar();
    SetUpNavigationPanes();
    // The user's own layout covers the panes too, so it is restored once they exist.
    {
        SettingsScope settings;
        if (GetUseSavedTBSett()) {
            QSettings store(QStringLiteral("Marvoss EDI"), kAppShortName);
            restoreState(store.value(QStringLiteral("MainToolbar")).toByteArray());
        } else {
            SetUseSavedTBSett(true);
        }
    }
}

void frmMain::SetUpCommandBars()
{
    const CommandBarLayout layout = loadCommandBarLayout(layoutFilePath());
    commands_ = applyCommandBarLayout(this, layout);
    for (const auto& [id, action] : commands_) {
        const int commandId = id;
        connect(action, &QAction::triggered, this,
                [this, commandId] { guardHandler(this, [&] { HandleMainCommand(commandId); }); });
        applyCommandState(commandId);
    }
}

void frmMain::SetUpStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("oStatusBar"));
    bar->setVisible(true);
    const auto add = [&](int id, const QString& text, int width, int stretch) {
        auto* pane = new QLabel(text, bar);
        pane->setObjectName(QStringLiteral("pane%1").arg(id));
        if (width > 0)
            pane->setMinimumWidth(width);
        bar->addWidget(pane, stretch);
        panes_[id] = pane;
        return pane;
    };
    add(app::pane::kSpacer, QString(), 17, 0);
    const QString site = context_.web.websiteAddressOrDefault
                             ? context_.web.websiteAddressOrDefault()
                             : GetWebsiteAddress();
    const QString hipaa = context_.web.hipaaAddressOrDefault ? context_.web.hipaaAddressOrDefault()
                                                             : GetHIPAAAddress();
    QLabel* link = add(app::pane::kWebLink, QStringLiteral("Go to ") + site, 300, 0);
    QFont f = link->font();
    f.setUnderline(true);
    link->setFont(f);
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    link->setPalette(p);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(QStringLiteral("Click here to go to our website\n") + hipaa);
    link->installEventFilter(
        new ClickFilter(link, [this] { guardHandler(this, [&] { GotoWebSite(); }); }));
    add(app::pane::kClaimCount, QStringLiteral("Claims count:"), 0, 1);
    add(app::pane::kStatus, QStringLiteral("Ready"), 60, 0);
    // No lock-key panes: the platform gives no Caps, Num or Scroll Lock state to show.
}

void frmMain::SetUpNavigationPanes()
{
    dockClaims = new frmDockClaims;
    dockEligibility = new frmDockEligibility;
    const auto makePane = [this](int id, const QString& title, QWidget* hosted) {
        auto* pane = new QDockWidget(title, this);
        pane->setObjectName(QStringLiteral("pane%1").arg(id));
        // The panes can be moved and floated, never closed: they are the way between views.
        pane->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        pane->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        pane->setWidget(hosted);
        pane->setMinimumWidth(130);
        addDockWidget(Qt::LeftDockWidgetArea, pane);
        return pane;
    };
    paneClaims = makePane(100, QStringLiteral("Claims"), dockClaims);
    paneEligibility = makePane(101, QStringLiteral("Eligibility"), dockEligibility);
    tabifyDockWidget(paneClaims, paneEligibility);
    // The panes share a tab bar at their foot: at their narrowest it still names both.
    QTabBar names;
    names.setShape(QTabBar::RoundedSouth);
    names.addTab(paneClaims->windowTitle());
    names.addTab(paneEligibility->windowTitle());
    const int narrowest = std::max(130, names.sizeHint().width());
    paneClaims->setMinimumWidth(narrowest);
    paneEligibility->setMinimumWidth(narrowest);
    paneClaims->raise();
}

void frmMain::SetUpClaimTabs()
{
    struct Page
    {
        const app::WidgetFactory& factory;
        const char* name;
        const char* caption;
    } pages[] = {
        {context_.claimForm.claimInfoTab, "frmTabClaimInfo", "Claim Information"},
        {context_.claimForm.claimDetailTab, "frmTabClaimDetail", "Claim Detail Info"},
        {context_.claimForm.otherInfoTab, "frmTabOtherInfo", "Other Claim Info"},
        {context_.claimForm.otherPlansTab, "frmTabOtherPlans", "Other Plans Info"},
    };
    for (const auto& page : pages) {
        const QString caption = QString::fromLatin1(page.caption);
        QWidget* w = build(page.factory, tabMain, QString::fromLatin1(page.name),
                           QStringLiteral("The page ") + caption);
        // A page taller than the screen (the accident fields shown on a 1366x768 screen
        // with a task bar) scrolls inside its tab instead of growing the window.
        auto* scroll = new QScrollArea(tabMain);
        scroll->setObjectName(QString::fromLatin1(page.name) + QStringLiteral("Scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(w);
        tabMain->addTab(scroll, caption);
    }
    tabMain->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------------------
// Views

void frmMain::SetItemType(qint32 iItemType)
{
    if (yielding_) {
        // Asked for (a click, a command) while a switch lets queued events run: done right
        // after that switch, so the last ask wins. A switch asked for by the switch's own
        // work (a new claim shown while the claim view loads) runs at once.
        pendingView_ = iItemType;
        return;
    }
    if (CurItemType == app::kViewClaimForm && iItemType != app::kViewClaimForm) {
        const auto& leave = context_.batches.leaveNewClaim;
        if (leave && !leave())
            return; // the user stays with the new claim
    }
    try {
        leaveView(CurItemType);
        {
            app::FlagScope yielding(yielding_);
            QCoreApplication::processEvents();
        }
        CurItemType = iItemType;
        for (QLabel* l : picLabel)
            l->hide();
        for (QFrame* f : {fraClaim, fraClaimBatches, fraEligibility})
            f->hide();
        context_.claim.blnClaimReadOnly = false;
        enterView(iItemType);
    } catch (...) {
        pendingView_ = -1;
        throw;
    }
    if (pendingView_ >= 0) {
        const qint32 next = pendingView_;
        pendingView_ = -1;
        SetItemType(next);
    }
}

void frmMain::leaveView(qint32 view)
{
    switch (view) {
    case app::kViewClaimForm:
        if (context_.claimForm.clearClaimLines)
            context_.claimForm.clearClaimLines();
        SetCommandEnabled(app::cmd::kSaveClaim, false);
        // The read-only note is about the claim on the tabs, which the next view does not show.
        SetStatusPaneText(app::pane::kStatus, QStringLiteral("Ready"));
        break;
    case app::kViewTracking:
        if (context_.tracking.saveExpandedGroups)
            context_.tracking.saveExpandedGroups();
        if (context_.tracking.clearTrackingGrid)
            context_.tracking.clearTrackingGrid();
        SetStatusPaneText(app::pane::kClaimCount, QString());
        break;
    case app::kViewEligibility:
        SetCommandEnabled(app::cmd::kPrintClaim, true);
        break;
    default:
        break;
    }
}

void frmMain::enterView(qint32 view)
{
    auto& claim = context_.claim;
    switch (view) {
    case app::kViewClaimForm: {
        picLabel[0]->show();
        fraClaim->show();
        markNavigation();
        tabMain->setCurrentIndex(0);
        {
            app::FlagScope loading(claim.blnLoading, true);
            if (!claim.blnSkipClaimReload && !claim.blnClaimChanged && context_.claimForm.loadClaim)
                context_.claimForm.loadClaim();
            if (context_.claimForm.loadClaimLines)
                context_.claimForm.loadClaimLines();
            if (context_.claimForm.lockClaimTabs)
                context_.claimForm.lockClaimTabs();
        }
        claim.blnLoading = false;
        const bool newBatchShown =
            context_.batches.newBatchWindowVisible && context_.batches.newBatchWindowVisible();
        if (isVisible() && !newBatchShown) {
            if (QWidget* page = claimTab(0))
                if (auto* box = page->findChild<QWidget*>(QStringLiteral("txtClaimNumber")))
                    box->setFocus();
        }
        break;
    }
    case app::kViewTracking:
        picLabel[1]->show();
        fraClaimBatches->show();
        markNavigation();
        if (context_.tracking.loadTrackingGrid)
            context_.tracking.loadTrackingGrid();
        if (context_.tracking.restoreExpandedGroups)
            context_.tracking.restoreExpandedGroups();
        if (isVisible()) {
            if (auto* grid = trackingView->findChild<QWidget*>(QStringLiteral("jsBatches")))
                grid->setFocus();
            else
                trackingView->setFocus();
        }
        break;
    case app::kViewEligibility:
        PrepareEligibilityPanel();
        picLabel[2]->show();
        fraEligibility->show();
        if (context_.eligibility.eligibilityAdvancedOptionsOpen &&
            context_.eligibility.toggleEligibilityAdvancedOptions &&
            context_.eligibility.eligibilityAdvancedOptionsOpen())
            context_.eligibility.toggleEligibilityAdvancedOptions();
        markNavigation();
        SetCommandEnabled(app::cmd::kPrintClaim, false);
        if (auto* payers =
                eligibilityPanel->findChild<QWidget*>(QStringLiteral("cmbEligibilityPayers")))
            payers->setFocus();
        break;
    default:
        break; // no view is shown
    }
}

void frmMain::markNavigation()
{
    if (!dockClaims)
        return;
    dockClaims->jbbMain->setMarked(QStringLiteral("1"), CurItemType == app::kViewClaimForm);
    dockClaims->jbbMain->setMarked(QStringLiteral("2"), CurItemType == app::kViewTracking);
    dockEligibility->jbbMain->setMarked(QStringLiteral("3"), CurItemType == app::kViewEligibility);
    if (CurItemType == app::kViewEligibility)
        paneEligibility->raise();
    else if (CurItemType == app::kViewClaimForm || CurItemType == app::kViewTracking)
        paneClaims->raise();
}

QWidget* frmMain::claimTab(int index) const
{
    if (index < 0 || index >= tabMain->count())
        return nullptr;
    QWidget* tab = tabMain->widget(index);
    auto* scroll = qobject_cast<QScrollArea*>(tab);
    return scroll && scroll->widget() ? scroll->widget() : tab;
}

int frmMain::CurrentClaimTab() const
{
    return tabMain->currentIndex();
}

void frmMain::SelectClaimTab(int index)
{
    if (index >= 0 && index < tabMain->count())
        tabMain->setCurrentIndex(index);
}

void frmMain::LockLookupFields()
{
    struct Field
    {
        int tab;
        const char* name;
        bool lock;
    };
    static const Field fields[] = {
        {0, "txtBatchNumber", true},
        {0, "txtInsuredFirstName", true},
        {0, "txtInsuredLastName", true},
        {0, "txtInsuredMiddle", true},
        {0, "txtPatientFirstName", true},
        {0, "txtPatientLastName", true},
        {0, "txtPatientMiddle", true},
        {0, "txtPatientBirthDate", true},
        {0, "cmbPatientSex", true},
        {0, "cmbPatientInsuredRelation", true},
        {0, "txtPatientID", false},
        {2, "txtReferringProviderFirstName", true},
        {2, "txtReferringProviderLastName", true},
        {2, "txtReferringProviderMiddle", true},
        {2, "cmbReferringProviderType", true},
        {3, "txtSecondaryInsuredLastName", true},
        {3, "txtSecondaryInsuredFirstName", true},
        {3, "txtSecondaryInsuredMiddle", true},
        {3, "txtTerciaryInsuredLastName", true},
        {3, "txtTerciaryInsuredFirstName", true},
        {3, "txtTerciaryInsuredMiddle", true},
    };
    for (const auto& field : fields) {
        QWidget* page = claimTab(field.tab);
        QWidget* w = page ? page->findChild<QWidget*>(QString::fromLatin1(field.name)) : nullptr;
        if (!w)
            continue;
        if (auto* combo = qobject_cast<ucValuedCombo*>(w)) {
            combo->setBackColor(kBackColor);
            if (field.lock)
                combo->setLocked(true);
        } else {
            grey(w);
            if (auto* box = qobject_cast<QLineEdit*>(w); box && field.lock)
                box->setReadOnly(true);
        }
    }
    SetCommandEnabled(app::cmd::kSaveClaim, false);
}

// ---------------------------------------------------------------------------------------
// Commands

bool frmMain::commandAvailable(int id) const
{
    namespace c = app::cmd;
    switch (id) {
    case c::kOpenTrackedClaim:
        return bool(context_.tracking.openTrackedClaim);
    case c::kDeleteTrackedClaim:
        return bool(context_.tracking.deleteTrackedClaim);
    case c::kPrintTrackedClaim:
    case c::kPrintClaim:
        return bool(context_.batches.printClaim);
    case c::kClaimErrors:
        return bool(context_.tracking.showClaimErrors);
    case c::kMarkClaimSaved:
        return bool(context_.tracking.markClaimSaved);
    case c::kBatchProperties:
        return bool(context_.tracking.showBatchProperties);
    case c::kNewBatch:
        return context_.batches.loadNewBatchWindow && context_.batches.showNewBatchWindow &&
               context_.batches.createBatch && context_.batches.generateBatchNumber;
    case c::kNewClaim:
        return context_.batches.openBatchHasRoom && context_.batches.createClaim;
    case c::kSaveClaim:
        return context_.claimForm.commitClaimLines && context_.claimForm.validateClaim &&
               context_.claimForm.saveClaimRecord;
    case c::kTrackingViewOptions:
        return bool(context_.tracking.showViewOptions);
    case c::kSendReceive:
        return context_.transfers.sendReceiveBatches && context_.transfers.isScheduleDue;
    case c::kSynchronize:
        return bool(context_.transfers.sync);
    case c::kMembers:
        return bool(context_.pickers.showMembers);
    case c::kProviders:
        return bool(context_.masterDataWindows.showProvidersList);
    case c::kReferringProviders:
        return bool(context_.pickers.showReferringProviders);
    case c::kManualPayers:
        return bool(context_.masterDataWindows.showManualPayers);
    case c::kProcedureRates:
        return bool(context_.masterDataWindows.showAdminRates);
    case c::kImportMembers:
        return bool(context_.masterDataWindows.showLoadMembersBulk);
    case c::kExportMembers:
        return bool(context_.masterDataWindows.showExportMembersBulk);
    case c::kUpdateCheck:
        return bool(context_.transfers.updChk);
    case c::kWebSite:
        return bool(context_.web.gotoWebSite);
    default:
        return true;
    }
}

void frmMain::applyCommandState(int id)
{
    QAction* a = command(id);
    if (!a)
        return;
    const auto it = wanted_.find(id);
    const bool wanted = it == wanted_.end() || it->second;
    a->setEnabled(wanted && commandAvailable(id));
}

QAction* frmMain::command(int id) const
{
    const auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

void frmMain::SetCommandEnabled(int id, bool enabled)
{
    wanted_[id] = enabled;
    applyCommandState(id);
}

bool frmMain::IsCommandEnabled(int id) const
{
    const QAction* a = command(id);
    return a && a->isEnabled();
}

void frmMain::HandleMainCommand(int id)
{
    namespace c = app::cmd;
    // A disabled command does nothing, also when its shortcut reaches us some other way.
    if (!commandAvailable(id))
        return;
    switch (id) {
    case c::kOpenTrackedClaim:
        context_.tracking.openTrackedClaim();
        break;
    case c::kDeleteTrackedClaim:
        context_.tracking.deleteTrackedClaim();
        break;
    case c::kPrintTrackedClaim:
        PrintClaim(0);
        break;
    case c::kClaimErrors:
        context_.tracking.showClaimErrors();
        break;
    case c::kMarkClaimSaved:
        context_.tracking.markClaimSaved();
        break;
    case c::kBatchProperties:
        context_.tracking.showBatchProperties();
        break;
    case c::kNewBatch:
        NewBatch();
        break;
    case c::kNewClaim:
        NewClaim();
        break;
    case c::kSaveClaim:
        SaveClaim();
        break;
    case c::kPrintClaim:
        PrintClaim(context_.claim.lngCurClaimID);
        break;
    case c::kExit:
        close();
        break;
    case c::kTrackingViewOptions: {
        context_.tracking.showViewOptions();
        {
            SettingsScope settings;
            blnFiltered = !trackingRecCountText().isEmpty();
        }
        SetItemType(app::kViewTracking);
        break;
    }
    case c::kTrackingView:
        SetItemType(app::kViewTracking);
        break;
    case c::kClaimFormView:
        SetItemType(app::kViewClaimForm);
        break;
    case c::kEligibilityView:
        SetItemType(app::kViewEligibility);
        break;
    case c::kSendReceive:
        context_.transfers.sendReceiveBatches(
            context_.transfers.isScheduleDue(lngSyncAfterSendRecv));
        break;
    case c::kSynchronize:
        Sync(true, nullptr);
        break;
    case c::kMembers:
        MembersLookUp(6, QString());
        break;
    case c::kProviders:
        context_.masterDataWindows.showProvidersList();
        break;
    case c::kReferringProviders:
        context_.pickers.showReferringProviders();
        break;
    case c::kManualPayers:
        context_.masterDataWindows.showManualPayers();
        break;
    case c::kProcedureRates:
        context_.masterDataWindows.showAdminRates();
        break;
    case c::kImportMembers:
        context_.masterDataWindows.showLoadMembersBulk();
        break;
    case c::kExportMembers:
        context_.masterDataWindows.showExportMembersBulk();
        break;
    case c::kUpdateCheck:
        UpdChk(true);
        break;
    case c::kHelp:
        mCommon::ShowHelpFile();
        break;
    case c::kAbout:
        frmAboutSvc::ShowAbout(this);
        break;
    case c::kWebSite:
        GotoWebSite();
        break;
    case c::kConnectorAccount:
        ConfigureConnectorAccount();
        break;
    case c::kOptions: {
        frmOptions options(context_, this);
        options.exec();
        break;
    }
    default:
        break;
    }
}

void frmMain::ConfigureConnectorAccount()
{
    try {
        accountPrompt().AskAccount(this);
        QString user;
        {
            auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
            user = settings->Username();
        }
        const QString password = services::GetAccountPassword();
        if (!context_.connection)
            notAvailable(QStringLiteral("The database"));
        const db::Recordset rs = context_.connection->query(
            QStringLiteral("SELECT Password FROM Users WHERE Username = ?"), {user});
        if (rs.recordCount() == 0)
            throw MvError(kObjectErrorBase, QStringLiteral("ConfigureConnectorAccount"),
                          QStringLiteral("No local login exists for the account user name."));
        // The stored form is a salted hash, so it is verified rather than compared.
        if (services::VerifyPassword(password, rs.value(QStringLiteral("Password")).toString()))
            return;
        context_.connection->execute(
            QStringLiteral("UPDATE Users SET Password = ? WHERE Username = ?"),
            {services::EncodePassword(password), user});
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, QString(), QString::fromLocal8Bit(e.what()), QString(),
                                  msgbox::vbCritical, this);
    }
}

// ---------------------------------------------------------------------------------------
// Services for the other windows

void frmMain::StatesLookUp(QLineEdit* oTextState)
{
    const auto& pick = context_.pickers.pickState;
    if (!pick)
        notAvailable(QStringLiteral("The state picker"));
    oTextState->setText(pick(oTextState->text()));
}

void frmMain::MembersLookUp(qint32 memberType, const QString& memberNo)
{
    const auto& show = context_.pickers.showMembers;
    if (!show)
        notAvailable(QStringLiteral("The member picker"));
    show(memberType, memberNo);
}

void frmMain::PickDate(QLineEdit* objTextBox)
{
    if (!objTextBox->text().trimmed().isEmpty()) {
        const auto& validate = context_.claimForm.validateTextField;
        const bool ok = validate ? validate(objTextBox, QStringLiteral("Date"), 3, 10, false, -1)
                                 : frmCalendar::checkDateBox(objTextBox);
        if (!ok)
            return;
    }
    frmCalendar calendar(this);
    calendar.objTextBox = objTextBox;
    calendar.adjustSize();
    calendar.move(frmCalendar::placeBelow(objTextBox, calendar.sizeHint()));
    calendar.exec();
}

void frmMain::NewBatch()
{
    if (!commandAvailable(app::cmd::kNewBatch))
        notAvailable(QStringLiteral("Creating batches"));
    bool autoGen = false;
    {
        SettingsScope settings;
        autoGen = GetAutoGenBatchNo();
    }
    context_.batches.loadNewBatchWindow(autoGen);
    if (autoGen)
        context_.batches.createBatch(context_.batches.generateBatchNumber(), true);
    else
        context_.batches.showNewBatchWindow();
}

void frmMain::NewClaim()
{
    if (!commandAvailable(app::cmd::kNewClaim))
        notAvailable(QStringLiteral("Creating claims"));
    if (context_.batches.leaveNewClaim && !context_.batches.leaveNewClaim())
        return;
    if (context_.claim.blnClaimChanged) {
        const int answer =
            msgbox::MsgBox(QStringLiteral("Do you want to save the current claim?\r\n"
                                          "If you choose NO, all changes will be lost."),
                           msgbox::vbYesNoCancel | msgbox::vbQuestion, QString(), this);
        if (answer == msgbox::vbCancel)
            return;
        if (answer == msgbox::vbYes && !SaveClaim())
            return;
    }
    if (!context_.batches.openBatchHasRoom()) {
        msgbox::MsgBox(QStringLiteral("You have reached the number of allowed claims in batch. "
                                      "Please, create a new batch."),
                       msgbox::vbExclamation, QString(), this);
        return;
    }
    LockLookupFields();
    context_.batches.createClaim();
    if (QWidget* page = claimTab(0))
        if (auto* isPatient = page->findChild<QAbstractButton*>(QStringLiteral("chkIsPatient")))
            isPatient->setChecked(true);
}

bool frmMain::SaveClaim()
{
    if (!commandAvailable(app::cmd::kSaveClaim))
        notAvailable(QStringLiteral("Saving claims"));
    if (!context_.claimForm.commitClaimLines() || !context_.claimForm.validateClaim())
        return false;
    auto& claim = context_.claim;
    const bool saved = context_.claimForm.saveClaimRecord();
    claim.blnClaimChanged = !saved;
    if (!saved)
        return false;
    // The question is offered only where a print routine is installed; a failed print is
    // reported and the save still goes on to the tracking view.
    if (blnAskPrintAfterSave && context_.batches.printClaim) {
        const int answer = msgbox::MsgBox(
            QStringLiteral("Claim saved successfully.\r\nDo you want to print it now?"),
            msgbox::vbYesNo | msgbox::vbInformation, QString(), this);
        if (answer == msgbox::vbYes) {
            const qint32 id = claim.lngCurClaimID;
            guardHandler(this, [&] { PrintClaim(id); });
        }
    } else {
        msgbox::MsgBox(QStringLiteral("Claim saved successfully."), msgbox::vbInformation,
                       QString(), this);
    }
    SetItemType(app::kViewTracking);
    return true;
}

void frmMain::PrintClaim(qint32 lngClaimID)
{
    const auto& print = context_.batches.printClaim;
    if (!print)
        notAvailable(QStringLiteral("Printing claims"));
    print(lngClaimID);
}

bool frmMain::Sync(bool blnSyncAll, QWidget* owner)
{
    const auto& sync = context_.transfers.sync;
    if (!sync)
        notAvailable(QStringLiteral("The synchronisation"));
    return sync(blnSyncAll, owner ? owner : this);
}

bool frmMain::UpdChk(bool showNotUpdFoundMessage)
{
    const auto& check = context_.transfers.updChk;
    if (!check)
        notAvailable(QStringLiteral("The update check"));
    return check(showNotUpdFoundMessage);
}

void frmMain::ShowInfoBar()
{
    // The info bar is a courtesy: without it the header picture simply stays.
    if (const auto& show = context_.web.showInfoBar)
        show();
}

void frmMain::GotoWebSite()
{
    const auto& go = context_.web.gotoWebSite;
    if (!go)
        notAvailable(QStringLiteral("The website link"));
    go();
}

void frmMain::LogonToWebSite(const QString& strPage, QWidget* oForm)
{
    const auto& logon = context_.web.logonToWebSite;
    if (!logon)
        notAvailable(QStringLiteral("The web log-on"));
    logon(strPage, oForm ? oForm : this);
}

void frmMain::SetStatusPaneText(int paneId, const QString& text)
{
    if (const auto it = panes_.find(paneId); it != panes_.end())
        it->second->setText(text);
}

QString frmMain::StatusPaneText(int paneId) const
{
    const auto it = panes_.find(paneId);
    return it == panes_.end() ? QString() : it->second->text();
}

// ---------------------------------------------------------------------------------------
// Window events

void frmMain::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (blnFirstPaint) {
        blnFirstPaint = false;
        // Run once the paint is over: the schedule may ask questions and show progress.
        QTimer::singleShot(0, this, [this] { guardHandler(this, [&] { runStartupSchedule(); }); });
    }
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The client area can cover the frame completely, so the first show stands in for
    // the first paint when no paint of the frame itself comes.
    if (blnFirstPaint)
        update();
}

void frmMain::runStartupSchedule()
{
    if (const auto& run = context_.transfers.runScheduledTransfers)
        run(lngSyncAtStartUp, lngSendRecvAtStartUp);
}

void frmMain::mouseMoveEvent(QMouseEvent* event)
{
    unsetCursor();
    QMainWindow::mouseMoveEvent(event);
}

void frmMain::saveCommandBarLayout()
{
    QSettings store(QStringLiteral("Marvoss EDI"), kAppShortName);
    store.setValue(QStringLiteral("MainToolbar"), saveState());
    store.sync();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The window never goes away on its own: the exit sequence ends the program.
    event->ignore();
    if (exiting_)
        return;
    guardHandler(this, [&] {
        if (context_.claimForm.confirmDiscardClaim && !context_.claimForm.confirmDiscardClaim())
            return;
        exiting_ = true;
        saveCommandBarLayout();
        guardHandler(this, [&] {
            if (context_.transfers.runScheduledTransfers)
                context_.transfers.runScheduledTransfers(lngSyncAtExiting, lngSendRecvAtExiting);
        });
        appcontrol::EndProgram();
    });
}
