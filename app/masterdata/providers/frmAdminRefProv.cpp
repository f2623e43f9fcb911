#include "app/masterdata/providers/frmAdminRefProv.h"
#include "app/masterdata/members/NameAddressRows.h"

#include "app/IMasterData.h"
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/MembersEnv.h"
#include "app/masterdata/members/UnsavedEdits.h"
#include "app/masterdata/members/frmCodeLookUp.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "ui/controls/ucValuedCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace providers;
using mFormValidation::kNumber;
using mFormValidation::kText;
using mFormValidation::ValidateTextField;

namespace {

QCheckBox* checkBox(QWidget* parent, const QString& caption, const char* name)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The employer's number of the referring provider loop is EI; providers stored with the
// old EL code mean the same number.
QString claimQualifier(const QString& stored)
{
    return stored.compare(QLatin1String("EL"), Qt::CaseInsensitive) == 0 ? QStringLiteral("EI")
                                                                         : stored;
}

} // namespace

QList<QPair<QString, QString>> frmAdminRefProv::qualifierList()
{
    return {
        {QStringLiteral("0B"), QStringLiteral("0B, State License Number")},
        {QStringLiteral("1A"), QStringLiteral("1A, Blue Cross Provider Number")},
        {QStringLiteral("1B"), QStringLiteral("1B, Blue Shield Provider Number")},
        {QStringLiteral("1C"), QStringLiteral("1C, Medicare Provider Number")},
        {QStringLiteral("1D"), QStringLiteral("1D, Medicaid Provider Number")},
        {QStringLiteral("1E"), QStringLiteral("1E, Dentist License Number")},
        {QStringLiteral("1H"), QStringLiteral("1H, CHAMPUS Identification Number")},
        {QStringLiteral("EI"), QStringLiteral("EI, Employer\u2019s Identification Number")},
        {QStringLiteral("G2"), QStringLiteral("G2, Provider Commercial Number")},
        {QStringLiteral("G5"), QStringLiteral("G5, Provider Site Number")},
        {QStringLiteral("LU"), QStringLiteral("LU, Location Number")},
        {QStringLiteral("TJ"), QStringLiteral("TJ, Federal Taxpayer\u2019s Identification Number")},
    };
}

