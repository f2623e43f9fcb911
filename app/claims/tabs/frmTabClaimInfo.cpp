#include "app/claims/tabs/frmTabClaimInfo.h"

#include "app/Forms.h"
#include "app/IMainWindow.h"
#include "app/MainViews.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/Claim.h"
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

ucValuedCombo* valuedCombo(QWidget* parent, const QString& name)
{
    auto* c = new ucValuedCombo(parent);
    c->setObjectName(name);
    return c;
}
} // namespace

frmTabClaimInfo::frmTabClaimInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTabClaimInfo"));
    setWindowTitle(tr("Claim Info"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kLockedBack);
    setPalette(p);
    resize(twips(11250), twips(5340));

    fraGroup = new QFrame(this);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    fraGroup->setFrameShape(QFrame::NoFrame);
    // The group stays centred in the page whatever its size.
    auto* outer = new QGridLayout(this);
    outer->addWidget(fraGroup, 1, 1);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);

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
    app::forms().claimInfo = this;
}

frmTabClaimInfo::~frmTabClaimInfo()
{
    if (app::forms().claimInfo == this)
        app::forms().claimInfo = nullptr;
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

void frmTabClaimInfo::lock(bool readOnly)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             txtClaimNumber, cmbBillingProviders, cmbPayers, cmbRenderingProviders,
             cmbPayerInfoRend, cmbFilingInds, cmbFacilities, txtInsuredID, imgLookUpInsuredID,
             txtPatientID, imgLookUpPatientID, chkIsPatient})
        claimtabs::lockControl(w, readOnly);
}

void frmTabClaimInfo::show(const claimstore::Claim& claim)
{
    using claimstore::idOfText;
    showHeader(claim);
    // In this order: each value's handler reloads the lists that depend on it.
    cmbBillingProviders->setValue(QString::number(claim.billingProviderId));
    cmbPayers->setValue(QString::number(claim.payerId));
    cmbRenderingProviders->setValue(QString::number(claim.renderingProviderId));
    mLoadData::LoadRenderingPayerInfo(idOfText(cmbRenderingProviders->ValueText()),
                                      claim.rendProvPayerInfo != 0 ? claim.rendProvPayerInfo
                                                                   : claim.payerId);
    cmbFilingInds->setValue(claim.filingIndicator);
    const qint32 payer = idOfText(txtPayerID->text());
    mLoadData::LoadClaimInsured(claim.insuredId, payer);
    mLoadData::LoadClaimPatient(claim.patientId, payer);
    cmbFacilities->setValue(claim.facility);
}

void frmTabClaimInfo::collect(claimstore::Claim& claim) const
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

QWidget* frmTabClaimInfo::fieldControl(const QString& field) const
{
    return claimtabs::namedControl(this, field);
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
    txtInsuredID = textBox(fraClaimInsured, QStringLiteral("txtInsuredID"));
    txtInsuredID->setMaxLength(80);
    imgLookUpInsuredID = lookUpPicture(fraClaimInsured, QStringLiteral("imgLookUpInsuredID"));
    chkIsPatient = new QCheckBox(tr("Is Patient?"), fraClaimInsured);
    chkIsPatient->setObjectName(QStringLiteral("chkIsPatient"));
    txtInsuredLastName = textBox(fraClaimInsured, QStringLiteral("txtInsuredLastName"));
    txtInsuredFirstName = textBox(fraClaimInsured, QStringLiteral("txtInsuredFirstName"));
    txtInsuredMiddle = textBox(fraClaimInsured, QStringLiteral("txtInsuredMiddle"));
    for (auto* box : {txtInsuredLastName, txtInsuredFirstName, txtInsuredMiddle})
        box->setReadOnly(true);

    auto* g = new QGridLayout(fraClaimInsured);
    g->addWidget(label(fraClaimInsured, QStringLiteral("lblInsuredID"), tr("Insured ID Number:")),
                 0, 0, 1, 3);
    auto* number = new QHBoxLayout;
    number->addWidget(txtInsuredID);
    number->addWidget(imgLookUpInsuredID);
    number->addWidget(chkIsPatient);
    g->addLayout(number, 1, 0, 1, 3);
    g->addWidget(label(fraClaimInsured, QStringLiteral("lblInsuredName"),
                       tr("Name (Last/Org, First, Middle):")),
                 2, 0, 1, 3);
    g->addWidget(txtInsuredLastName, 3, 0);
    g->addWidget(txtInsuredFirstName, 3, 1);
    g->addWidget(txtInsuredMiddle, 3, 2);
    g->setRowStretch(4, 1);
    // An organisation's name needs the room: the last name box takes half the row, and
    // its tooltip holds the whole name when even that is short.
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 1);
    for (QLineEdit* box : {txtInsuredLastName, txtInsuredFirstName})
        connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
            box->setToolTip(text);
            box->setCursorPosition(0);
        });
}

