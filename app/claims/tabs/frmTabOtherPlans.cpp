#include "app/claims/tabs/frmTabOtherPlans.h"

#include "app/Forms.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/Claim.h"
#include "app/claims/tabs/TabControls.h"
#include "app/claims/tabs/mLoadData.h"
#include "platform/com/HandlerGuard.h"
#include "ui/controls/ucValuedCombo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace claimtabs;

frmTabOtherPlans::frmTabOtherPlans(QWidget* parent)
    : ClaimTabPage(QStringLiteral("frmTabOtherPlans"), tr("Other Plans"), parent)
{

    QToolButton* secondaryLookUp = nullptr;
    QToolButton* tertiaryLookUp = nullptr;
    fraOtherPayersSecondary = buildPlan(
        QStringLiteral("Secondary"), tr("Secondary Plan:"), cmbSecondaryPayer, txtSecondaryPayerID,
        txtSecondaryInsuredMemberID, txtSecondaryInsuredID, secondaryLookUp,
        txtSecondaryInsuredLastName, txtSecondaryInsuredFirstName, txtSecondaryInsuredMiddle);
    imgLookUpSecondaryInsuredID = secondaryLookUp;
    fraOtherPayersTerciary = buildPlan(
        QStringLiteral("Terciary"), tr("Tertiary Plan:"), cmbTerciaryPayer, txtTerciaryPayerID,
        txtTerciaryInsuredMemberID, txtTerciaryInsuredID, tertiaryLookUp,
        txtTerciaryInsuredLastName, txtTerciaryInsuredFirstName, txtTerciaryInsuredMiddle);
    imgLookUpTerciaryInsuredID = tertiaryLookUp;
    fraOtherPayersSecondary->setObjectName(QStringLiteral("fraOtherPayersSecondary"));
    fraOtherPayersTerciary->setObjectName(QStringLiteral("fraOtherPayersTerciary"));

    auto* group = new QVBoxLayout(fraGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->addWidget(fraOtherPayersSecondary);
    group->addWidget(fraOtherPayersTerciary);

    auto& tabs = mLoadData::tabsState();
    connectPlan({cmbSecondaryPayer, txtSecondaryPayerID, txtSecondaryInsuredMemberID,
                 txtSecondaryInsuredID, txtSecondaryInsuredLastName, txtSecondaryInsuredFirstName,
                 txtSecondaryInsuredMiddle, &tabs.strCurSecondaryPlan, 3},
                imgLookUpSecondaryInsuredID);
    connectPlan({cmbTerciaryPayer, txtTerciaryPayerID, txtTerciaryInsuredMemberID,
                 txtTerciaryInsuredID, txtTerciaryInsuredLastName, txtTerciaryInsuredFirstName,
                 txtTerciaryInsuredMiddle, &tabs.strCurTertiaryPlan, 4},
                imgLookUpTerciaryInsuredID);
    setLockable({cmbSecondaryPayer, txtSecondaryInsuredID, imgLookUpSecondaryInsuredID,
                 cmbTerciaryPayer, txtTerciaryInsuredID, imgLookUpTerciaryInsuredID});
    app::forms().otherPlans = this;
}

frmTabOtherPlans::~frmTabOtherPlans()
{
    if (app::forms().otherPlans == this)
        app::forms().otherPlans = nullptr;
}

void frmTabOtherPlans::showClaim(const claimstore::Claim& claim)
{
    using claimstore::idOfText;
    const auto plan = [](const std::optional<qint32>& id) {
        return id ? QString::number(*id) : QString("");
    };
    cmbSecondaryPayer->setValue(plan(claim.secondaryPayerId));
    mLoadData::LoadSecondaryInsured(claim.secondaryInsuredId,
                                    idOfText(txtSecondaryPayerID->text()));
    cmbTerciaryPayer->setValue(plan(claim.terciaryPayerId));
    mLoadData::LoadTertiaryInsured(claim.terciaryInsuredId, idOfText(txtTerciaryPayerID->text()));
}

void frmTabOtherPlans::collectClaim(claimstore::Claim& claim) const
{
    using claimstore::idOfText;
    claim.secondaryPayerId = idOfText(cmbSecondaryPayer->ValueText());
    claim.secondaryInsuredId = idOfText(txtSecondaryInsuredMemberID->text());
    claim.terciaryPayerId = idOfText(cmbTerciaryPayer->ValueText());
    claim.terciaryInsuredId = idOfText(txtTerciaryInsuredMemberID->text());
}

QGroupBox* frmTabOtherPlans::buildPlan(const QString& suffix, const QString& caption,
                                       ucValuedCombo*& payer, QLineEdit*& payerID,
                                       QLineEdit*& memberID, QLineEdit*& insuredID,
                                       QToolButton*& lookUp, QLineEdit*& lastName,
                                       QLineEdit*& firstName, QLineEdit*& middle)
{
    auto* f = frame(fraGroup, QString(), caption);
    payer = valuedCombo(f, QStringLiteral("cmb%1Payer").arg(suffix));
    payerID = hiddenBox(f, QStringLiteral("txt%1PayerID").arg(suffix));
    memberID = hiddenBox(f, QStringLiteral("txt%1InsuredMemberID").arg(suffix));
    insuredID = textBox(f, QStringLiteral("txt%1InsuredID").arg(suffix));
    lookUp = lookUpPicture(f, QStringLiteral("imgLookUp%1InsuredID").arg(suffix));
    lastName = textBox(f, QStringLiteral("txt%1InsuredLastName").arg(suffix));
    firstName = textBox(f, QStringLiteral("txt%1InsuredFirstName").arg(suffix));
    middle = textBox(f, QStringLiteral("txt%1InsuredMiddle").arg(suffix));
    // The names come from the member record only.
    for (auto* box : {lastName, firstName, middle})
        box->setReadOnly(true);

    auto* g = new QGridLayout(f);
    g->addWidget(label(f, QStringLiteral("lbl%1Payer").arg(suffix), tr("Identification:")), 0, 0);
    g->addWidget(payer, 0, 1, 1, 3);
    g->addWidget(label(f, QStringLiteral("lbl%1InsuredID").arg(suffix), tr("Insured ID Number:")),
                 1, 0);
    auto* number = new QHBoxLayout;
    number->addWidget(insuredID);
    number->addWidget(lookUp);
    g->addLayout(number, 1, 1, 1, 3);
    g->addWidget(label(f, QStringLiteral("lbl%1InsuredName").arg(suffix),
                       tr("Name (Last/Org, First, Middle):")),
                 2, 0);
    g->addWidget(lastName, 2, 1);
    g->addWidget(firstName, 2, 2);
    g->addWidget(middle, 2, 3);
    return f;
}

void frmTabOtherPlans::connectPlan(const Plan& plan, QToolButton* lookUp)
{
    connect(plan.payer, &ucValuedCombo::ValueChanged, this, [this, plan](const QString& v) {
        guardHandler(this, [&] { payer_ValueChanged(plan, v); });
    });
    connect(plan.insuredID, &QLineEdit::textChanged, this,
            [this, plan](const QString&) { guardHandler(this, [&] { insuredID_Change(plan); }); });
    onKeyDown(plan.insuredID,
              [this, plan](int key) { guardHandler(this, [&] { insuredID_KeyDown(plan, key); }); });
    connect(lookUp, &QToolButton::clicked, this,
            [this, plan](bool) { guardHandler(this, [&] { insuredID_KeyDown(plan, kKeyF5); }); });
}

void frmTabOtherPlans::payer_ValueChanged(const Plan& plan, const QString& value)
{
    markClaimChanged();
    if (value == *plan.curPlan)
        return;
    plan.insuredID->clear();
    *plan.curPlan = value;
    plan.payerID->setText(QString::number(mLoadData::PayerIdOfPlan(value)));
}

void frmTabOtherPlans::insuredID_Change(const Plan& plan)
{
    markClaimChanged();
    auto& tabs = mLoadData::tabsState();
    if (tabs.blnFillingMember)
        return;
    if (plan.memberID->text() != QLatin1String("0")) {
        clearFilling(plan.insuredID, tabs.blnFillingMember);
        plan.firstName->clear();
        plan.lastName->clear();
        plan.middle->clear();
    }
    plan.memberID->setText(QStringLiteral("0"));
}

void frmTabOtherPlans::insuredID_KeyDown(const Plan& plan, int keyCode)
{
    if (app::currentClaim().blnClaimReadOnly)
        return;
    if (keyCode != kKeyEnter && keyCode != kKeyF5)
        return;
    if (auto* main = app::mainWindow())
        main->MembersLookUp(plan.memberType, plan.insuredID->text());
}
