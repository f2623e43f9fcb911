#include "app/masterdata/providers/frmAdminProviders.h"
#include "app/masterdata/members/NameAddressRows.h"

#include "app/IMainWindow.h"
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/MembersEnv.h"
#include "app/masterdata/members/PayerTypeAhead.h"
#include "app/masterdata/members/UnsavedEdits.h"
#include "app/masterdata/members/frmCodeLookUp.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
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

} // namespace

grid::ValueList frmAdminProviders::qualifierList()
{
    return {
        {QStringLiteral("G2"), QStringLiteral("G2, Provider Commercial Number")},
        {QStringLiteral("0B"), QStringLiteral("0B, State License Number")},
        {QStringLiteral("1A"), QStringLiteral("1A, Blue Cross Provider Number")},
        {QStringLiteral("1B"), QStringLiteral("1B, Blue Shield Provider Number")},
        {QStringLiteral("1C"), QStringLiteral("1C, Medicare Provider Number")},
        {QStringLiteral("1D"), QStringLiteral("1D, Medicaid Provider Number")},
        {QStringLiteral("1E"), QStringLiteral("1E, Dentist License Number")},
        {QStringLiteral("1H"), QStringLiteral("1H, CHAMPUS Identification Number")},
        {QStringLiteral("EI"),
         QStringLiteral("EI, Employer\u2019s Identification Number (Only Rend. Prov.)")},
        {QStringLiteral("G5"), QStringLiteral("G5, Provider Site Number")},
        {QStringLiteral("LU"), QStringLiteral("LU, Location Number")},
        {QStringLiteral("SY"), QStringLiteral("SY, Social Security Number")},
        {QStringLiteral("TJ"), QStringLiteral("TJ, Federal Taxpayer's Identification")},
        {QString(""), QStringLiteral("(none)")},
    };
}

