#include "app/masterdata/providers/frmAdminProviders.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/PayerRows.h"
#include "app/masterdata/members/PayerTypeAhead.h"
#include "app/masterdata/members/UnsavedEdits.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/shell/MessageBoxService.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/DialogButtons.h"
#include "ui/controls/ucValuedCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace providers;
using members::namedCheckBox;
using members::namedLineEdit;
using mFormValidation::kNumber;
using mFormValidation::ValidateTextField;

grid::ValueList frmAdminProviders::qualifierList()
{
    grid::ValueList list{{QStringLiteral("G2"), QStringLiteral("G2, Provider Commercial Number")}};
    for (const auto& [value, text] : licenceQualifiers())
        list.append({value, text});
    list += grid::ValueList{
        {QStringLiteral("EI"),
         QStringLiteral("EI, Employer\u2019s Identification Number (Only Rend. Prov.)")},
        {QStringLiteral("G5"), QStringLiteral("G5, Provider Site Number")},
        {QStringLiteral("LU"), QStringLiteral("LU, Location Number")},
        {QStringLiteral("SY"), QStringLiteral("SY, Social Security Number")},
        {QStringLiteral("TJ"), QStringLiteral("TJ, Federal Taxpayer's Identification")},
        {QString(""), QStringLiteral("(none)")},
    };
    return list;
}

frmAdminProviders::frmAdminProviders(app::AppContext& context, QWidget* parent)
    : ProviderEditor(context, QStringLiteral("frmAdminProviders"),
                     QStringLiteral("Provider Management"), QStringLiteral("Provider"), parent)
{
    buildControls();
    connectControls();
}

frmAdminProviders::~frmAdminProviders() = default;

bool frmAdminProviders::rowInvalid() const
{
    return plans_->rowInvalid();
}

members::PayerTypeAhead* frmAdminProviders::typeAhead() const
{
    return plans_->typeAhead();
}

void frmAdminProviders::buildControls()
{
    auto* main = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    address = members::NameAddressFields::create(this, QString());
    optEtinType0 = new QRadioButton(QStringLiteral("EIN"), this);
    optEtinType0->setObjectName(QStringLiteral("optEtinType(0)"));
    optEtinType1 = new QRadioButton(QStringLiteral("SSN"), this);
    optEtinType1->setObjectName(QStringLiteral("optEtinType(1)"));
    auto* etinGroup = new QButtonGroup(this);
    etinGroup->addButton(optEtinType0, 0);
    etinGroup->addButton(optEtinType1, 1);
    txtETIN = namedLineEdit(this, "txtETIN");
    txtTaxonomyCode = namedLineEdit(this, "txtTaxonomyCode");
    cmbEntityType = new ucValuedCombo(this);
    cmbEntityType->setObjectName(QStringLiteral("cmbEntityType"));
    txtNPINumber = namedLineEdit(this, "txtNPINumber");
    chkBilling = namedCheckBox(this, QStringLiteral("Is Billing?"), "chkBilling");
    chkRendering = namedCheckBox(this, QStringLiteral("Is Rendering?"), "chkRendering");
    chkMedicareAssign =
        namedCheckBox(this, QStringLiteral("Accepts Medicare Assignment?"), "chkMedicareAssign");
    chkActive = namedCheckBox(this, QStringLiteral("Active"), "chkActive");
    chkUseNPI = namedCheckBox(this, QStringLiteral("Use the NPI Number?"), "chkUseNPI");

    int r = 0;
    r = address.addRows(g, this, r);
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
    columns[kPlanPayerID] = members::PayerRows::payerColumn();
    columns[kPlanPayerInfoID] = {.key = "PayerInfoID",
                                 .caption = "PayerInfoID",
                                 .kind = grid::ColumnKind::Number,
                                 .visible = false};
    columns[kPlanProviderID] = {.key = "ProviderID",
                                .caption = "ProviderID",
                                .kind = grid::ColumnKind::Number,
                                .visible = false,
                                .defaultValue = 0};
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
    plans_ = new members::PayerRows(
        context_, jsProvidersXPlan, kPlanPayerID, this,
        [this](grid::RowUpdate& u) { ValidatePayerPlanRow(u); },
        [this](const QList<int>& rows, bool& cancel) { beforeDelete(rows, cancel); });

    btnRequestPayer = new QPushButton(QStringLiteral("&Request Payer"), this);
    btnRequestPayer->setObjectName(QStringLiteral("btnRequestPayer"));
    QHBoxLayout* buttons = okCancelRow(this, btnOk, btnCancel);
    buttons->insertWidget(0, btnRequestPayer);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnRequestPayer, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { requestPayer(); }); });
}

void frmAdminProviders::resetControls()
{
    plans_->accept();
    chkBilling->setChecked(true);
    chkRendering->setChecked(true);
    chkUseNPI->setEnabled(false);
    jsProvidersXPlan->clear();
}

void frmAdminProviders::prepareLoad(db::Connection& c)
{
    discardPendingPlans(c);
    FilterPayerDropDown(QString());
}

