#include "app/claims/tabs/frmTabClaimInfo.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/Claim.h"
#include "app/claims/tabs/ClaimTabSet.h"
#include "app/claims/tabs/TabControls.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/shell/MessageBoxService.h"
#include "platform/com/HandlerGuard.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace claimtabs;

namespace {
const QString kConfigureNewPlan = QStringLiteral("<CONFIGURE NEW PLAN>");
constexpr int kPayersWidth = 3375;
constexpr int kRenderingWidth = 1935;
constexpr int kPayerInfoRendWidth = 1335;
constexpr int kPayerInfoRendOpenWidth = 3000;

const QString kPayerPlan = QStringLiteral("<PAYER PLAN>");

// One provider list refilled from its rows, keeping its choice.
void showProviderRows(ucValuedCombo* list, const QList<ListRow>& rows, const QString& noneText,
                      const QString& severalText)
{
    using mLoadData::toLong;
    qint32 prior = 0;
    if (list->Value() && toLong(*list->Value()) > 0)
        prior = toLong(*list->Value());
    list->Clear();
    if (rows.isEmpty()) {
        list->AddItem(QStringLiteral("0"), noneText);
        list->setValue(QStringLiteral("0"));
        return;
    }
    bool priorListed = false;
    for (const ListRow& row : rows)
        priorListed = priorListed || toLong(row.value) == prior;
    // A choice that is no longer listed is never swapped for another provider behind the
    // user's back, even when only one is left: the placeholder shows until the user chooses,
    // and the claim check still sees that no provider is chosen.
    const bool lostChoice = prior > 0 && !priorListed;
    const bool several = rows.size() > 1;
    if (several || lostChoice)
        list->AddItem(QStringLiteral("0"), severalText);
    for (const ListRow& row : rows)
        list->AddItem(row.value, row.text);
    qint32 target = several ? 0 : toLong(rows.first().value);
    if (prior > 0)
        target = priorListed ? prior : 0;
    list->setValue(QString::number(target));
}

// A member's number as the user types it, up to the length the member records keep.
QLineEdit* memberNumberBox(QWidget* parent, const QString& name)
{
    QLineEdit* box = textBox(parent, name);
    box->setMaxLength(80);
    return box;
}

// A name that only the member record fills.
QLineEdit* nameBox(QWidget* parent, const QString& name)
{
    QLineEdit* box = textBox(parent, name);
    box->setReadOnly(true);
    return box;
}

// The rows the insured and the patient frame share: the number with its look-up, then the
// last, first and middle name.
struct Caption
{
    QString name;
    QString text;
};
QGridLayout* memberGrid(QGroupBox* frame, const Caption& numberLabel,
                        std::initializer_list<QWidget*> numberRow, const Caption& nameLabel,
                        std::initializer_list<QLineEdit*> names)
{
    auto* g = new QGridLayout(frame);
    g->addWidget(label(frame, numberLabel.name, numberLabel.text), 0, 0, 1, 3);
    auto* number = new QHBoxLayout;
    for (QWidget* w : numberRow)
        number->addWidget(w);
    g->addLayout(number, 1, 0, 1, 3);
    g->addWidget(label(frame, nameLabel.name, nameLabel.text), 2, 0, 1, 3);
    int column = 0;
    for (QLineEdit* box : names)
        g->addWidget(box, 3, column++);
    // An organisation's name needs the room: the last name box takes half the row, and
    // the tooltips of the last and first name hold the whole name when even that is short.
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 1);
    for (QLineEdit* box : {names.begin()[0], names.begin()[1]})
        QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
            box->setToolTip(text);
            box->setCursorPosition(0);
        });
    return g;
}
} // namespace