frmAdminProviders::frmAdminProviders(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdminProviders"));
    setWindowTitle(QStringLiteral("Provider Management"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
    edits_ = new members::UnsavedEdits(this);
}

frmAdminProviders::~frmAdminProviders() = default;

bool frmAdminProviders::hasUnsavedChanges() const
{
    return edits_->changed();
}

void frmAdminProviders::keyPressEvent(QKeyEvent* event)
{
    // Esc closes as the close box does, so unsaved changes are asked about; an Esc that
    // ends a cell edit or a row edit in the grid never reaches the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAdminProviders::buildControls()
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
    optEtinType0 = new QRadioButton(QStringLiteral("EIN"), this);
    optEtinType0->setObjectName(QStringLiteral("optEtinType(0)"));
    optEtinType1 = new QRadioButton(QStringLiteral("SSN"), this);
    optEtinType1->setObjectName(QStringLiteral("optEtinType(1)"));
    auto* etinGroup = new QButtonGroup(this);
    etinGroup->addButton(optEtinType0, 0);
    etinGroup->addButton(optEtinType1, 1);
    txtETIN = members::namedLineEdit(this, "txtETIN");
    txtTaxonomyCode = members::namedLineEdit(this, "txtTaxonomyCode");
    cmbEntityType = new ucValuedCombo(this);
    cmbEntityType->setObjectName(QStringLiteral("cmbEntityType"));
    txtNPINumber = members::namedLineEdit(this, "txtNPINumber");
    chkBilling = checkBox(this, QStringLiteral("Is Billing?"), "chkBilling");
    chkRendering = checkBox(this, QStringLiteral("Is Rendering?"), "chkRendering");
    chkMedicareAssign =
        checkBox(this, QStringLiteral("Accepts Medicare Assignment?"), "chkMedicareAssign");
    chkActive = checkBox(this, QStringLiteral("Active"), "chkActive");
    chkUseNPI = checkBox(this, QStringLiteral("Use the NPI Number?"), "chkUseNPI");

    int r = 0;
    r = members::addNameAddressRows(g, this,
                                    {txtLastName, txtFirstName, txtMiddleName, txtAddress1,
                                     txtAddress2, txtCity, txtState, imgLookUpState, txtZipCode},
                                    r);
    auto* etinRow = new QHBoxLayout;
    etinRow->addWidget(optEtinType0);
    etinRow->addWidget(optEtinType1);
    g->addLayout(etinRow, ++r, 0);
    g->addWidget(txtETIN, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Taxonomy Code:"), this), r, 2);
    g->addWidget(txtTaxonomyCode, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Entity Type:"), this), ++r, 0);
    g->addWidget(cmbEntityType, r, 1);
    g->addWidget(new QLabel(QStringLiteral("National Provider ID (NPI):"), this), r, 2);
    g->addWidget(txtNPINumber, r, 3);
    g->addWidget(chkBilling, ++r, 0);
    g->addWidget(chkRendering, r, 1);
    g->addWidget(chkMedicareAssign, r, 2);
    g->addWidget(chkActive, r, 3);
    g->addWidget(chkUseNPI, ++r, 0, 1, 2);
    main->addLayout(g);

    fraPayerInfo = new QGroupBox(QStringLiteral("Payer Info:"), this);
    fraPayerInfo->setObjectName(QStringLiteral("fraPayerInfo"));
    auto* gp = new QVBoxLayout(fraPayerInfo);
    jsProvidersXPlan = new grid::DataGrid(fraPayerInfo);
    jsProvidersXPlan->setObjectName(QStringLiteral("jsProvidersXPlan"));
    jsProvidersXPlan->setMinimumSize(560, 130);
    gp->addWidget(jsProvidersXPlan);
    main->addWidget(fraPayerInfo);

    using grid::Column;
    QList<Column> columns(kPlanColumnCount);
    columns[kPlanPayerInfoID] = {.key = "PayerInfoID",
                                 .caption = "PayerInfoID",
                                 .kind = grid::ColumnKind::Number,
                                 .visible = false};
    columns[kPlanProviderID] = {.key = "ProviderID",
                                .caption = "ProviderID",
                                .kind = grid::ColumnKind::Number,
                                .visible = false,
                                .defaultValue = 0};
    columns[kPlanPayerID] = {.key = "PayerID",
                             .caption = "Payer",
                             .kind = grid::ColumnKind::Number,
                             .width = 180,
                             .dropDown = grid::DropDown::ListOnly,
                             .upperCase = true};
    columns[kPlanPlanID] = {
        .key = "PlanID", .caption = "Plan Description", .width = 140, .upperCase = true};
    columns[kPlanIdentifier] = {
        .key = "Identifier", .caption = "Identifier", .width = 100, .upperCase = true};
    columns[kPlanQualifier] = {.key = "Qualifier",
                               .caption = "Qualifier",
                               .width = 140,
                               .dropDown = grid::DropDown::ListOnly,
                               .valueList = qualifierList(),
                               .upperCase = true,
                               .defaultValue = QString("")};
    jsProvidersXPlan->setColumns(columns);
    jsProvidersXPlan->setAllowAddNew(true);
    jsProvidersXPlan->setAllowDelete(true);
    jsProvidersXPlan->setWarningHandler(
        [](QWidget* parent, const QString& message) { members::warn(message, parent); });
    jsProvidersXPlan->setRowCheck([this](grid::RowUpdate& u) { ValidatePayerPlanRow(u); });
    jsProvidersXPlan->setBeforeDelete(
        [this](const QList<int>& rows, bool& cancel) { beforeDelete(rows, cancel); });

    typeAhead_ = new members::PayerTypeAhead(jsProvidersXPlan, kPlanPayerID, this);
    typeAhead_->onKeyLogChanged = [this] { blnRowInvalid = false; };
    typeAhead_->onPayerNotFound = [this] {
        blnRowInvalid = true;
        refusal_ = QStringLiteral("Payer not found, please select one from the list.");
    };
    // A refused row the user gave up with Esc no longer stands in the way of Ok.
    connect(jsProvidersXPlan, &grid::DataGrid::rowEditAbandoned, this,
            [this] { blnRowInvalid = false; });

    btnRequestPayer = new QPushButton(QStringLiteral("&Request Payer"), this);
    btnRequestPayer->setObjectName(QStringLiteral("btnRequestPayer"));
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRequestPayer);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(imgLookUpState, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { stateLookUp(); }); });
    connect(btnRequestPayer, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { requestPayer(); }); });
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { okClicked(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    txtState->installEventFilter(this);
}

bool frmAdminProviders::eventFilter(QObject* watched, QEvent* event)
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

void frmAdminProviders::closeEvent(QCloseEvent* event)
{
    if (loaded_ &&
        !edits_->confirmClose(event, [this] { guardHandler(this, [&] { okClicked(); }); }))
        return;
    QDialog::closeEvent(event);
    if (event->isAccepted())
        unload();
}

void frmAdminProviders::load()
{
    loaded_ = true;
    blnRowInvalid = false;
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        const QSignalBlocker block(e);
        e->clear();
    }
    optEtinType0->setChecked(true);
    chkBilling->setChecked(true);
    chkRendering->setChecked(true);
    chkMedicareAssign->setChecked(true);
    chkActive->setChecked(true);
    chkUseNPI->setChecked(true);
    chkUseNPI->setEnabled(false);
    synchronised_.reset();
    jsProvidersXPlan->clear();
    try {
        db::Connection& c = members::sharedConnection();
        discardPendingPlans(c);
        FilterPayerDropDown(QString());
        members::FillCodeCombo(cmbEntityType, QStringLiteral("<ENTITY TYPE>"),
                               QStringLiteral("EntityTypes"));
        if (ProviderID > 0)
            LoadProvider();
        jsProvidersXPlan->setRows(loadPlanRows(c, ProviderID > 0 ? ProviderID : -1));
        edits_->reset();
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
    }
}