void frmTabClaimInfo::buildPatient()
{
    fraClaimPatient = frame(fraGroup, QStringLiteral("fraClaimPatient"), tr("Patient"));
    txtPatientMemberID = hiddenBox(fraClaimPatient, QStringLiteral("txtPatientMemberID"));
    txtPatientID = textBox(fraClaimPatient, QStringLiteral("txtPatientID"));
    txtPatientID->setMaxLength(80);
    imgLookUpPatientID = lookUpPicture(fraClaimPatient, QStringLiteral("imgLookUpPatientID"));
    txtPatientLastName = textBox(fraClaimPatient, QStringLiteral("txtPatientLastName"));
    txtPatientFirstName = textBox(fraClaimPatient, QStringLiteral("txtPatientFirstName"));
    txtPatientMiddle = textBox(fraClaimPatient, QStringLiteral("txtPatientMiddle"));
    txtPatientBirthDate = textBox(fraClaimPatient, QStringLiteral("txtPatientBirthDate"), false);
    for (auto* box :
         {txtPatientLastName, txtPatientFirstName, txtPatientMiddle, txtPatientBirthDate})
        box->setReadOnly(true);
    cmbPatientSex = valuedCombo(fraClaimPatient, QStringLiteral("cmbPatientSex"));
    cmbPatientInsuredRelation =
        valuedCombo(fraClaimPatient, QStringLiteral("cmbPatientInsuredRelation"));
    // Both come from the patient's member record.
    for (auto* c : {cmbPatientSex, cmbPatientInsuredRelation}) {
        c->setLocked(true);
        c->setBackColor(kLockedBack);
    }

    auto* g = new QGridLayout(fraClaimPatient);
    g->addWidget(label(fraClaimPatient, QStringLiteral("lblPatientID"), tr("Patient ID Number:")),
                 0, 0, 1, 3);
    auto* number = new QHBoxLayout;
    number->addWidget(txtPatientID);
    number->addWidget(imgLookUpPatientID);
    g->addLayout(number, 1, 0, 1, 3);
    g->addWidget(
        label(fraClaimPatient, QStringLiteral("lblPatientName"), tr("Name (Last, First, Middle):")),
        2, 0, 1, 3);
    g->addWidget(txtPatientLastName, 3, 0);
    g->addWidget(txtPatientFirstName, 3, 1);
    g->addWidget(txtPatientMiddle, 3, 2);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 1);
    for (QLineEdit* box : {txtPatientLastName, txtPatientFirstName})
        connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
            box->setToolTip(text);
            box->setCursorPosition(0);
        });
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
            guarded([](const QString&) { markClaimChanged(); }));
    for (auto* c : {cmbFilingInds, cmbFacilities})
        connect(c, &ucValuedCombo::ValueChanged, this,
                guarded([](const QString&) { markClaimChanged(); }));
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
    markClaimChanged();
    auto& tabs = mLoadData::tabsState();
    if (value != tabs.strCurBillingProvider) {
        mLoadData::LoadPayerPlanCombos();
        tabs.strCurBillingProvider = value;
    }
}

void frmTabClaimInfo::cmbPayers_ValueChanged(const QString& value)
{
    markClaimChanged();
    auto& claim = app::currentClaim();
    if (cmbPayers->Text() == kConfigureNewPlan) {
        if (const auto& show = app::mainViews().showProvidersList)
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
        mLoadData::LoadRenderingPayerInfo(mLoadData::toLong(cmbRenderingProviders->ValueText()),
                                          mLoadData::toLong(claim.strCurPayerPlan));
    }
}

void frmTabClaimInfo::cmbRenderingProviders_ValueChanged(const QString& value)
{
    auto& claim = app::currentClaim();
    if (claim.blnLoading)
        return;
    claim.blnClaimChanged = true;
    mLoadData::LoadRenderingPayerInfo(mLoadData::toLong(value),
                                      mLoadData::toLong(claim.strCurPayerPlan));
}