frmTabClaimInfo::frmTabClaimInfo(ClaimTabSet& tabs, QWidget* parent)
    : ClaimTabPage(tabs, QStringLiteral("frmTabClaimInfo"), tr("Claim Info"), parent),
      context_(tabs.context)
{

    buildHeader();
    buildInsured();
    buildPatient();

    auto* group = new QVBoxLayout(fraGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->addWidget(fraHeader);
    auto* members = new QHBoxLayout;
    members->addWidget(fraClaimInsured);
    members->addWidget(fraClaimPatient);
    group->addLayout(members);

    // At start the patient is the insured.
    chkIsPatient->setChecked(true);
    lockPatientID(true);

    connectHandlers();
    setLockable({txtClaimNumber, cmbBillingProviders, cmbPayers, cmbRenderingProviders,
                 cmbPayerInfoRend, cmbFilingInds, cmbFacilities, txtInsuredID, imgLookUpInsuredID,
                 txtPatientID, imgLookUpPatientID, chkIsPatient});
    tabs.claimInfo = this;
}

frmTabClaimInfo::~frmTabClaimInfo()
{
    // Before the controls go: a handler they fire must not find this tab.
    if (tabs_.claimInfo == this)
        tabs_.claimInfo = nullptr;
}

void frmTabClaimInfo::showHeader(const claimstore::Claim& claim)
{
    txtBatchNumber->setText(claim.batchNumber);
    txtClaimNumber->setText(claim.claimNumber);
    txtClaimDate->setText(claimstore::dateText(claim.creationDate.date()));
}

void frmTabClaimInfo::showBatchNumber(const QString& batchNumber)
{
    txtBatchNumber->setText(batchNumber);
}

void frmTabClaimInfo::showClaim(const claimstore::Claim& claim)
{
    using claimstore::idOfText;
    showHeader(claim);
    // In this order: each value's handler reloads the lists that depend on it.
    cmbBillingProviders->setValue(QString::number(claim.billingProviderId));
    cmbPayers->setValue(QString::number(claim.payerId));
    cmbRenderingProviders->setValue(QString::number(claim.renderingProviderId));
    mLoadData::LoadRenderingPayerInfo(tabs_, idOfText(cmbRenderingProviders->ValueText()),
                                      claim.rendProvPayerInfo != 0 ? claim.rendProvPayerInfo
                                                                   : claim.payerId);
    cmbFilingInds->setValue(claim.filingIndicator);
    const qint32 payer = idOfText(txtPayerID->text());
    mLoadData::LoadClaimInsured(tabs_, claim.insuredId, payer);
    mLoadData::LoadClaimPatient(tabs_, claim.patientId, payer);
    cmbFacilities->setValue(claim.facility);
}

void frmTabClaimInfo::collectClaim(claimstore::Claim& claim) const
{
    using claimstore::idOfText;
    claim.batchNumber = txtBatchNumber->text();
    claim.claimNumber = txtClaimNumber->text();
    claim.payerId = idOfText(cmbPayers->ValueText());
    claim.billingProviderId = idOfText(cmbBillingProviders->ValueText());
    claim.renderingProviderId = idOfText(cmbRenderingProviders->ValueText());
    claim.rendProvPayerInfo =
        cmbPayerInfoRend->currentIndex() >= 0
            ? static_cast<qint32>(cmbPayerInfoRend->currentData().toLongLong())
            : 0;
    claim.filingIndicator = cmbFilingInds->ValueText();
    claim.facility = cmbFacilities->ValueText();
    claim.insuredId = idOfText(txtInsuredMemberID->text());
    claim.patientId = idOfText(txtPatientMemberID->text());
    claim.insuredPatientRelation = cmbPatientInsuredRelation->ValueText();
    claim.entered.renderingPlanUnpicked =
        cmbPayerInfoRend->count() > 2 && cmbPayerInfoRend->currentIndex() == 0;
}

void frmTabClaimInfo::showChecked(const claimstore::Claim& claim)
{
    claimtabs::setChangedText(txtClaimNumber, claim.claimNumber);
}

void frmTabClaimInfo::fillPickerContext(app::ClaimPickerContext& ctx) const
{
    ctx.primaryPlanText = cmbPayers->Text();
    ctx.primaryPayerId = txtPayerID->text();
    ctx.insuredMemberId = txtInsuredMemberID->text();
    ctx.insuredFirstName = txtInsuredFirstName->text();
    ctx.insuredMiddleName = txtInsuredMiddle->text();
    ctx.insuredLastName = txtInsuredLastName->text();
    ctx.patientFirstName = txtPatientFirstName->text();
    ctx.patientLastName = txtPatientLastName->text();
}

void frmTabClaimInfo::loadCodeLists()
{
    using mLoadData::FillCodeCombo;
    FillCodeCombo(context_, cmbFilingInds, QStringLiteral("<FILING INDICATOR>"),
                  QStringLiteral("FilingIndicators"));
    FillCodeCombo(context_, cmbPatientSex, QStringLiteral("<SEX>"), QStringLiteral("Sex"));
    FillCodeCombo(context_, cmbPatientInsuredRelation,
                  QStringLiteral("<PATIENT RELATIONSHIP TO INSURED>"),
                  QStringLiteral("PatientRelationShipToInsured"));
    FillCodeCombo(context_, cmbFacilities, QStringLiteral("<FACILITIES>"),
                  QStringLiteral("Facilities"), true);
}

frmTabClaimInfo::Choices frmTabClaimInfo::choices() const
{
    return {cmbBillingProviders->ValueText(),
            cmbPayers->ValueText(),
            cmbPayers->Text(),
            txtPayerID->text(),
            cmbRenderingProviders->ValueText(),
            cmbPayerInfoRend->currentData()};
}

qint32 frmTabClaimInfo::insuredMemberId() const
{
    return mLoadData::toLong(txtInsuredMemberID->text());
}

void frmTabClaimInfo::showBillingProviders(const QList<ListRow>& providers)
{
    showProviderRows(cmbBillingProviders, providers, QStringLiteral("<NO PROVIDERS WERE FOUND>"),
                     QStringLiteral("<BILLING PROVIDER>"));
}

void frmTabClaimInfo::showRenderingProviders(const QList<ListRow>& providers)
{
    showProviderRows(cmbRenderingProviders, providers,
                     QStringLiteral("<MISSING RENDERING PROVIDERS>"),
                     QStringLiteral("<RENDERING PROVIDER>"));
}

void frmTabClaimInfo::clearPlanRows()
{
    cmbPayers->Clear();
    cmbPayers->AddItem(QStringLiteral("0"), kPayerPlan);
    cmbPayers->AddItem(QStringLiteral("0"), kConfigureNewPlan);
}

void frmTabClaimInfo::addPlanRow(const ListRow& plan)
{
    cmbPayers->AddItem(plan.value, plan.text);
}

bool frmTabClaimInfo::listsPlan(const QString& plan) const
{
    return listsValue(cmbPayers, plan);
}

void frmTabClaimInfo::setPrimaryPlan(const QString& plan)
{
    cmbPayers->setValue(plan);
}

void frmTabClaimInfo::showRenderingPlans(const QList<RenderingPlan>& plans, qint32 PayerInfoID)
{
    QComboBox* list = cmbPayerInfoRend;
    int index = 0;
    {
        const QSignalBlocker block(list);
        list->clear();
        list->addItem(QStringLiteral("<PAYER INFO>"), 0);
        for (const RenderingPlan& plan : plans) {
            if (plan.payerInfoId == PayerInfoID)
                index = list->count();
            list->addItem(plan.planId, plan.payerInfoId);
        }
        list->setCurrentIndex(-1);
    }
    if (list->count() > 2) {
        setRenderingListWidth(kRenderingWidth);
        // Only a claim being loaded keeps its stored plan; otherwise the user picks.
        if (!context_.claim.blnLoading)
            index = 0;
    } else {
        setRenderingListWidth(kPayersWidth);
    }
    list->setCurrentIndex(index); // raises the list's click handler
}

void frmTabClaimInfo::keepRenderingPlan(const QVariant& plan)
{
    const int row = cmbPayerInfoRend->findData(plan);
    if (row > 0)
        cmbPayerInfoRend->setCurrentIndex(row);
}

void frmTabClaimInfo::clearInsuredNumber()
{
    txtInsuredID->clear();
}

void frmTabClaimInfo::showNoInsured()
{
    txtInsuredMemberID->setText(QStringLiteral("00"));
    // The number box's own handler empties what the number named.
    mLoadData::tabsState().blnFillingMember = false;
    txtInsuredID->clear();
}

void frmTabClaimInfo::showInsured(const MemberRow& member)
{
    auto& state = mLoadData::tabsState();
    const QString id = QString::number(member.memberId);
    txtInsuredMemberID->setText(id);
    txtInsuredID->setText(member.number);
    txtInsuredFirstName->setText(member.firstName);
    txtInsuredLastName->setText(member.lastName);
    txtInsuredMiddle->setText(member.middleName);
    // A new tick copies the insured into the patient by itself (nested loader).
    chkIsPatient->setChecked(true);
    // A nested loader clears the flag at its end; what follows is still this loader's.
    state.blnFillingMember = true;
    lockPatientID(true);
    txtPatientMemberID->setText(id);
    txtPatientID->setText(member.number);
    txtPatientFirstName->setText(member.firstName);
    txtPatientLastName->setText(member.lastName);
    txtPatientMiddle->setText(member.middleName);
    txtPatientBirthDate->setText(member.birthDate);
    cmbPatientSex->setValue(member.sex);
    cmbPatientInsuredRelation->setValue(QStringLiteral("18"));
}

void frmTabClaimInfo::showNoPatient()
{
    txtPatientMemberID->setText(QStringLiteral("0"));
}

void frmTabClaimInfo::showInsuredAsPatient()
{
    chkIsPatient->setChecked(true);
}

void frmTabClaimInfo::showPatient(const MemberRow& member)
{
    chkIsPatient->setChecked(false);
    mLoadData::tabsState().blnFillingMember = true;
    txtPatientMemberID->setText(QString::number(member.memberId));
    txtPatientID->setText(member.number);
    txtPatientFirstName->setText(member.firstName);
    txtPatientLastName->setText(member.lastName);
    txtPatientMiddle->setText(member.middleName);
    txtPatientBirthDate->setText(member.birthDate);
    cmbPatientSex->setValue(member.sex);
    cmbPatientInsuredRelation->setValue(member.relation);
}

void frmTabClaimInfo::buildHeader()
{
    fraHeader = frame(fraGroup, QStringLiteral("fraHeader"), QString());
    int n = 0;
    auto lbl = [&](const QString& caption) {
        return label(fraHeader, QStringLiteral("lblLabel(%1)").arg(n++), caption);
    };

    txtBatchNumber = textBox(fraHeader, QStringLiteral("txtBatchNumber"));
    setLookedUpOnly(txtBatchNumber, true);
    txtClaimDate = textBox(fraHeader, QStringLiteral("txtClaimDate"), false);
    setLookedUpOnly(txtClaimDate, true);
    txtClaimNumber = textBox(fraHeader, QStringLiteral("txtClaimNumber"));
    txtClaimNumber->setMaxLength(38);
    cmbBillingProviders = valuedCombo(fraHeader, QStringLiteral("cmbBillingProviders"));
    cmbPayers = valuedCombo(fraHeader, QStringLiteral("cmbPayers"));
    cmbPayers->setFixedWidth(twips(kPayersWidth));
    txtPayerID = hiddenBox(fraHeader, QStringLiteral("txtPayerID"));
    cmbRenderingProviders = valuedCombo(fraHeader, QStringLiteral("cmbRenderingProviders"));
    cmbPayerInfoRend = new QComboBox(fraHeader);
    cmbPayerInfoRend->setObjectName(QStringLiteral("cmbPayerInfoRend"));
    cmbPayerInfoRend->setEditable(false);
    cmbPayerInfoRend->installEventFilter(this);
    cmbFilingInds = valuedCombo(fraHeader, QStringLiteral("cmbFilingInds"));
    cmbFacilities = valuedCombo(fraHeader, QStringLiteral("cmbFacilities"));
    setRenderingListWidth(kRenderingWidth);
    setPayerInfoRendWidth(kPayerInfoRendWidth);

    auto* g = new QGridLayout(fraHeader);
    g->addWidget(lbl(tr("Batch No:")), 0, 0);
    g->addWidget(txtBatchNumber, 0, 1);
    g->addWidget(lbl(tr("Claim Date:")), 0, 2);
    g->addWidget(txtClaimDate, 0, 3);
    g->addWidget(lbl(tr("Claim No:")), 1, 0);
    g->addWidget(txtClaimNumber, 1, 1);
    g->addWidget(lbl(tr("Billing Prov.:")), 2, 0);
    g->addWidget(cmbBillingProviders, 2, 1);
    g->addWidget(lbl(tr("Primary Plan:")), 1, 2);
    g->addWidget(cmbPayers, 1, 3, Qt::AlignLeft);
    g->addWidget(lbl(tr("Rendering Prov.:")), 2, 2);
    auto* rendering = new QHBoxLayout;
    rendering->setSpacing(2);
    rendering->addWidget(cmbRenderingProviders);
    rendering->addWidget(cmbPayerInfoRend);
    rendering->addStretch();
    g->addLayout(rendering, 2, 3);
    g->addWidget(lbl(tr("Filing Indicator:")), 3, 0);
    g->addWidget(cmbFilingInds, 3, 1);
    g->addWidget(lbl(tr("Facility:")), 3, 2);
    g->addWidget(cmbFacilities, 3, 3);
}

void frmTabClaimInfo::buildInsured()
{
    fraClaimInsured = frame(fraGroup, QStringLiteral("fraClaimInsured"), tr("Insured"));
    txtInsuredMemberID = hiddenBox(fraClaimInsured, QStringLiteral("txtInsuredMemberID"));
    txtInsuredID = memberNumberBox(fraClaimInsured, QStringLiteral("txtInsuredID"));
    imgLookUpInsuredID = lookUpPicture(fraClaimInsured, QStringLiteral("imgLookUpInsuredID"));
    chkIsPatient = checkBox(fraClaimInsured, QStringLiteral("chkIsPatient"), tr("Is Patient?"));
    txtInsuredLastName = nameBox(fraClaimInsured, QStringLiteral("txtInsuredLastName"));
    txtInsuredFirstName = nameBox(fraClaimInsured, QStringLiteral("txtInsuredFirstName"));
    txtInsuredMiddle = nameBox(fraClaimInsured, QStringLiteral("txtInsuredMiddle"));

    auto* g =
        memberGrid(fraClaimInsured, {QStringLiteral("lblInsuredID"), tr("Insured ID Number:")},
                   {txtInsuredID, imgLookUpInsuredID, chkIsPatient},
                   {QStringLiteral("lblInsuredName"), tr("Name (Last/Org, First, Middle):")},
                   {txtInsuredLastName, txtInsuredFirstName, txtInsuredMiddle});
    g->setRowStretch(4, 1);
}

void frmTabClaimInfo::buildPatient()
{
    fraClaimPatient = frame(fraGroup, QStringLiteral("fraClaimPatient"), tr("Patient"));
    txtPatientMemberID = hiddenBox(fraClaimPatient, QStringLiteral("txtPatientMemberID"));
    txtPatientID = memberNumberBox(fraClaimPatient, QStringLiteral("txtPatientID"));
    imgLookUpPatientID = lookUpPicture(fraClaimPatient, QStringLiteral("imgLookUpPatientID"));
    txtPatientLastName = nameBox(fraClaimPatient, QStringLiteral("txtPatientLastName"));
    txtPatientFirstName = nameBox(fraClaimPatient, QStringLiteral("txtPatientFirstName"));
    txtPatientMiddle = nameBox(fraClaimPatient, QStringLiteral("txtPatientMiddle"));
    txtPatientBirthDate = textBox(fraClaimPatient, QStringLiteral("txtPatientBirthDate"), false);
    txtPatientBirthDate->setReadOnly(true);
    cmbPatientSex = valuedCombo(fraClaimPatient, QStringLiteral("cmbPatientSex"));
    cmbPatientInsuredRelation =
        valuedCombo(fraClaimPatient, QStringLiteral("cmbPatientInsuredRelation"));
    // Both come from the patient's member record.
    for (auto* c : {cmbPatientSex, cmbPatientInsuredRelation}) {
        c->setLocked(true);
        c->setBackColor(kLockedBack);
    }

    auto* g =
        memberGrid(fraClaimPatient, {QStringLiteral("lblPatientID"), tr("Patient ID Number:")},
                   {txtPatientID, imgLookUpPatientID},
                   {QStringLiteral("lblPatientName"), tr("Name (Last, First, Middle):")},
                   {txtPatientLastName, txtPatientFirstName, txtPatientMiddle});
    g->addWidget(label(fraClaimPatient, QStringLiteral("lblPatientBirthDate"), tr("Birth Date:")),
                 4, 0);
    g->addWidget(label(fraClaimPatient, QStringLiteral("lblPatientSex"), tr("Sex:")), 4, 1);
    g->addWidget(txtPatientBirthDate, 5, 0);
    g->addWidget(cmbPatientSex, 5, 1, 1, 2);
    g->addWidget(label(fraClaimPatient, QStringLiteral("lblPatientInsuredRelation"),
                       tr("Patient's Relationship to Insured:")),
                 6, 0, 1, 3);
    g->addWidget(cmbPatientInsuredRelation, 7, 0, 1, 3);
}

void frmTabClaimInfo::connectHandlers()
{
    auto guarded = [this](auto body) {
        return [this, body](auto&&... args) { guardHandler(this, [&] { body(args...); }); };
    };
    connect(txtClaimNumber, &QLineEdit::textChanged, this,
            guarded([this](const QString&) { markClaimChanged(context_.claim); }));
    for (auto* c : {cmbFilingInds, cmbFacilities})
        connect(c, &ucValuedCombo::ValueChanged, this,
                guarded([this](const QString&) { markClaimChanged(context_.claim); }));
    connect(cmbBillingProviders, &ucValuedCombo::ValueChanged, this,
            guarded([this](const QString& v) { cmbBillingProviders_ValueChanged(v); }));
    connect(cmbPayers, &ucValuedCombo::ValueChanged, this,
            guarded([this](const QString& v) { cmbPayers_ValueChanged(v); }));
    connect(cmbRenderingProviders, &ucValuedCombo::ValueChanged, this,
            guarded([this](const QString& v) { cmbRenderingProviders_ValueChanged(v); }));
    connect(cmbPayerInfoRend, &QComboBox::currentIndexChanged, this,
            guarded([this](int) { cmbPayerInfoRend_Click(); }));
    connect(cmbPayerInfoRend, &QComboBox::activated, this,
            guarded([this](int) { cmbPayerInfoRend_Click(); }));
    connect(chkIsPatient, &QCheckBox::toggled, this,
            guarded([this](bool ticked) { chkIsPatient_Click(ticked); }));
    connect(txtInsuredID, &QLineEdit::textChanged, this,
            guarded([this](const QString&) { txtInsuredID_Change(); }));
    connect(txtPatientID, &QLineEdit::textChanged, this,
            guarded([this](const QString&) { txtPatientID_Change(); }));
    onKeyDown(txtInsuredID, guarded([this](int key) { txtInsuredID_KeyDown(key); }));
    txtInsuredID->installEventFilter(this);
    onKeyDown(txtPatientID, guarded([this](int key) { txtPatientID_KeyDown(key); }));
    connect(imgLookUpInsuredID, &QToolButton::clicked, this,
            guarded([this](bool) { txtInsuredID_KeyDown(kKeyF5); }));
    connect(imgLookUpPatientID, &QToolButton::clicked, this,
            guarded([this](bool) { txtPatientID_KeyDown(kKeyF5); }));
}

void frmTabClaimInfo::lockPatientID(bool locked)
{
    setLookedUpOnly(txtPatientID, locked);
    imgLookUpPatientID->setEnabled(!locked);
}

void frmTabClaimInfo::fitPlanList()
{
    QComboBox* list = cmbPayers->comboBox();
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    // Room for the arrow and the frame beside the text.
    const int arrow = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    cmbPayers->setFixedWidth(qMax(twips(kPayersWidth), widest + arrow + 24));
}

void frmTabClaimInfo::setRenderingListWidth(int twipsWidth)
{
    renderingWidth_ = twipsWidth;
    cmbRenderingProviders->setFixedWidth(twips(twipsWidth));
    // The wide list spans the place of the plan list, which then has nothing to offer.
    cmbPayerInfoRend->setVisible(twipsWidth < kPayersWidth);
}

void frmTabClaimInfo::setPayerInfoRendWidth(int twipsWidth)
{
    payerInfoRendWidth_ = twipsWidth;
    cmbPayerInfoRend->setFixedWidth(twips(twipsWidth));
}

bool frmTabClaimInfo::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box by the keyboard or a click, not a window that opens over it.
    if (watched == txtInsuredID && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason)
            // After the focus has moved, so that a warning can bring it back.
            QTimer::singleShot(
                0, this, [this] { guardHandler(this, [this] { txtInsuredID_LostFocus(); }); });
    }
    // The plan list opens wide enough to read the plan names; a pick narrows it again.
    if (watched == cmbPayerInfoRend &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        setPayerInfoRendWidth(kPayerInfoRendOpenWidth);
    return QWidget::eventFilter(watched, event);
}