void frmAdminProviders::finishLoad(db::Connection& c)
{
    jsProvidersXPlan->setRows(loadPlanRows(c, ProviderID > 0 ? ProviderID : -1));
}

void frmAdminProviders::unload()
{
    if (!loaded_)
        return;
    ProviderEditor::unload();
    try {
        discardPendingPlans(members::openConnection(context_));
    } catch (const MvError&) {
        // Nothing to tidy without a database; the next opening tidies again.
    }
    jsProvidersXPlan->clear();
}

void frmAdminProviders::showRole(const ProviderRecord& p)
{
    (p.etinType == QLatin1String("24") ? optEtinType0 : optEtinType1)->setChecked(true);
    chkBilling->setChecked(p.isBilling);
    chkRendering->setChecked(p.isRendering);
    // Claims identify a billing or rendering provider by its NPI, whatever the stored flag
    // says: a provider synchronised without one must be given one here.
    chkUseNPI->setChecked(true);
}

void frmAdminProviders::FilterPayerDropDown(const QString& text)
{
    plans_->typeAhead()->FilterPayerDropDown(text);
}

void frmAdminProviders::ValidatePayerPlanRow(grid::RowUpdate& u)
{
    if (!plans_->checkPayer(u))
        return;
    grid::DataGrid* g = jsProvidersXPlan;
    const QString plan = g->value(u.row, kPlanPlanID).toString();
    if (plan.trimmed().isEmpty())
        return plans_->refuse(u, QStringLiteral("Please enter a valid Plan Description."),
                              kPlanPlanID);
    const QString identifier = g->value(u.row, kPlanIdentifier).toString().trimmed();
    const QString qualifier = g->value(u.row, kPlanQualifier).toString().trimmed();
    if (!qualifier.isEmpty() && identifier.isEmpty())
        return plans_->refuse(u, QStringLiteral("Please enter a valid Identifier No."),
                              kPlanIdentifier);
    if (!identifier.isEmpty() && qualifier.isEmpty())
        return plans_->refuse(
            u, QStringLiteral("Please select a valid Qualifier for your Identifier No."),
            kPlanQualifier);
    if (!plans_->checkAllowedChars(u, {{plan, kPlanPlanID, "Plan Description"},
                                       {identifier, kPlanIdentifier, "Identifier No"}}))
        return;
    plans_->accept();
}

void frmAdminProviders::beforeDelete(const QList<int>& rows, bool& cancel)
{
    for (const int row : rows) {
        const QVariant id = jsProvidersXPlan->value(row, kPlanPayerInfoID);
        if (id.isNull())
            continue; // a plan not saved yet
        const QString refusal =
            planDeleteRefusal(planUsage(members::openConnection(context_), id.toLongLong()));
        if (!refusal.isEmpty()) {
            members::warn(context_, refusal, this);
            cancel = true;
            return;
        }
    }
}

bool frmAdminProviders::ValidateProvider()
{
    const auto checkEtin = [this] {
        // An EIN or SSN written the usual way (12-3456789, 123-45-6789) is its nine digits.
        if (const QString typed = txtETIN->text(); typed.contains(u'-'))
            txtETIN->setText(QString(typed).remove(u'-'));
        if (!ValidateTextField(txtETIN, "Provider EIN/SSN", kNumber, 9, true))
            return false;
        const QString etin = txtETIN->text();
        return check(etin.size() == 9 && members::isAllDigits(etin),
                     QStringLiteral("The Provider EIN/SSN field length must be 9 digits."),
                     txtETIN);
    };
    if (!validateCommon(checkEtin, [] { return false; }))
        return false;
    return check(jsProvidersXPlan->rowCount() > 0,
                 QStringLiteral("Please specify at least a Provider No. with one Payer Plan."),
                 jsProvidersXPlan);
}

ProviderRecord frmAdminProviders::collect() const
{
    ProviderRecord p = collectCommon();
    p.etinType = optEtinType0->isChecked() ? QStringLiteral("24") : QStringLiteral("34");
    p.isBilling = chkBilling->isChecked();
    p.isRendering = chkRendering->isChecked();
    return p;
}

bool frmAdminProviders::SaveProvider()
{
    ProviderRecord p = collect();
    if (!saveRecord(p, ProviderRole::BillingRendering, jsProvidersXPlan->pendingChanges()))
        return false;
    jsProvidersXPlan->model()->acceptPendingChanges();
    return true;
}

void frmAdminProviders::okClicked()
{
    if (!plans_->commitRow() || !ValidateProvider() || !confirmSynchronisedChange(collect()) ||
        !SaveProvider())
        return;
    members::messageBox(context_, QStringLiteral("Provider Saved Successfully."),
                        msgbox::vbInformation, QString(), this);
    edits_->reset();
    close();
    unload();
}

void frmAdminProviders::requestPayer()
{
    if (app::IMainWindow* main = app::mainWindow())
        main->LogonToWebSite(QStringLiteral("RequestNewPayer.asp"), this);
}
