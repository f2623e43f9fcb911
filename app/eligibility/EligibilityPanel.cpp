#include "app/eligibility/EligibilityPanel.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/store/mFieldValidators.h"
#include "app/eligibility/EligibilityRequest.h"
#include "app/eligibility/X12Codes.h"
#include "app/eligibility/mEligibility.h"
#include "app/masterdata/members/frmAdminMembers.h"
#include "app/masterdata/members/frmMembers.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "app/shell/web/AccountTransport.h"
#include "clearinghouse/CXMLX12.h"
#include "connector/CSettings.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "platform/grid/DataGrid.h"
#include "services/SettingsBracket.h"
#include "services/SharedServices.h"
#include "ui/controls/ucValuedCombo.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

EligibilityPanel* thePanel = nullptr;

constexpr double kTwipsPerPixel = 15.0;
// The response and benefits frames stand this far below the top of the panel.
constexpr int kAnswerTop = 1552;
constexpr int kOpeningStep = 240;
constexpr int kOpenThreshold = 2000;

const QString kSelectProvider = QStringLiteral("<SELECT A PROVIDER>");
// A value no row of a list has: writing it leaves the list with no row chosen.
const QString kNoRow = QStringLiteral("<no row>");
const QColor kDesignStatusColour(192, 64, 0); // &H000040C0

// The busy pointer for one click, restored on every way out.
class BusyPointer
{
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

db::Connection& sharedConnection(app::AppContext& context)
{
    if (!context.connection || !context.connection->isOpen())
        throw MvError(kObjectErrorBase + 1, QStringLiteral("Eligibility"),
                      QStringLiteral("The database connection is not open."));
    return *context.connection;
}

QString describe(const std::exception& e)
{
    const auto* mv = dynamic_cast<const MvError*>(&e);
    return mv ? mv->description() : QString::fromLocal8Bit(e.what());
}

void critical(const QString& description, QWidget* parent)
{
    mCommon::ShowErrorMessage(0, QString(), description, QString(), msgbox::vbCritical, parent);
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // The answer's texts are shown as they are, never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFrameShape(QFrame::Box);
    l->setFrameShadow(QFrame::Plain);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Window));
    p.setColor(QPalette::WindowText, kDesignStatusColour);
    l->setPalette(p);
    return l;
}

QLineEdit* answerBox(QWidget* parent, const char* name, bool locked)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEnabled(false);
    box->setReadOnly(locked);
    return box;
}