void frmTabClaimInfo::cmbBillingProviders_ValueChanged(const QString& value)
{
    markClaimChanged(context_.claim);
    auto& tabs = mLoadData::tabsState();
    if (value != tabs.strCurBillingProvider) {
        mLoadData::LoadPayerPlanCombos(tabs_);
        tabs.strCurBillingProvider = value;
    }
}

void frmTabClaimInfo::cmbPayers_ValueChanged(const QString& value)
{
    markClaimChanged(context_.claim);
    auto& claim = context_.claim;
    if (cmbPayers->Text() == kConfigureNewPlan) {
        if (const auto& show = context_.masterDataWindows.showProvidersList)
            show();
        // Closing the list without a refill must not leave the claim on the
        // configuration row: the plan in use comes back.
        if (cmbPayers->Text() == kConfigureNewPlan) {
            const QString back = claim.strCurPayerPlan;
            bool listed = false;
            for (int i = 0; i < cmbPayers->count() && !listed; ++i)
                listed = cmbPayers->comboBox()->itemData(i).toString() == back;
            cmbPayers->setValue(listed ? back : QStringLiteral("0"));
        }
        return;
    }
    if (value != claim.strCurPayerPlan) {
        txtInsuredID->clear();
        claim.strCurPayerPlan = value;
        txtPayerID->setText(QString::number(mLoadData::PayerIdOfPlan(claim.strCurPayerPlan)));
        mLoadData::LoadRenderingPayerInfo(tabs_,
                                          mLoadData::toLong(cmbRenderingProviders->ValueText()),
                                          mLoadData::toLong(claim.strCurPayerPlan));
    }
}