void frmAdminProviders::showModal()
{
    if (!loaded_)
        load();
    members::runModal(*this);
    unload();
}

void frmAdminProviders::unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    hide();
    try {
        discardPendingPlans(members::sharedConnection());
    } catch (const MvError&) {
        // Nothing to tidy without a database; the next opening tidies again.
    }
    jsProvidersXPlan->clear();
}

void frmAdminProviders::LoadProvider()
{
    const auto p = loadProvider(members::sharedConnection(), ProviderID);
    if (!p)
        throw MvError(kObjectErrorBase + 23, QStringLiteral("Providers"),
                      QStringLiteral("The provider was not found in the database."));
    if (cameFromSynchronisation(members::sharedConnection(), ProviderID))
        synchronised_ = *p;
    (p->etinType == QLatin1String("24") ? optEtinType0 : optEtinType1)->setChecked(true);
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
    chkBilling->setChecked(p->isBilling);
    chkRendering->setChecked(p->isRendering);
    chkActive->setChecked(p->active);
    // Claims identify a billing or rendering provider by its NPI, whatever the stored flag
    // says: a provider synchronised without one must be given one here.
    chkUseNPI->setChecked(true);
    members::showTextsFromStart(this);
}

void frmAdminProviders::FilterPayerDropDown(const QString& text)
{
    typeAhead_->FilterPayerDropDown(text);
}

void frmAdminProviders::ValidatePayerPlanRow(grid::RowUpdate& u)
{
    typeAhead_->reset();
    grid::DataGrid* g = jsProvidersXPlan;
    const auto refuse = [&](const QString& message, int column) {
        u.cancel = true;
        u.message = message;
        u.focusColumn = column;
        blnRowInvalid = true;
        refusal_ = message;
    };
    const QVariant payer = g->value(u.row, kPlanPayerID);
    if (payer.isNull() || payer.toString().isEmpty())
        return refuse(QStringLiteral("Please select a valid Payer."), kPlanPayerID);
    const QString plan = g->value(u.row, kPlanPlanID).toString();
    if (plan.trimmed().isEmpty())
        return refuse(QStringLiteral("Please enter a valid Plan Description."), kPlanPlanID);
    const QString identifier = g->value(u.row, kPlanIdentifier).toString().trimmed();
    const QString qualifier = g->value(u.row, kPlanQualifier).toString().trimmed();
    if (!qualifier.isEmpty() && identifier.isEmpty())
        return refuse(QStringLiteral("Please enter a valid Identifier No."), kPlanIdentifier);
    if (!identifier.isEmpty() && qualifier.isEmpty())
        return refuse(QStringLiteral("Please select a valid Qualifier for your Identifier No."),
                      kPlanQualifier);
    if (!mFormValidation::HasOnlyAllowedChars(plan))
        return refuse(QStringLiteral("Invalid characters were found in Plan Description.") +
                          mFormValidation::RefusedCharsNote(plan),
                      kPlanPlanID);
    if (!mFormValidation::HasOnlyAllowedChars(identifier))
        return refuse(QStringLiteral("Invalid characters were found in Identifier No.") +
                          mFormValidation::RefusedCharsNote(identifier),
                      kPlanIdentifier);
    blnRowInvalid = false;
}

void frmAdminProviders::beforeDelete(const QList<int>& rows, bool& cancel)
{
    for (const int row : rows) {
        const QVariant id = jsProvidersXPlan->value(row, kPlanPayerInfoID);
        if (id.isNull())
            continue; // a plan not saved yet
        const QString refusal =
            planDeleteRefusal(planUsage(members::sharedConnection(), id.toLongLong()));
        if (!refusal.isEmpty()) {
            members::warn(refusal, this);
            cancel = true;
            return;
        }
    }
}

bool frmAdminProviders::check(bool ok, const QString& message, QWidget* focus)
{
    if (ok)
        return true;
    members::warn(message, this);
    focus->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        e->selectAll();
    return false;
}

