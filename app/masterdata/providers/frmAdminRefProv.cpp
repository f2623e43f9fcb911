#include "app/masterdata/providers/frmAdminRefProv.h"

#include "app/AppContext.h"
#include "app/IMasterData.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/UnsavedEdits.h"
#include "app/masterdata/providers/ProviderStore.h"
#include "app/shell/MessageBoxService.h"
#include "ui/controls/DialogButtons.h"
#include "ui/controls/ucValuedCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace providers;
using members::namedCheckBox;
using members::namedLineEdit;
using mFormValidation::kText;
using mFormValidation::ValidateTextField;

namespace {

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
    return licenceQualifiers() +
           QList<QPair<QString, QString>>{
               {QStringLiteral("EI"), QStringLiteral("EI, Employer\u2019s Identification Number")},
               {QStringLiteral("G2"), QStringLiteral("G2, Provider Commercial Number")},
               {QStringLiteral("G5"), QStringLiteral("G5, Provider Site Number")},
               {QStringLiteral("LU"), QStringLiteral("LU, Location Number")},
               {QStringLiteral("TJ"),
                QStringLiteral("TJ, Federal Taxpayer\u2019s Identification Number")},
           };
}

frmAdminRefProv::frmAdminRefProv(app::AppContext& context, QWidget* parent)
    : ProviderEditor(context, QStringLiteral("frmAdminRefProv"),
                     QStringLiteral("Referring Provider Management"),
                     QStringLiteral("Ref. Provider"), parent)
{
    buildControls();
    connectControls();
}

frmAdminRefProv::~frmAdminRefProv() = default;

void frmAdminRefProv::buildControls()
{
    auto* main = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    address = members::NameAddressFields::create(this, QString());
    auto* etinGroup = new QButtonGroup(this);
    QRadioButton** options[] = {&optEtinType0, &optEtinType1, &optEtinType2};
    const char* captions[] = {"EIN", "SSN", "Other"};
    for (int i = 0; i < 3; ++i) {
        *options[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        (*options[i])->setObjectName(QStringLiteral("optEtinType(%1)").arg(i));
        etinGroup->addButton(*options[i], i);
        connect(*options[i], &QRadioButton::clicked, this, [this] { etinTypeClicked(); });
    }
    txtETIN = namedLineEdit(this, "txtETIN");
    lblQualifier = new QLabel(QStringLiteral("Qualifier:"), this);
    lblQualifier->setObjectName(QStringLiteral("lblQualifier"));
    cmbRefProvQlfr = new ucValuedCombo(this);
    cmbRefProvQlfr->setObjectName(QStringLiteral("cmbRefProvQlfr"));
    txtTaxonomyCode = namedLineEdit(this, "txtTaxonomyCode");
    cmbEntityType = new ucValuedCombo(this);
    cmbEntityType->setObjectName(QStringLiteral("cmbEntityType"));
    txtNPINumber = namedLineEdit(this, "txtNPINumber");
    chkUseNPI = namedCheckBox(this, QStringLiteral("Use the NPI Number?"), "chkUseNPI");
    chkMedicareAssign =
        namedCheckBox(this, QStringLiteral("Accepts Medicare Assignment?"), "chkMedicareAssign");
    chkActive = namedCheckBox(this, QStringLiteral("Active"), "chkActive");

    int r = 0;
    r = address.addRows(g, this, r);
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

    main->addLayout(okCancelRow(this, btnOk, btnCancel));
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void frmAdminRefProv::resetControls()
{
    lblQualifier->setEnabled(false);
    cmbRefProvQlfr->setEnabled(true);
    cmbRefProvQlfr->Clear();
    for (const auto& [value, text] : qualifierList())
        cmbRefProvQlfr->AddItem(value, text);
}

void frmAdminRefProv::showRole(const ProviderRecord& p)
{
    if (p.etinType == QLatin1String("24")) {
        optEtinType0->setChecked(true);
    } else if (p.etinType == QLatin1String("34")) {
        optEtinType1->setChecked(true);
    } else {
        optEtinType2->setChecked(true);
        cmbRefProvQlfr->setValue(claimQualifier(p.etinType));
    }
    etinTypeClicked();
    // As stored, so a provider identified without NPI is saved again the same way.
    chkUseNPI->setChecked(p.useNpi);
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

bool frmAdminRefProv::ValidateReferringProvider()
{
    const auto checkEtin = [this] {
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
                   QStringLiteral("The Ref. Provider EIN/SSN field length must be 9 digits."),
                   txtETIN))
            return false;
        return !otherChosen() ||
               check(!cmbRefProvQlfr->ValueText().isEmpty(),
                     QStringLiteral("Please select a qualifier for the Ref. Provider "
                                    "Indentification Number."),
                     cmbRefProvQlfr);
    };
    return validateCommon(checkEtin, [this] { return txtETIN->text().isEmpty(); });
}

ProviderRecord frmAdminRefProv::collect() const
{
    ProviderRecord p = collectCommon();
    if (optEtinType0->isChecked())
        p.etinType = QStringLiteral("24");
    else if (optEtinType1->isChecked())
        p.etinType = QStringLiteral("34");
    else
        p.etinType = cmbRefProvQlfr->ValueText();
    return p;
}

bool frmAdminRefProv::SaveReferringProvider()
{
    ProviderRecord p = collect();
    return saveRecord(p, ProviderRole::Referring);
}

void frmAdminRefProv::okClicked()
{
    if (!ValidateReferringProvider())
        return;
    ProviderRecord typed = collect();
    if (synchronised_) {
        // The roles are not this window's to change; only the fields count.
        typed.isBilling = synchronised_->isBilling;
        typed.isRendering = synchronised_->isRendering;
    }
    if (!confirmSynchronisedChange(typed) || !SaveReferringProvider())
        return;
    members::messageBox(context_, QStringLiteral("Provider Saved Successfully."),
                        msgbox::vbInformation, QString(), this);
    if (const auto& saved = context_.masterData.referringProviderSaved)
        saved(txtFirstName->text().toUpper(), txtLastName->text().toUpper());
    edits_->reset();
    close();
}