void frmTabClaimInfo::cmbRenderingProviders_ValueChanged(const QString& value)
{
    auto& claim = context_.claim;
    if (claim.blnLoading)
        return;
    claim.blnClaimChanged = true;
    mLoadData::LoadRenderingPayerInfo(tabs_, mLoadData::toLong(value),
                                      mLoadData::toLong(claim.strCurPayerPlan));
}

void frmTabClaimInfo::cmbPayerInfoRend_Click()
{
    markClaimChanged(context_.claim);
    setPayerInfoRendWidth(kPayerInfoRendWidth);
}

void frmTabClaimInfo::chkIsPatient_Click(bool ticked)
{
    if (ticked) {
        mLoadData::LoadClaimInsured(tabs_, mLoadData::toLong(txtInsuredMemberID->text()),
                                    mLoadData::toLong(txtPayerID->text()));
        if (txtInsuredMemberID->text() == QLatin1String("00"))
            lockPatientID(true);
        return;
    }
    lockPatientID(false);
    txtPatientMemberID->setText(QStringLiteral("0"));
    txtPatientID->clear();
    clearPatientRecord();
}

void frmTabClaimInfo::clearPatientRecord()
{
    for (auto* box :
         {txtPatientFirstName, txtPatientLastName, txtPatientMiddle, txtPatientBirthDate})
        box->clear();
    cmbPatientSex->setValue(QString(""));
    cmbPatientInsuredRelation->setValue(QString(""));
}