frmAdminRefProv::frmAdminRefProv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdminRefProv"));
    setWindowTitle(QStringLiteral("Referring Provider Management"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
    edits_ = new members::UnsavedEdits(this);
}

frmAdminRefProv::~frmAdminRefProv() = default;

bool frmAdminRefProv::hasUnsavedChanges() const
{
    return edits_->changed();
}

void frmAdminRefProv::closeEvent(QCloseEvent* event)
{
    if (loaded_ &&
        !edits_->confirmClose(event, [this] { guardHandler(this, [&] { okClicked(); }); }))
        return;
    QDialog::closeEvent(event);
}

void frmAdminRefProv::keyPressEvent(QKeyEvent* event)
{
    // Esc closes as the close box does, so unsaved changes are asked about.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAdminRefProv::buildControls()
{
    auto* main = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    txtLastName = members::namedLineEdit(this, "txtLastName");
    txtFirstName = members::namedLineEdit(this, "txtFirstName");
    txtMiddleName = members::namedLineEdit(this, "txtMiddleName");
    txtAddress1 = members::namedLineEdit(this, "txtAddress1");
    txtAddress2 = members::namedLineEdit(this, "txtAddress2");
    txtCity = members::namedLineEdit(this, "txtCity");
    txtState = members::namedLineEdit(this, "txtState");
    imgLookUpState = new QToolButton(this);
    imgLookUpState->setObjectName(QStringLiteral("imgLookUpState"));
    imgLookUpState->setText(QStringLiteral("..."));
    txtZipCode = members::namedLineEdit(this, "txtZipCode");
    auto* etinGroup = new QButtonGroup(this);
    QRadioButton** options[] = {&optEtinType0, &optEtinType1, &optEtinType2};
    const char* captions[] = {"EIN", "SSN", "Other"};
    for (int i = 0; i < 3; ++i) {
        *options[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        (*options[i])->setObjectName(QStringLiteral("optEtinType(%1)").arg(i));
        etinGroup->addButton(*options[i], i);
        connect(*options[i], &QRadioButton::clicked, this, [this] { etinTypeClicked(); });
    }
    txtETIN = members::namedLineEdit(this, "txtETIN");
    lblQualifier = new QLabel(QStringLiteral("Qualifier:"), this);
    lblQualifier->setObjectName(QStringLiteral("lblQualifier"));
    cmbRefProvQlfr = new ucValuedCombo(this);
    cmbRefProvQlfr->setObjectName(QStringLiteral("cmbRefProvQlfr"));
    txtTaxonomyCode = members::namedLineEdit(this, "txtTaxonomyCode");
    cmbEntityType = new ucValuedCombo(this);
    cmbEntityType->setObjectName(QStringLiteral("cmbEntityType"));
    txtNPINumber = members::namedLineEdit(this, "txtNPINumber");
    chkUseNPI = checkBox(this, QStringLiteral("Use the NPI Number?"), "chkUseNPI");
    chkMedicareAssign =
        checkBox(this, QStringLiteral("Accepts Medicare Assignment?"), "chkMedicareAssign");
    chkActive = checkBox(this, QStringLiteral("Active"), "chkActive");

    int r = 0;
    r = members::addNameAddressRows(g, this,
                                    {txtLastName, txtFirstName, txtMiddleName, txtAddress1,
                                     txtAddress2, txtCity, txtState, imgLookUpState, txtZipCode},
                                    r);
    auto* etinRow = new QHBoxLayout;
    for (QRadioButton* o : {optEtinType0, optEtinType1, optEtinType2})
        etinRow->addWidget(o);
    g->addLayout(etinRow, ++r, 0);
    g->addWidget(txtETIN, r, 1);
    g->addWidget(lblQualifier, r, 2);
    g->addWidget(cmbRefProvQlfr, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Taxonomy Code:"), this), ++r, 0);
    g->addWidget(txtTaxonomyCode, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Entity Type:"), this), r, 2);
    g->addWidget(cmbEntityType, r, 3);
    g->addWidget(new QLabel(QStringLiteral("National Provider ID (NPI):"), this), ++r, 0);
    g->addWidget(txtNPINumber, r, 1);
    g->addWidget(chkUseNPI, r, 2, 1, 2);
    g->addWidget(chkMedicareAssign, ++r, 0, 1, 2);
    g->addWidget(chkActive, r, 2, 1, 2);
    main->addLayout(g);

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(imgLookUpState, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { stateLookUp(); }); });
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { okClicked(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    txtState->installEventFilter(this);
}

bool frmAdminRefProv::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtState && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F5) {
            guardHandler(this, [&] { stateLookUp(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAdminRefProv::load()
{
    loaded_ = true;
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        const QSignalBlocker block(e);
        e->clear();
    }
    optEtinType0->setChecked(true);
    lblQualifier->setEnabled(false);
    cmbRefProvQlfr->setEnabled(true);
    chkUseNPI->setChecked(true);
    synchronised_.reset();
    chkMedicareAssign->setChecked(true);
    chkActive->setChecked(true);
    cmbRefProvQlfr->Clear();
    for (const auto& [value, text] : qualifierList())
        cmbRefProvQlfr->AddItem(value, text);
    try {
        members::FillCodeCombo(cmbEntityType, QStringLiteral("<ENTITY TYPE>"),
                               QStringLiteral("EntityTypes"));
        if (ProviderID > 0)
            LoadReferringProvider();
        edits_->reset();
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
    }
}

void frmAdminRefProv::showModal()
{
    if (!loaded_)
        load();
    members::runModal(*this);
    loaded_ = false;
    hide();
}

void frmAdminRefProv::LoadReferringProvider()
{
    const auto p = loadProvider(members::sharedConnection(), ProviderID);
    if (!p)
        throw MvError(kObjectErrorBase + 23, QStringLiteral("Providers"),
                      QStringLiteral("The provider was not found in the database."));
    if (cameFromSynchronisation(members::sharedConnection(), ProviderID))
        synchronised_ = *p;
    if (p->etinType == QLatin1String("24")) {
        optEtinType0->setChecked(true);
    } else if (p->etinType == QLatin1String("34")) {
        optEtinType1->setChecked(true);
    } else {
        optEtinType2->setChecked(true);
        cmbRefProvQlfr->setValue(claimQualifier(p->etinType));
    }
    etinTypeClicked();
    txtETIN->setText(p->etin);
    txtTaxonomyCode->setText(p->taxonomyCode);
    txtFirstName->setText(p->firstName);
    txtLastName->setText(p->lastName);
    txtMiddleName->setText(p->middleName);
    txtAddress1->setText(p->addressLine1);
    txtAddress2->setText(p->addressLine2);
    txtCity->setText(p->city);
    txtState->setText(p->state);
    txtZipCode->setText(p->zipCode);
    txtNPINumber->setText(p->npiNumber);
    cmbEntityType->setValue(QString::number(p->entityTypeId));
    chkMedicareAssign->setChecked(p->medicareAssignment);
    chkActive->setChecked(p->active);
    // As stored, so a provider identified without NPI is saved again the same way.
    chkUseNPI->setChecked(p->useNpi);
    members::showTextsFromStart(this);
}

bool frmAdminRefProv::otherChosen() const
{
    return optEtinType2->isChecked();
}

void frmAdminRefProv::etinTypeClicked()
{
    lblQualifier->setEnabled(otherChosen());
    cmbRefProvQlfr->setEnabled(otherChosen());
}

bool frmAdminRefProv::check(bool ok, const QString& message, QWidget* focus)
{
    if (ok)
        return true;
    members::warn(message, this);
    focus->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        e->selectAll();
    return false;
}

bool frmAdminRefProv::ValidateReferringProvider()
{
    if (!ValidateTextField(txtLastName, "Ref. Provider Last Name", kText, 35, true) ||
        !ValidateTextField(txtAddress1, "Ref. Provider Address 1", kText, 55, true) ||
        !ValidateTextField(txtAddress2, "Ref. Provider Address 2", kText, 55, false) ||
        !ValidateTextField(txtCity, "Ref. Provider City", kText, 30, true) ||
        !ValidateTextField(txtState, "Ref. Provider State", kText, 2, true))
        return false;
    if (!check(isKnownState(members::sharedConnection(), txtState->text()),
               QStringLiteral("Please select a valid Ref. Provider State."), txtState))
        return false;
    if (!ValidateTextField(txtZipCode, "Ref. Provider Zip Code", kNumber, 9, true))
        return false;
    const QString zip = txtZipCode->text();
    if (!check((zip.size() == 5 || zip.size() == 9) && members::isAllDigits(zip),
               QStringLiteral("The Ref. Provider Zip Code field length must be 5 or 9 digits."),
               txtZipCode))
        return false;
    if (const QString typed = txtETIN->text(); !otherChosen() && typed.contains(u'-'))
        txtETIN->setText(QString(typed).remove(u'-'));
    const bool etinRequired = txtNPINumber->text().trimmed().isEmpty() || otherChosen();
    if (!ValidateTextField(txtETIN, "Ref. Provider EIN/SSN or Secondary ID", kText, 20,
                           etinRequired))
        return false;
    // An EIN or an SSN is nine digits here as on the billing editor; only a secondary
    // identifier ("Other") has a free form.
    const QString etin = txtETIN->text();
    if (!otherChosen() && !etin.isEmpty() &&
        !check(etin.size() == 9 && members::isAllDigits(etin),
               QStringLiteral("The Ref. Provider EIN/SSN field length must be 9 digits."), txtETIN))
        return false;
    if (otherChosen() &&
        !check(!cmbRefProvQlfr->ValueText().isEmpty(),
               QStringLiteral("Please select a qualifier for the Ref. Provider Indentification "
                              "Number."),
               cmbRefProvQlfr))
        return false;
    if (!ValidateTextField(txtTaxonomyCode, "Ref. Provider Taxonomy Code", kText, 20, false))
        return false;
    if (!check(!cmbEntityType->ValueText().isEmpty(),
               QStringLiteral("Please select the Ref. Provider entity type."), cmbEntityType))
        return false;
    if (cmbEntityType->ValueText() == QLatin1String("2")) {
        if (!check(!optEtinType1->isChecked(),
                   QStringLiteral("Must select EIN, not SSN when Entity Type is Non-Person."),
                   txtETIN))
            return false;
        txtFirstName->clear();
        txtMiddleName->clear();
    } else if (!ValidateTextField(txtFirstName, "Ref. Provider First Name", kText, 25, true) ||
               !ValidateTextField(txtMiddleName, "Ref. Provider Middle Name", kText, 25, false)) {
        return false;
    }
    if (!ValidateTextField(txtNPINumber, "National Provider ID (NPI)", kText, 15,
                           txtETIN->text().isEmpty()))
        return false;
    if ((!txtNPINumber->text().isEmpty() || chkUseNPI->isChecked()) &&
        !check(mFormValidation::IsValidNPI(txtNPINumber->text()),
               QStringLiteral("Invalid NPI Number."), txtNPINumber))
        return false;
    return true;
}

ProviderRecord frmAdminRefProv::collect() const
{
    ProviderRecord p;
    p.providerId = ProviderID;
    p.etin = txtETIN->text();
    if (optEtinType0->isChecked())
        p.etinType = QStringLiteral("24");
    else if (optEtinType1->isChecked())
        p.etinType = QStringLiteral("34");
    else
        p.etinType = cmbRefProvQlfr->ValueText();
    p.taxonomyCode = txtTaxonomyCode->text();
    p.entityTypeId = cmbEntityType->ValueText().toInt();
    p.firstName = txtFirstName->text();
    p.lastName = txtLastName->text();
    p.middleName = txtMiddleName->text();
    p.addressLine1 = txtAddress1->text();
    p.addressLine2 = txtAddress2->text();
    p.city = txtCity->text();
    p.state = txtState->text();
    p.zipCode = txtZipCode->text();
    p.medicareAssignment = chkMedicareAssign->isChecked();
    p.active = chkActive->isChecked();
    p.npiNumber = txtNPINumber->text();
    p.useNpi = chkUseNPI->isChecked();
    return p;
}

bool frmAdminRefProv::SaveReferringProvider()
{
    try {
        ProviderRecord p = collect();
        saveProvider(members::sharedConnection(), p, ProviderRole::Referring);
        ProviderID = p.providerId;
        return true;
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
        return false;
    }
}

void frmAdminRefProv::okClicked()
{
    if (!ValidateReferringProvider())
        return;
    if (synchronised_) {
        // The roles are not this window's to change; only the fields count.
        ProviderRecord typed = collect();
        typed.isBilling = synchronised_->isBilling;
        typed.isRendering = synchronised_->isRendering;
        if (!sameSynchronisedFields(*synchronised_, typed) &&
            msgbox::MsgBox(synchronisedProviderQuestion(), msgbox::vbYesNo | msgbox::vbQuestion,
                           QString(), this) != msgbox::vbYes)
            return;
    }
    if (!SaveReferringProvider())
        return;
    msgbox::MsgBox(QStringLiteral("Provider Saved Successfully."), msgbox::vbInformation, QString(),
                   this);
    if (const auto& saved = app::masterData().referringProviderSaved)
        saved(txtFirstName->text().toUpper(), txtLastName->text().toUpper());
    edits_->reset();
    close();
}

void frmAdminRefProv::stateLookUp()
{
    const QString before = txtState->text();
    txtState->setText(members::StatesLookUp(before, this));
    if (txtState->text() != before)
        edits_->markChanged();
}