QLineEdit* requestBox(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QToolButton* calendarPicture(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    b->setAutoRaise(true);
    b->setToolTip(QStringLiteral("Pick date... (F5)"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

ucValuedCombo* valuedCombo(QWidget* parent, const char* name)
{
    auto* c = new ucValuedCombo(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Codes 1 to 9 are shown with two digits and keep their one-digit value.
QString serviceTypeText(const x12codes::Code& c)
{
    QString code = QString::fromLatin1(c.code);
    if (code.size() == 1)
        code.prepend(QLatin1Char('0'));
    return code + QStringLiteral(", ") + QString::fromUtf8(c.description);
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
}

QString cleaned(const QString& text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char('\''));
    return s;
}

} // namespace

EligibilityPanel::EligibilityPanel(app::AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("EligibilityPanel"));
    buildRequestFrame();
    answerArea_ = new QWidget(this);
    answerArea_->setObjectName(QStringLiteral("answerArea"));
    auto* answer = new QHBoxLayout(answerArea_);
    answer->setContentsMargins(0, 0, 0, 0);
    buildResponseFrame();
    buildBenefitsFrame();
    answer->addWidget(fraEligibilityResponse);
    answer->addWidget(fraEligibilityBenefits, 1);
    fraEligibilityRequest->raise();

    setTabOrder(cmbEligibilityPayers, txtEligibilityMemberID);
    setTabOrder(txtEligibilityMemberID, txtEligReqGroupNo);
    setTabOrder(txtEligReqGroupNo, txtEligReqBirthDate);
    setTabOrder(txtEligReqBirthDate, cmbEligReqSex);
    setTabOrder(cmbEligReqSex, btnCheckEligibility);
    setTabOrder(btnCheckEligibility, btnAddToMembers);

    setRequestHeight(kClosedHeight);
    thePanel = this;
}

EligibilityPanel::~EligibilityPanel()
{
    if (thePanel == this)
        thePanel = nullptr;
}

EligibilityPanel* EligibilityPanel::instance()
{
    return thePanel;
}

void EligibilityPanel::buildRequestFrame()
{
    fraEligibilityRequest = new QGroupBox(QStringLiteral("Request:"), this);
    fraEligibilityRequest->setObjectName(QStringLiteral("fraEligibilityRequest"));
    // Opened, it covers the answer; its own background hides what lies under it.
    fraEligibilityRequest->setAutoFillBackground(true);
    // The frame opens downwards over the answer: its contents keep their size and the
    // frame's height shows more or less of them.
    requestContents_ = new QWidget(fraEligibilityRequest);
    auto* rows = new QVBoxLayout(requestContents_);
    rows->setContentsMargins(6, 0, 6, 6);

    auto* basic = new QGridLayout;
    basic->setHorizontalSpacing(6);
    basic->setVerticalSpacing(2);
    // The payer list drops over the answer below the frame, so the combo lies on the
    // panel itself, kept over a place holder of the strip.
    cmbEligibilityPayers = new ucSearchCombo(this);
    cmbEligibilityPayers->setObjectName(QStringLiteral("cmbEligibilityPayers"));
    payerSlot_ = new QWidget(requestContents_);
    payerSlot_->setMinimumWidth(240);
    payerSlot_->setFixedHeight(cmbEligibilityPayers->sizeHint().height());
    payerSlot_->installEventFilter(this);
    txtEligibilityMemberID = requestBox(requestContents_, "txtEligibilityMemberID");
    txtEligReqGroupNo = requestBox(requestContents_, "txtEligReqGroupNo");
    txtEligReqBirthDate = requestBox(requestContents_, "txtEligReqBirthDate", 10);
    txtEligReqBirthDate->setMaximumWidth(100);
    imgLookUpEligibilityBirthDate =
        calendarPicture(requestContents_, "imgLookUpEligibilityBirthDate");
    cmbEligReqSex = valuedCombo(requestContents_, "cmbEligReqSex");
    btnCheckEligibility = new QPushButton(QStringLiteral("Request Eligibility"), requestContents_);
    btnCheckEligibility->setObjectName(QStringLiteral("btnCheckEligibility"));
    btnAddToMembers = new QPushButton(QStringLiteral("Add to Members..."), requestContents_);
    btnAddToMembers->setObjectName(QStringLiteral("btnAddToMembers"));
    btnAddToMembers->setEnabled(false);
    lblShowEligAdvOptions =
        new QLabel(QStringLiteral("Show Advanced Options..."), requestContents_);
    lblShowEligAdvOptions->setObjectName(QStringLiteral("lblShowEligAdvOptions"));
    QFont link = lblShowEligAdvOptions->font();
    link.setBold(true);
    link.setUnderline(true);
    lblShowEligAdvOptions->setFont(link);
    QPalette linkColours = lblShowEligAdvOptions->palette();
    linkColours.setColor(QPalette::WindowText, QColor(0, 0, 192)); // &HC00000
    lblShowEligAdvOptions->setPalette(linkColours);
    lblShowEligAdvOptions->setCursor(Qt::PointingHandCursor);
    lblShowEligAdvOptions->installEventFilter(this);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, buddy->parentWidget() == this ? requestContents_
                                                                 : buddy->parentWidget());
        l->setBuddy(buddy);
        return l;
    };
    basic->addWidget(label(QStringLiteral("Payer:"), cmbEligibilityPayers), 0, 0);
    basic->addWidget(payerSlot_, 0, 1);
    basic->addWidget(label(QStringLiteral("Member No:"), txtEligibilityMemberID), 0, 2);
    basic->addWidget(txtEligibilityMemberID, 0, 3);
    basic->addWidget(label(QStringLiteral("Group No:"), txtEligReqGroupNo), 0, 4);
    basic->addWidget(txtEligReqGroupNo, 0, 5);
    basic->addWidget(label(QStringLiteral("Birth Date:"), txtEligReqBirthDate), 0, 6);
    auto* birth = new QHBoxLayout;
    birth->setSpacing(1);
    birth->addWidget(txtEligReqBirthDate);
    birth->addWidget(imgLookUpEligibilityBirthDate);
    basic->addLayout(birth, 0, 7);
    basic->addWidget(label(QStringLiteral("Sex:"), cmbEligReqSex), 0, 8);
    basic->addWidget(cmbEligReqSex, 0, 9);
    basic->addWidget(btnCheckEligibility, 0, 10);
    basic->addWidget(lblShowEligAdvOptions, 1, 0, 1, 2);
    auto* hint = new QLabel(QStringLiteral("(mm/dd/yyyy)"), requestContents_);
    basic->addWidget(hint, 1, 7);
    basic->addWidget(btnAddToMembers, 1, 10);
    basic->setColumnStretch(1, 3);
    basic->setColumnStretch(3, 2);
    basic->setColumnStretch(5, 1);
    rows->addLayout(basic);

    advanced_ = new QWidget(requestContents_);
    auto* advanced = new QGridLayout(advanced_);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setHorizontalSpacing(6);
    txtEligAdvOptMemLast = requestBox(advanced_, "txtEligAdvOptMemLast", 35);
    txtEligAdvOptDepLast = requestBox(advanced_, "txtEligAdvOptDepLast", 35);
    txtEligAdvOptMemFirst = requestBox(advanced_, "txtEligAdvOptMemFirst", 25);
    txtEligAdvOptDepFirst = requestBox(advanced_, "txtEligAdvOptDepFirst", 25);
    txtEligAdvOptMemSSN = requestBox(advanced_, "txtEligAdvOptMemSSN", 80);
    cmbEligAdvOptProvFunc = valuedCombo(advanced_, "cmbEligAdvOptProvFunc");
    txtEligAdvOptEligDate = requestBox(advanced_, "txtEligAdvOptEligDate", 10);
    imgLookUpEligibilityDate = calendarPicture(advanced_, "imgLookUpEligibilityDate");
    txtEligAdvOptProvCode = requestBox(advanced_, "txtEligAdvOptProvCode", 35);
    cmbEligAdvOptServType = valuedCombo(advanced_, "cmbEligAdvOptServType");
    cmbEligAdvOptProvider = valuedCombo(advanced_, "cmbEligAdvOptProvider");

    advanced->addWidget(label(QStringLiteral("Member Last Name:"), txtEligAdvOptMemLast), 0, 0);
    advanced->addWidget(txtEligAdvOptMemLast, 0, 1);
    advanced->addWidget(label(QStringLiteral("Dependent Last Name:"), txtEligAdvOptDepLast), 0, 2);
    advanced->addWidget(txtEligAdvOptDepLast, 0, 3);
    advanced->addWidget(label(QStringLiteral("Member First Name:"), txtEligAdvOptMemFirst), 1, 0);
    advanced->addWidget(txtEligAdvOptMemFirst, 1, 1);
    advanced->addWidget(label(QStringLiteral("Dependent First Name:"), txtEligAdvOptDepFirst), 1,
                        2);
    advanced->addWidget(txtEligAdvOptDepFirst, 1, 3);
    advanced->addWidget(label(QStringLiteral("Member SSN:"), txtEligAdvOptMemSSN), 2, 0);
    advanced->addWidget(txtEligAdvOptMemSSN, 2, 1);
    advanced->addWidget(label(QStringLiteral("Provider Function:"), cmbEligAdvOptProvFunc), 2, 2);
    advanced->addWidget(cmbEligAdvOptProvFunc, 2, 3);
    advanced->addWidget(
        label(QStringLiteral("Eligibility Date (mm/dd/yyyy):"), txtEligAdvOptEligDate), 3, 0);
    auto* eligDate = new QHBoxLayout;
    eligDate->setSpacing(1);
    eligDate->addWidget(txtEligAdvOptEligDate);
    eligDate->addWidget(imgLookUpEligibilityDate);
    advanced->addLayout(eligDate, 3, 1);
    advanced->addWidget(label(QStringLiteral("Adm./Perf. Prov. Code:"), txtEligAdvOptProvCode), 3,
                        2);
    advanced->addWidget(txtEligAdvOptProvCode, 3, 3);
    advanced->addWidget(label(QStringLiteral("Service Type:"), cmbEligAdvOptServType), 4, 0);
    advanced->addWidget(cmbEligAdvOptServType, 4, 1, 1, 3);
    advanced->addWidget(label(QStringLiteral("Service Provider:"), cmbEligAdvOptProvider), 5, 0);
    advanced->addWidget(cmbEligAdvOptProvider, 5, 1, 1, 3);
    advanced->setColumnStretch(1, 1);
    advanced->setColumnStretch(3, 1);
    rows->addSpacing(8);
    rows->addWidget(advanced_);

    for (QLineEdit* box : {txtEligReqBirthDate, txtEligAdvOptEligDate})
        box->installEventFilter(this);

    connect(btnCheckEligibility, &QPushButton::clicked, this, [this] { CheckEligibility(); });
    connect(btnAddToMembers, &QPushButton::clicked, this, [this] { AddToMembers(); });
    connect(imgLookUpEligibilityBirthDate, &QToolButton::clicked, this,
            [this] { pickDate(txtEligReqBirthDate); });
    connect(imgLookUpEligibilityDate, &QToolButton::clicked, this,
            [this] { pickDate(txtEligAdvOptEligDate); });
    connect(txtEligibilityMemberID, &QLineEdit::textChanged, this, [this] {
        if (!cleaningMemberNo_)
            guardHandler(this, [this] { resetPanel(); });
    });
    connect(cmbEligibilityPayers, &ucSearchCombo::Change, this,
            [this] { guardHandler(this, [this] { resetPanel(); }); });
}

void EligibilityPanel::buildResponseFrame()
{
    fraEligibilityResponse = new QGroupBox(QStringLiteral("Response:"), answerArea_);
    fraEligibilityResponse->setObjectName(QStringLiteral("fraEligibilityResponse"));
    auto* g = new QGridLayout(fraEligibilityResponse);
    g->setColumnMinimumWidth(0, 120);
    QWidget* f = fraEligibilityResponse;
    lblEligibilityStatusResp = valueLabel(f, "lblEligibilityStatusResp");
    lblEligibilityPlanDesc = valueLabel(f, "lblEligibilityPlanDesc");
    lblEligibilityEffectiveDate = valueLabel(f, "lblEligibilityEffectiveDate");
    lblEligibilityExpirationDate = valueLabel(f, "lblEligibilityExpirationDate");
    txtEligibilityLastName = answerBox(f, "txtEligibilityLastName", false);
    txtEligibilityFirstName = answerBox(f, "txtEligibilityFirstName", false);
    txtEligibilityMiddleName = answerBox(f, "txtEligibilityMiddleName", false);
    txtEligibilityMiddleName->setMaximumWidth(40);
    txtEligibilityBirthDate = answerBox(f, "txtEligibilityBirthDate", true);
    txtEligibilitySex = answerBox(f, "txtEligibilitySex", true);
    txtEligibilityAddress1 = answerBox(f, "txtEligibilityAddress1", true);
    txtEligibilityAddress2 = answerBox(f, "txtEligibilityAddress2", true);
    txtEligibilityCity = answerBox(f, "txtEligibilityCity", true);
    txtEligibilityState = answerBox(f, "txtEligibilityState", true);
    txtEligibilityState->setMaximumWidth(40);
    txtEligibilityZipCode = answerBox(f, "txtEligibilityZipCode", true);

    auto line = [&](int row, const QString& caption, std::initializer_list<QWidget*> values) {
        g->addWidget(new QLabel(caption, f), row, 0);
        auto* h = new QHBoxLayout;
        for (QWidget* w : values)
            h->addWidget(w, qobject_cast<QLabel*>(w) && w->objectName().isEmpty() ? 0 : 1);
        g->addLayout(h, row, 1);
    };
    auto plain = [f](const QString& text) { return new QLabel(text, f); };
    line(0, QStringLiteral("Status:"), {lblEligibilityStatusResp});
    line(1, QStringLiteral("Plan Description:"), {lblEligibilityPlanDesc});
    line(2, QStringLiteral("Effec. and Exp. Date:"),
         {lblEligibilityEffectiveDate, plain(QStringLiteral("--")), lblEligibilityExpirationDate});
    line(3, QStringLiteral("Last Name:"), {txtEligibilityLastName});
    line(4, QStringLiteral("First and Mid. Name:"),
         {txtEligibilityFirstName, txtEligibilityMiddleName});
    line(5, QStringLiteral("Birth Date:"),
         {txtEligibilityBirthDate, plain(QStringLiteral("Sex:")), txtEligibilitySex});
    line(6, QStringLiteral("Address1:"), {txtEligibilityAddress1});
    line(7, QStringLiteral("Address2:"), {txtEligibilityAddress2});
    line(8, QStringLiteral("City:"), {txtEligibilityCity});
    line(9, QStringLiteral("State:"),
         {txtEligibilityState, plain(QStringLiteral("Zip Code:")), txtEligibilityZipCode});
    g->setRowStretch(10, 1);
    fraEligibilityResponse->setMinimumWidth(std::lround(4815 / kTwipsPerPixel));
}

void EligibilityPanel::buildBenefitsFrame()
{
    fraEligibilityBenefits = new QGroupBox(QStringLiteral("Benefit information:"), answerArea_);
    fraEligibilityBenefits->setObjectName(QStringLiteral("fraEligibilityBenefits"));
    auto* v = new QVBoxLayout(fraEligibilityBenefits);
    jsBenefits = new grid::DataGrid(fraEligibilityBenefits);
    jsBenefits->setObjectName(QStringLiteral("jsBenefits"));
    grid::Column title{QStringLiteral("InfoTitle"), QStringLiteral("InfoTitle")};
    title.visible = false;
    grid::Column desc{QStringLiteral("InfoDesc"), QStringLiteral("Description")};
    desc.width = 220;
    grid::Column value{QStringLiteral("InfoValue"), QStringLiteral("Value")};
    value.width = 180;
    grid::Column id{QStringLiteral("InfoID"), QStringLiteral("InfoID"), grid::ColumnKind::Number};
    id.visible = false;
    jsBenefits->setColumns({title, desc, value, id});
    jsBenefits->setReadOnly(true);
    jsBenefits->setFitColumns(true);
    jsBenefits->setAlternateRowColor(QColor(0xE7, 0xF4, 0xFD));
    jsBenefits->setGroupRowColor(QColor(0xEC, 0xEC, 0xEC));
    jsBenefits->setGroupCaption([](const grid::GroupInfo& g) { return g.text; });
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(jsBenefits->font().pointSizeF());
    jsBenefits->setFont(verdana);
    jsBenefits->setStyleSheet(QStringLiteral("QHeaderView::section { background: #C7D1DE; }"));
    v->addWidget(jsBenefits);
    fraEligibilityBenefits->setMinimumWidth(std::lround(5055 / kTwipsPerPixel));
}

// ---------------------------------------------------------------------------------------
// Geometry

void EligibilityPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void EligibilityPanel::layoutPanel()
{
    // Twips become pixels with the system's 15 per pixel, stretched where the fonts need
    // more room than the design had; the closed frame shows the basic strip alone.
    const QMargins m = fraEligibilityRequest->contentsMargins();
    const int basicHeight = requestContents_->layout()->itemAt(0)->sizeHint().height();
    const int closedPx = m.top() + basicHeight + m.bottom() + 6;
    const double scale = std::max(1.0, closedPx / (kClosedHeight / kTwipsPerPixel));
    const auto px = [scale](int twips) {
        return static_cast<int>(std::lround(twips / kTwipsPerPixel * scale));
    };
    advanced_->setVisible(requestHeight_ != kClosedHeight);
    const int contentsHeight = requestContents_->sizeHint().height();
    const int openPx = std::max(px(kOpenHeight), m.top() + contentsHeight + m.bottom());
    const int heightPx = requestHeight_ == kClosedHeight
                             ? closedPx
                             : closedPx + (openPx - closedPx) * (requestHeight_ - kClosedHeight) /
                                              (kOpenHeight - kClosedHeight);
    fraEligibilityRequest->setGeometry(0, 0, width(), heightPx);
    requestContents_->setGeometry(m.left(), m.top(), width() - m.left() - m.right(),
                                  contentsHeight);
    const int top = std::max(px(kAnswerTop), closedPx + 4);
    answerArea_->setGeometry(0, top, width(), std::max(0, height() - top));
    placePayerCombo();
}

void EligibilityPanel::placePayerCombo()
{
    const QRect slot(payerSlot_->mapTo(this, QPoint(0, 0)), payerSlot_->size());
    cmbEligibilityPayers->setGeometry(
        slot.x(), slot.y(), slot.width(),
        cmbEligibilityPayers->isDroppedDown() ? cmbEligibilityPayers->height() : slot.height());
    cmbEligibilityPayers->raise();
}

void EligibilityPanel::setRequestHeight(int twips)
{
    requestHeight_ = twips;
    layoutPanel();
}

void EligibilityPanel::ToggleAdvancedOptions()
{
    if (requestHeight_ >= kOpenThreshold) {
        lblShowEligAdvOptions->setText(QStringLiteral("Show Advanced Options..."));
        setRequestHeight(kClosedHeight);
        return;
    }
    lblShowEligAdvOptions->setText(QStringLiteral("Hide Advanced Options..."));
    QApplication::processEvents();
    setRequestHeight(kClosedHeight);
    while (requestHeight_ < 3900) {
        setRequestHeight(requestHeight_ + kOpeningStep);
        QApplication::processEvents();
    }
}

bool EligibilityPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == payerSlot_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placePayerCombo();
    if (watched == lblShowEligAdvOptions && event->type() == QEvent::MouseButtonRelease) {
        guardHandler(this, [this] { ToggleAdvancedOptions(); });
        return true;
    }
    if ((watched == txtEligReqBirthDate || watched == txtEligAdvOptEligDate) &&
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        pickDate(static_cast<QLineEdit*>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EligibilityPanel::pickDate(QLineEdit* box)
{
    guardHandler(this, [box] {
        if (app::IMainWindow* main = app::mainWindow())
            main->PickDate(box);
    });
}

// ---------------------------------------------------------------------------------------
// Lists and reset

void EligibilityPanel::PrepareEligibilityPanel()
{
    db::Connection& c = sharedConnection(context_);
    cmbEligibilityPayers->setDataValue(QStringLiteral("0"));
    cmbEligibilityPayers->setDefaultText(QStringLiteral("<SELECT PAYER>"));
    cmbEligibilityPayers->setComboNameField(QStringLiteral("AccountName"));
    cmbEligibilityPayers->setComboSQL(
        QStringLiteral("SELECT EntityID, AccountName FROM Entities WHERE Active <> 0 AND "
                       "ProvidesEligibility <> 0"));
    cmbEligibilityPayers->setConnectionString(c.connectionString());
    cmbEligibilityPayers->setDropHeight(QStringLiteral("2500"));
    cmbEligibilityPayers->FillData();
    // The payer is back at none, so an earlier answer can no longer be added.
    btnAddToMembers->setEnabled(false);

    cmbEligReqSex->Clear();
    cmbEligReqSex->AddItem(QStringLiteral("F"), QStringLiteral("F, Female"));
    cmbEligReqSex->AddItem(QStringLiteral("M"), QStringLiteral("M, Male"));
    cmbEligReqSex->AddItem(QString(""), QStringLiteral("Unknown"));

    cmbEligAdvOptServType->Clear();
    const auto types = x12codes::serviceTypes();
    for (const char* first : {"60", "30"})
        for (const x12codes::Code& t : types)
            if (qstrcmp(t.code, first) == 0)
                cmbEligAdvOptServType->AddItem(QString::fromLatin1(t.code), serviceTypeText(t));
    for (const x12codes::Code& t : types)
        if (qstrcmp(t.code, "60") != 0 && qstrcmp(t.code, "30") != 0)
            cmbEligAdvOptServType->AddItem(QString::fromLatin1(t.code), serviceTypeText(t));
    cmbEligAdvOptServType->setValue(QStringLiteral("30"));

    txtEligAdvOptEligDate->setText(today());

    cmbEligAdvOptProvFunc->Clear();
    cmbEligAdvOptProvFunc->AddItem(QString(""), QString(""));
    cmbEligAdvOptProvFunc->AddItem(QStringLiteral("AD"), QStringLiteral("AD, Admitting"));
    cmbEligAdvOptProvFunc->AddItem(QStringLiteral("PE"), QStringLiteral("PE, Performing"));

    cmbEligAdvOptProvider->Clear();
    cmbEligAdvOptProvider->AddItem(QStringLiteral("0"), kSelectProvider);
    const db::Recordset providers = c.query(QStringLiteral(
        "SELECT ETIN AS Identifier, Name FROM MasterProviders WHERE (IsBilling <> 0 OR "
        "IsRendering <> 0) AND Active <> 0 ORDER BY Name ASC"));
    for (const QVariantList& row : providers.rows())
        cmbEligAdvOptProvider->AddItem(row.value(0).toString(), row.value(1).toString());

    QString defaultEtin;
    {
        services::SettingsBracket settings;
        try {
            defaultEtin = mFormsDentSettings::GetDefaultETIN();
        } catch (const MvError&) {
            cmbEligAdvOptProvider->setValue(QStringLiteral("0"));
            throw;
        }
    }
    cmbEligAdvOptProvider->setValue(defaultEtin);
    if (!cmbEligAdvOptProvider->Value())
        cmbEligAdvOptProvider->setValue(QStringLiteral("0"));
}

void EligibilityPanel::clearAnswer()
{
    for (QLineEdit* box :
         {txtEligibilityAddress1, txtEligibilityAddress2, txtEligibilityBirthDate,
          txtEligibilityCity, txtEligibilityFirstName, txtEligibilityLastName,
          txtEligibilityMiddleName, txtEligibilitySex, txtEligibilityState, txtEligibilityZipCode})
        box->clear();
    for (QLabel* l : {lblEligibilityStatusResp, lblEligibilityPlanDesc, lblEligibilityEffectiveDate,
                      lblEligibilityExpirationDate})
        l->clear();
    jsBenefits->clear();
}

void EligibilityPanel::resetPanel()
{
    clearAnswer();
    txtEligReqGroupNo->clear();
    txtEligReqBirthDate->clear();
    cmbEligReqSex->setValue(kNoRow);
    btnAddToMembers->setEnabled(false);
    if (requestHeight_ > kOpenThreshold)
        ToggleAdvancedOptions();
    for (QLineEdit* box : {txtEligAdvOptMemLast, txtEligAdvOptMemFirst, txtEligAdvOptDepLast,
                           txtEligAdvOptDepFirst, txtEligAdvOptMemSSN})
        box->clear();
    txtEligAdvOptEligDate->setText(today());
    cmbEligAdvOptServType->setValue(QStringLiteral("60"));
    cmbEligAdvOptProvFunc->setValue(QString(""));
    txtEligAdvOptProvCode->clear();
}

void EligibilityPanel::colourStatus(const QColor& color)
{
    for (QLabel* l : {lblEligibilityStatusResp, lblEligibilityPlanDesc, lblEligibilityEffectiveDate,
                      lblEligibilityExpirationDate}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
}

void EligibilityPanel::warn(const QString& text, QWidget* focus)
{
    msgbox::MsgBox(text, msgbox::vbExclamation, QString(), this);
    if (focus)
        focus->setFocus();
}

// ---------------------------------------------------------------------------------------
// The request

void EligibilityPanel::CheckEligibility()
{
    BusyPointer busy;
    btnAddToMembers->setEnabled(false);
    try {
        if (cmbEligibilityPayers->DataValue().toInt() <= 0) {
            warn(QStringLiteral("Please select a valid Payer."), cmbEligibilityPayers);
            return;
        }
        cleaningMemberNo_ = true;
        txtEligibilityMemberID->setText(cleaned(txtEligibilityMemberID->text()));
        cleaningMemberNo_ = false;
        txtEligReqGroupNo->setText(cleaned(txtEligReqGroupNo->text()));
        if (txtEligibilityMemberID->text().isEmpty()) {
            warn(QStringLiteral("Please type a valid Member Number."), txtEligibilityMemberID);
            return;
        }
        const QString birth = txtEligReqBirthDate->text();
        if (!birth.isEmpty() && !mFormValidation::IsDateText(birth.trimmed())) {
            warn(QStringLiteral("Please type a valid Birth Date."), txtEligReqBirthDate);
            return;
        }
        if (!ValidateEligibilityRequest())
            return;
        if (requestHeight_ != kClosedHeight)
            ToggleAdvancedOptions();
        QApplication::processEvents();

        // One request at a time: the events let through above must not start another.
        btnCheckEligibility->setEnabled(false);
        const bool positive = RequestEligibility();
        btnCheckEligibility->setEnabled(true);
        if (positive) {
            btnAddToMembers->setEnabled(true);
            if (const auto& infoBar = context_.web.showInfoBar)
                infoBar();
        }
    } catch (const std::exception& e) {
        cleaningMemberNo_ = false;
        btnCheckEligibility->setEnabled(true);
        critical(describe(e), this);
    }
}

bool EligibilityPanel::ValidateEligibilityRequest()
{
    using namespace mFormValidation;
    const auto check = [](QLineEdit* box, const char* name, int kind, int max, bool required) {
        return ValidateTextField(box, QString::fromLatin1(name), kind, max, required, -1);
    };
    const auto filled = [](QLineEdit* box) { return !box->text().trimmed().isEmpty(); };
    if (!check(txtEligAdvOptMemLast, "Member Last Name", kText, 35, filled(txtEligAdvOptMemFirst)))
        return false;
    if (!check(txtEligAdvOptMemFirst, "Member First Name", kText, 25, filled(txtEligAdvOptMemLast)))
        return false;
    if (!check(txtEligAdvOptDepLast, "Dependent Last Name", kText, 35,
               filled(txtEligAdvOptDepFirst)))
        return false;
    if (!check(txtEligAdvOptDepFirst, "Dependent First Name", kText, 25,
               filled(txtEligAdvOptDepLast)))
        return false;
    if (!check(txtEligAdvOptMemSSN, "Member Social Security Number", kNumber, 9, false))
        return false;
    const int ssn = txtEligAdvOptMemSSN->text().size();
    if (ssn >= 1 && ssn <= 8) {
        warn(QStringLiteral(
                 "The member Member Social Security Number field length must be 9 digits."),
             txtEligAdvOptMemSSN);
        txtEligAdvOptMemSSN->selectAll();
        return false;
    }
    if (!check(txtEligAdvOptEligDate, "Eligibility Date", kDate, 10, false))
        return false;
    const QString provider = cmbEligAdvOptProvider->ValueText();
    if (provider.isEmpty() || provider == QLatin1String("0")) {
        if (requestHeight_ == kClosedHeight)
            ToggleAdvancedOptions();
        QApplication::processEvents();
        warn(QStringLiteral("Please select a Service Provider."), cmbEligAdvOptProvider);
        return false;
    }
    return true;
}

bool EligibilityPanel::RequestEligibility()
{
    const QString source = QStringLiteral("Check Eligibility");
    const auto warnBox = [this](qint32 number, const QString& from, const QString& text) {
        mCommon::ShowErrorMessage(number, from, text, QString(), msgbox::vbExclamation, this);
    };
    try {
        QString user, server;
        bool ssl = true;
        {
            const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
            user = settings->Username();
            server = settings->ServerName();
            ssl = settings->SSL();
        }
        const qint32 payer = cmbEligibilityPayers->DataValue().toInt();
        const QString etin =
            sharedConnection(context_)
                .scalar(QStringLiteral("SELECT ETIN FROM Entities WHERE EntityID = ?"), {payer})
                .toString();
        if (etin.trimmed().isEmpty())
            throw MvError(kObjectErrorBase + 904, source,
                          QStringLiteral("The payer has no electronic identifier (ETIN)."));

        mEligibility::EligibilityRequest request;
        request.userName = user;
        request.payerId = etin;
        request.memberNo = txtEligibilityMemberID->text().trimmed();
        request.groupNo = txtEligReqGroupNo->text().trimmed();
        request.birthDate = mEligibility::requestDate(txtEligReqBirthDate->text());
        request.sex = cmbEligReqSex->ValueText();
        request.memberLastName = txtEligAdvOptMemLast->text().trimmed();
        request.memberFirstName = txtEligAdvOptMemFirst->text().trimmed();
        request.dependentLastName = txtEligAdvOptDepLast->text().trimmed();
        request.dependentFirstName = txtEligAdvOptDepFirst->text().trimmed();
        request.memberSSN = txtEligAdvOptMemSSN->text().trimmed();
        request.eligibilityDate = mEligibility::requestDate(txtEligAdvOptEligDate->text());
        request.serviceType = cmbEligAdvOptServType->ValueText();
        request.providerType = cmbEligAdvOptProvFunc->ValueText().trimmed();
        request.providerCode = txtEligAdvOptProvCode->text().trimmed();

        QString data;
        for (;;) {
            {
                services::SettingsBracket settings;
                request.providerId = cmbEligAdvOptProvider->ValueText();
                request.password = services::GetAccountPassword();
            }
            const auto transport = mWeb::makeTransport(ssl, server, user, request.password,
                                                       mEligibility::EligibilityPagePath(request));
            // Every attempt is its own request; the page takes nothing but its path.
            data.clear();
            bool errorFlag = false;
            const bool sent = transport->Send(1, data, errorFlag);
            if (sent && !errorFlag)
                break;
            if (CWebTransport::IsRefusedAccount(data)) {
                const auto& confirm = context_.web.confirmAccountPassword;
                if (confirm && confirm(window()))
                    continue;
                warnBox(0, QStringLiteral("Server authentication"),
                        QStringLiteral("Invalid password"));
                return false;
            }
            warnBox(0, source, data);
            return false;
        }

        mEligibility::EligibilityReply reply;
        if (!mEligibility::ReadEligibilityReply(data, reply)) {
            warnBox(0, source, QStringLiteral("Invalid Server Response."));
            return false;
        }
        if (reply.code == QLatin1String("0")) {
            // A new answer leaves nothing of the previous one behind.
            clearAnswer();
            lblEligibilityStatusResp->setText(reply.statusText);
            colourStatus(mEligibility::statusColor(reply.statusCode));
            if (!reply.hasX12)
                throw MvError(kObjectErrorBase + 903, source,
                              QStringLiteral("The eligibility answer has no X12 answer "
                                             "(X12Response)."));
            const auto converter = CreateObject<CXMLX12>(QString::fromLatin1(CXMLX12::kClassName));
            pugi::xml_document answer;
            converter->ConvertToXML(reply.x12, 1, 3, answer);
            const bool positive = mEligibility::isPositiveStatus(reply.statusCode);
            if (positive)
                ShowEligibilityResponse(answer);
            return positive;
        }
        if (reply.code == QLatin1String("-1") || reply.code == QLatin1String("-2")) {
            warnBox(0, source, reply.description);
            return false;
        }
        bool isNumber = false;
        const qint32 number = reply.code.trimmed().toInt(&isNumber);
        if (!isNumber)
            throw MvError(kObjectErrorBase + 903, source,
                          QStringLiteral("The eligibility answer has a Code that is no number: ") +
                              reply.code);
        warnBox(number, source, reply.description);
        return false;
    } catch (const std::exception& e) {
        critical(describe(e), this);
        return false;
    }
}

void EligibilityPanel::ShowEligibilityResponse(const pugi::xml_document& answer)
{
    using namespace mEligibility;
    const Subscriber s = ReadEligibilityAnswer(sharedConnection(context_), answer);
    txtEligibilityFirstName->setText(s.firstName);
    txtEligibilityLastName->setText(s.lastName);
    txtEligibilityMiddleName->setText(s.middleName);
    lblEligibilityEffectiveDate->setText(displayDate(s.effectiveDate));
    lblEligibilityExpirationDate->setText(displayDate(s.expirationDate));
    txtEligibilityBirthDate->setText(displayDate(s.birthDate));
    txtEligibilitySex->setText(sexText(s.sex));
    lblEligibilityPlanDesc->setText(s.planDescription);
    txtEligibilityAddress1->setText(s.address1);
    txtEligibilityAddress2->setText(s.address2);
    txtEligibilityCity->setText(s.city);
    txtEligibilityState->setText(s.state);
    txtEligibilityZipCode->setText(s.zipCode);
    // The grid reads through a connection of its own; SQLite shows it the rows committed
    // above at once, so the reopening needs no pause.
    context_.connection->reopen();
    bindBenefits();
}

void EligibilityPanel::bindBenefits()
{
    db::Connection own(sharedConnection(context_).connectionString());
    const db::Recordset rows =
        own.query(QStringLiteral("SELECT * FROM EligBenefitsTemp ORDER BY InfoDesc ASC"));
    jsBenefits->clearGrouping();
    jsBenefits->setRows(rows.fieldNames(), rows.rows());
    jsBenefits->setGroupBy(0, Qt::AscendingOrder);
    jsBenefits->sortBy(3, Qt::AscendingOrder);
    QApplication::processEvents();
    for (int g = 0; g < jsBenefits->groupCount(); ++g)
        jsBenefits->setGroupExpanded(jsBenefits->group(g).value, g == 0);
}

// ---------------------------------------------------------------------------------------
// Adding the member of the answer

void EligibilityPanel::AddToMembers()
{
    try {
        db::Connection& c = sharedConnection(context_);
        c.execute(QStringLiteral("DELETE FROM MemberNoXPayers WHERE MemberID = 0"));
        const qint32 payer = cmbEligibilityPayers->DataValue().toInt();
        if (payer <= 0) {
            warn(QStringLiteral("Please select a valid Payer."), cmbEligibilityPayers);
            return;
        }
        const QString memberNo = txtEligibilityMemberID->text();
        const QString groupNo = txtEligReqGroupNo->text();
        const qint32 found =
            c.scalar(
                 QStringLiteral(
                     "SELECT MAX(MemberID) FROM MemberNoXPayers WHERE PayerID = ? "
                     "AND MemberNo = ? AND (GroupNo = ? OR (GroupNo IS NULL AND ? = ''))"),
                 {payer, db::textValue(memberNo), db::textValue(groupNo), db::textValue(groupNo)})
                .toInt();

        frmAdminMembers& editor = frmAdminMembers::shared(context_);
        if (found > 0) {
            msgbox::MsgBox(QStringLiteral("Member already exists for this payer."),
                           msgbox::vbInformation, kAppTitle, this);
            editor.MemberID = found;
            editor.InsuredID = 0;
        } else {
            editor.MemberID = 0;
            editor.InsuredID = 0;
            editor.load();
            editor.txtMemberFirstName->setText(txtEligibilityFirstName->text());
            editor.txtMemberLastName->setText(txtEligibilityLastName->text());
            editor.txtMemberMiddleName->setText(txtEligibilityMiddleName->text());
            editor.txtMemberAddress1->setText(txtEligibilityAddress1->text());
            editor.txtMemberAddress2->setText(txtEligibilityAddress2->text());
            editor.txtMemberCity->setText(txtEligibilityCity->text());
            editor.txtMemberState->setText(txtEligibilityState->text());
            editor.txtMemberZipCode->setText(txtEligibilityZipCode->text());
            editor.txtMemberBirthDate->setText(txtEligibilityBirthDate->text());
            editor.cmbMemberSex->setValue(txtEligibilitySex->text().left(1));
            editor.cmbEntityType->setValue(QStringLiteral("1"));
            // Member numbers are kept in capitals, as the editor's grid stores them.
            c.execute(QStringLiteral("INSERT INTO MemberNoXPayers (PayerID, MemberID, MemberNo, "
                                     "GroupNo, RecIndex) VALUES (?, 0, ?, ?, 1)"),
                      {payer, db::textValue(memberNo.toUpper()), db::textValue(groupNo.toUpper())});
            c.reopen();
            editor.BindMemberNumbersGrid();
            editor.markUnsaved();
        }
        frmMembers::shared(context_).MemberType = 6;
        editor.showModal();
    } catch (const std::exception& e) {
        critical(describe(e), this);
    }
}