void frmTabClaimInfo::cmbPayerInfoRend_Click()
{
    markClaimChanged();
    setPayerInfoRendWidth(kPayerInfoRendWidth);
}

void frmTabClaimInfo::chkIsPatient_Click(bool ticked)
{
    if (ticked) {
        mLoadData::LoadClaimInsured(mLoadData::toLong(txtInsuredMemberID->text()),
                                    mLoadData::toLong(txtPayerID->text()));
        if (txtInsuredMemberID->text() == QLatin1String("00"))
            lockPatientID(true);
        return;
    }
    lockPatientID(false);
    txtPatientMemberID->setText(QStringLiteral("0"));
    for (auto* box : {txtPatientID, txtPatientFirstName, txtPatientLastName, txtPatientMiddle,
                      txtPatientBirthDate})
        box->clear();
    cmbPatientSex->setValue(QString(""));
    cmbPatientInsuredRelation->setValue(QString(""));
}

void frmTabClaimInfo::txtInsuredID_Change()
{
    markClaimChanged();
    auto& tabs = mLoadData::tabsState();
    if (tabs.blnFillingMember)
        return;
    if (txtInsuredMemberID->text() != QLatin1String("0")) {
        if (txtInsuredMemberID->text() != QLatin1String("00")) {
            // Any edit of an attached insured's number drops the whole number.
            tabs.blnFillingMember = true;
            txtInsuredID->clear();
            tabs.blnFillingMember = false;
        }
        txtInsuredFirstName->clear();
        txtInsuredLastName->clear();
        txtInsuredMiddle->clear();
        txtPatientID_Change();
    }
    txtInsuredMemberID->setText(QStringLiteral("0"));
}

void frmTabClaimInfo::txtPatientID_Change()
{
    markClaimChanged();
    auto& tabs = mLoadData::tabsState();
    if (tabs.blnFillingMember)
        return;
    if (txtPatientMemberID->text() != QLatin1String("0")) {
        if (chkIsPatient->isChecked())
            lockPatientID(true);
        tabs.blnFillingMember = true;
        txtPatientID->clear();
        tabs.blnFillingMember = false;
        for (auto* box :
             {txtPatientFirstName, txtPatientLastName, txtPatientMiddle, txtPatientBirthDate})
            box->clear();
        cmbPatientSex->setValue(QString(""));
        cmbPatientInsuredRelation->setValue(QString(""));
    }
    txtPatientMemberID->setText(QStringLiteral("0"));
}

void frmTabClaimInfo::txtInsuredID_KeyDown(int keyCode)
{
    if (app::currentClaim().blnClaimReadOnly)
        return;
    if (keyCode != kKeyEnter && keyCode != kKeyF5)
        return;
    if (cmbPayers->ValueText() > QLatin1String("0")) {
        if (auto* main = app::mainWindow())
            main->MembersLookUp(1, txtInsuredID->text());
        return;
    }
    msgbox::MsgBox(tr("Please select a Primary Plan before selecting the Insured or Patient."),
                   msgbox::vbExclamation, QString(), this);
    cmbPayers->setFocus();
}

void frmTabClaimInfo::txtInsuredID_LostFocus()
{
    const QString number = txtInsuredID->text().trimmed();
    if (number.isEmpty() || app::currentClaim().blnClaimReadOnly || txtInsuredID->isReadOnly())
        return;
    const QString attached = txtInsuredMemberID->text();
    if ((attached != QLatin1String("0") && attached != QLatin1String("00")) ||
        !(cmbPayers->ValueText() > QLatin1String("0")))
        return; // attached already, or no plan yet (the look-up keys say so)
    const qint32 payerId = mLoadData::toLong(txtPayerID->text());
    const QList<qint32> found = mLoadData::InsuredsWithNumber(number, payerId);
    if (found.size() == 1) {
        mLoadData::LoadClaimInsured(found.first(), payerId);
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
    if (app::currentClaim().blnClaimReadOnly)
        return;
    if (keyCode != kKeyEnter && keyCode != kKeyF5)
        return;
    if (cmbPayers->ValueText() > QLatin1String("0")) {
        if (auto* main = app::mainWindow())
            main->MembersLookUp(2, txtPatientID->text());
        return;
    }
    msgbox::MsgBox(tr("Please select a Primary Plan before selecting the Insured or Patient."),
                   msgbox::vbExclamation, QString(), this);
    cmbPayers->setFocus();
}