void frmTabClaimInfo::txtInsuredID_Change()
{
    auto& tabs = mLoadData::tabsState();
    numberEdited(context_.claim, txtInsuredMemberID, tabs.blnFillingMember, [&] {
        if (txtInsuredMemberID->text() != QLatin1String("00")) {
            // Any edit of an attached insured's number drops the whole number.
            clearFilling(txtInsuredID, tabs.blnFillingMember);
        }
        txtInsuredFirstName->clear();
        txtInsuredLastName->clear();
        txtInsuredMiddle->clear();
        txtPatientID_Change();
    });
}

void frmTabClaimInfo::txtPatientID_Change()
{
    auto& tabs = mLoadData::tabsState();
    numberEdited(context_.claim, txtPatientMemberID, tabs.blnFillingMember, [&] {
        if (chkIsPatient->isChecked())
            lockPatientID(true);
        clearFilling(txtPatientID, tabs.blnFillingMember);
        clearPatientRecord();
    });
}

void frmTabClaimInfo::txtInsuredID_KeyDown(int keyCode)
{
    memberKeyDown(1, txtInsuredID, keyCode);
}

void frmTabClaimInfo::txtInsuredID_LostFocus()
{
    const QString number = txtInsuredID->text().trimmed();
    if (number.isEmpty() || context_.claim.blnClaimReadOnly || txtInsuredID->isReadOnly())
        return;
    const QString attached = txtInsuredMemberID->text();
    if ((attached != QLatin1String("0") && attached != QLatin1String("00")) ||
        !(cmbPayers->ValueText() > QLatin1String("0")))
        return; // attached already, or no plan yet (the look-up keys say so)
    const qint32 payerId = mLoadData::toLong(txtPayerID->text());
    const QList<qint32> found = mLoadData::InsuredsWithNumber(context_, number, payerId);
    if (found.size() == 1) {
        mLoadData::LoadClaimInsured(tabs_, found.first(), payerId);
        return;
    }
    if (found.size() > 1) {
        if (auto* main = app::mainWindow())
            main->MembersLookUp(1, number);
        return;
    }
    msgbox::MsgBox(tr("No insured member with the number \"%1\" was found at the payer of the "
                      "primary plan. Please check the number, or look the member up with F5.")
                       .arg(number),
                   msgbox::vbExclamation, QString(), this);
    txtInsuredID->setFocus();
    txtInsuredID->selectAll();
}

void frmTabClaimInfo::txtPatientID_KeyDown(int keyCode)
{
    if (txtPatientID->isReadOnly())
        return;
    memberKeyDown(2, txtPatientID, keyCode);
}

void frmTabClaimInfo::memberKeyDown(int memberType, QLineEdit* box, int keyCode)
{
    if (context_.claim.blnClaimReadOnly)
        return;
    if (keyCode != kKeyEnter && keyCode != kKeyF5)
        return;
    if (cmbPayers->ValueText() > QLatin1String("0")) {
        if (auto* main = app::mainWindow())
            main->MembersLookUp(memberType, box->text());
        return;
    }
    msgbox::MsgBox(tr("Please select a Primary Plan before selecting the Insured or Patient."),
                   msgbox::vbExclamation, QString(), this);
    cmbPayers->setFocus();
}