bool frmAdminProviders::ValidateProvider()
{
    if (!ValidateTextField(txtLastName, "Provider Last Name", kText, 35, true) ||
        !ValidateTextField(txtAddress1, "Provider Address 1", kText, 55, true) ||
        !ValidateTextField(txtAddress2, "Provider Address 2", kText, 55, false) ||
        !ValidateTextField(txtCity, "Provider City", kText, 30, true) ||
        !ValidateTextField(txtState, "Provider State", kText, 2, true))
        return false;
    if (!check(isKnownState(members::sharedConnection(), txtState->text()),
               QStringLiteral("Please select a valid Provider State."), txtState))
        return false;
    if (!ValidateTextField(txtZipCode, "Provider Zip Code", kNumber, 9, true))
        return false;
    // Digits only: a sign, a point or an exponent passes the number check.
    const QString zip = txtZipCode->text();
    if (!check((zip.size() == 5 || zip.size() == 9) && members::isAllDigits(zip),
               QStringLiteral("The Provider Zip Code field length must be 5 or 9 digits."),
               txtZipCode))
        return false;
    // An EIN or SSN written the usual way (12-3456789, 123-45-6789) is its nine digits.
    if (const QString typed = txtETIN->text(); typed.contains(u'-'))
        txtETIN->setText(QString(typed).remove(u'-'));
    if (!ValidateTextField(txtETIN, "Provider EIN/SSN", kNumber, 9, true))
        return false;
    const QString etin = txtETIN->text();
    if (!check(etin.size() == 9 && members::isAllDigits(etin),
               QStringLiteral("The Provider EIN/SSN field length must be 9 digits."), txtETIN))
        return false;
    if (!ValidateTextField(txtTaxonomyCode, "Provider Taxonomy Code", kText, 20, false))
        return false;
    if (!check(!cmbEntityType->ValueText().isEmpty(),
               QStringLiteral("Please select the Provider entity type."), cmbEntityType))
        return false;
    if (cmbEntityType->ValueText() == QLatin1String("2")) {
        if (!check(optEtinType0->isChecked(),
                   QStringLiteral("Must select EIN, not SSN when Entity Type is Non-Person."),
                   txtETIN))
            return false;
        txtFirstName->clear();
        txtMiddleName->clear();
    } else if (!ValidateTextField(txtFirstName, "Provider First Name", kText, 25, true) ||
               !ValidateTextField(txtMiddleName, "Provider Middle Name", kText, 25, false)) {
        return false;
    }
    if (!ValidateTextField(txtNPINumber, "National Provider ID (NPI)", kText, 15, false))
        return false;
    if ((!txtNPINumber->text().isEmpty() || chkUseNPI->isChecked()) &&
        !check(mFormValidation::IsValidNPI(txtNPINumber->text()),
               QStringLiteral("Invalid NPI Number."), txtNPINumber))
        return false;
    return check(jsProvidersXPlan->rowCount() > 0,
                 QStringLiteral("Please specify at least a Provider No. with one Payer Plan."),
                 jsProvidersXPlan);
}

ProviderRecord frmAdminProviders::collect() const
{
    ProviderRecord p;
    p.providerId = ProviderID;
    p.etin = txtETIN->text();
    p.etinType = optEtinType0->isChecked() ? QStringLiteral("24") : QStringLiteral("34");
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
    p.isBilling = chkBilling->isChecked();
    p.isRendering = chkRendering->isChecked();
    p.npiNumber = txtNPINumber->text();
    p.useNpi = chkUseNPI->isChecked();
    return p;
}

bool frmAdminProviders::SaveProvider()
{
    try {
        ProviderRecord p = collect();
        saveProvider(members::sharedConnection(), p, ProviderRole::BillingRendering,
                     jsProvidersXPlan->pendingChanges());
        ProviderID = p.providerId;
        jsProvidersXPlan->model()->acceptPendingChanges();
        return true;
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
        return false;
    }
}

void frmAdminProviders::okClicked()
{
    if (!jsProvidersXPlan->commitRow())
        return;
    if (blnRowInvalid) {
        // The refusal still stands (a payer typed that is not listed): say so again.
        members::warn(refusal_, this);
        jsProvidersXPlan->setFocus();
        return;
    }
    if (!ValidateProvider())
        return;
    // Changes to a provider the clearinghouse sent last only until its next synchronisation.
    if (synchronised_ && !sameSynchronisedFields(*synchronised_, collect()) &&
        msgbox::MsgBox(synchronisedProviderQuestion(), msgbox::vbYesNo | msgbox::vbQuestion,
                       QString(), this) != msgbox::vbYes)
        return;
    if (!SaveProvider())
        return;
    msgbox::MsgBox(QStringLiteral("Provider Saved Successfully."), msgbox::vbInformation, QString(),
                   this);
    edits_->reset();
    close();
    unload();
}

void frmAdminProviders::stateLookUp()
{
    const QString before = txtState->text();
    txtState->setText(members::StatesLookUp(before, this));
    if (txtState->text() != before)
        edits_->markChanged();
}

void frmAdminProviders::requestPayer()
{
    if (app::IMainWindow* main = app::mainWindow())
        main->LogonToWebSite(QStringLiteral("RequestNewPayer.asp"), this);
}
