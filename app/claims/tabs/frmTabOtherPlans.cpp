/*
 * Drives two identical plan frames, secondary and tertiary, through one set of handlers, each of
 * which is handed the Plan it works on. A chosen plan goes through payer_ValueChanged, which
 * empties the insured number and stores the plan's payer in a hidden box. The loaders of mLoadData
 * need that payer to find the insured, so a plan must be set before its insured is loaded. They
 * answer through showInsured or showNoInsured, and the shared blnFillingMember tells the number
 * box's handler whether a loader or the user changed the text.
 */
#include "app/claims/tabs/frmTabOtherPlans.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/Claim.h"
#include "app/claims/tabs/ClaimTabSet.h"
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

frmTabOtherPlans::frmTabOtherPlans(ClaimTabSet& tabs, QWidget* parent)
    : ClaimTabPage(tabs, QStringLiteral("frmTabOtherPlans"), tr("Other Plans"), parent)
{
    auto& state = mLoadData::tabsState();
    secondary_ = buildPlan(QStringLiteral("Secondary"), tr("Secondary Plan:"));
    // Points into the one TabsState, so the handlers update the shared value and not a copy of it.
    secondary_.curPlan = &state.strCurSecondaryPlan;
    secondary_.memberType = 3;
    tertiary_ = buildPlan(QStringLiteral("Terciary"), tr("Tertiary Plan:"));
    tertiary_.curPlan = &state.strCurTertiaryPlan;
    tertiary_.memberType = 4;

    auto* group = new QVBoxLayout(fraGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->addWidget(secondary_.frame);
    group->addWidget(tertiary_.frame);

    // connectPlan copies the Plan into its lambdas, so curPlan and memberType must be set by now;
    // a later change to secondary_ would not reach the handlers.
    connectPlan(secondary_);
    connectPlan(tertiary_);
    setLockable({secondary_.payer, secondary_.insuredID, secondary_.lookUp, tertiary_.payer,
                 tertiary_.insuredID, tertiary_.lookUp});
    // Registered once all controls exist, because the loaders reach the tab through this pointer.
    tabs.otherPlans = this;
}

frmTabOtherPlans::~frmTabOtherPlans()
{
    // Another tab may have registered itself since; its pointer must stay.
    if (tabs_.otherPlans == this)
        tabs_.otherPlans = nullptr;
}

void frmTabOtherPlans::showClaim(const claimstore::Claim& claim)
{
    using claimstore::idOfText;
    const auto plan = [](const std::optional<qint32>& id) {
        return id ? QString::number(*id) : QString("");
    };
    // The plan comes first because payer_ValueChanged fills payerID, which the loader reads next.
    // With plan 7 at payer 120, payerID becomes "120" and the insured is looked up with the number
    // held at payer 120.
    secondary_.payer->setValue(plan(claim.secondaryPayerId));
    mLoadData::LoadSecondaryInsured(tabs_, claim.secondaryInsuredId,
                                    idOfText(secondary_.payerID->text()));
    tertiary_.payer->setValue(plan(claim.terciaryPayerId));
    mLoadData::LoadTertiaryInsured(tabs_, claim.terciaryInsuredId,
                                   idOfText(tertiary_.payerID->text()));
}

void frmTabOtherPlans::collectClaim(claimstore::Claim& claim) const
{
    using claimstore::idOfText;
    claim.secondaryPayerId = idOfText(secondary_.payer->ValueText());
    // The claim stores the hidden member ID; the number the user sees is only the way to find it.
    claim.secondaryInsuredId = idOfText(secondary_.memberID->text());
    claim.terciaryPayerId = idOfText(tertiary_.payer->ValueText());
    claim.terciaryInsuredId = idOfText(tertiary_.memberID->text());
}

void frmTabOtherPlans::fillPickerContext(app::ClaimPickerContext& ctx) const
{
    ctx.secondaryPlanText = secondary_.payer->Text();
    ctx.secondaryPayerId = secondary_.payerID->text();
    ctx.secondaryInsuredFirstName = secondary_.firstName->text();
    ctx.secondaryInsuredLastName = secondary_.lastName->text();
    ctx.tertiaryPlanText = tertiary_.payer->Text();
    ctx.tertiaryPayerId = tertiary_.payerID->text();
    ctx.tertiaryInsuredFirstName = tertiary_.firstName->text();
    ctx.tertiaryInsuredLastName = tertiary_.lastName->text();
}

const frmTabOtherPlans::Plan& frmTabOtherPlans::planOf(OtherPlan which) const
{
    return which == OtherPlan::Secondary ? secondary_ : tertiary_;
}

void frmTabOtherPlans::clearPlanRows()
{
    for (const Plan* p : {&secondary_, &tertiary_}) {
        p->payer->Clear();
        // The value "0" must be in the list, since the loaders choose it when a plan can't be
        // kept.
        p->payer->AddItem(QStringLiteral("0"), QStringLiteral("<PAYER PLAN>"));
    }
}

void frmTabOtherPlans::addPlanRow(const ListRow& plan)
{
    // The value is the PayerInfoID, the same key that oPlanPayers uses.
    secondary_.payer->AddItem(plan.value, plan.text);
    tertiary_.payer->AddItem(plan.value, plan.text);
}

bool frmTabOtherPlans::listsPlan(OtherPlan which, const QString& plan) const
{
    return listsValue(planOf(which).payer, plan);
}

void frmTabOtherPlans::setPlan(OtherPlan which, const QString& plan)
{
    // This has the effects of a user's choice: a plan that differs from curPlan also empties the
    // insured number and replaces the payer.
    planOf(which).payer->setValue(plan);
}

QString frmTabOtherPlans::plan(OtherPlan which) const
{
    return planOf(which).payer->ValueText();
}

QString frmTabOtherPlans::payerId(OtherPlan which) const
{
    return planOf(which).payerID->text();
}

void frmTabOtherPlans::showNoInsured(OtherPlan which)
{
    const Plan& p = planOf(which);
    p.memberID->setText(QStringLiteral("00"));
    // The number box's own handler empties what the number named.
    mLoadData::tabsState().blnFillingMember = false;
    // The flag has to be down here, although loadOtherInsured raised it, or this would count as a
    // loader's write and the old names would stay.
    p.insuredID->clear();
}

void frmTabOtherPlans::showInsured(OtherPlan which, const MemberRow& member)
{
    const Plan& p = planOf(which);
    p.memberID->setText(QString::number(member.memberId));
    // Relies on the filling flag held by loadOtherInsured; without it this write would be handled
    // as typing.
    p.insuredID->setText(member.number);
    p.firstName->setText(member.firstName);
    p.lastName->setText(member.lastName);
    p.middle->setText(member.middleName);
}

frmTabOtherPlans::Plan frmTabOtherPlans::buildPlan(const QString& suffix, const QString& caption)
{
    Plan p{};
    // The suffix completes each object name: "Secondary" gives fraOtherPayersSecondary,
    // cmbSecondaryPayer and txtSecondaryInsuredID.
    auto* f = p.frame = frame(fraGroup, QStringLiteral("fraOtherPayers%1").arg(suffix), caption);
    p.payer = valuedCombo(f, QStringLiteral("cmb%1Payer").arg(suffix));
    p.payerID = hiddenBox(f, QStringLiteral("txt%1PayerID").arg(suffix));
    p.memberID = hiddenBox(f, QStringLiteral("txt%1InsuredMemberID").arg(suffix));
    p.insuredID = textBox(f, QStringLiteral("txt%1InsuredID").arg(suffix));
    p.lookUp = lookUpPicture(f, QStringLiteral("imgLookUp%1InsuredID").arg(suffix));
    p.lastName = textBox(f, QStringLiteral("txt%1InsuredLastName").arg(suffix));
    p.firstName = textBox(f, QStringLiteral("txt%1InsuredFirstName").arg(suffix));
    p.middle = textBox(f, QStringLiteral("txt%1InsuredMiddle").arg(suffix));
    // The names come from the member record only.
    for (auto* box : {p.lastName, p.firstName, p.middle})
        box->setReadOnly(true);

    auto* g = new QGridLayout(f);
    g->addWidget(label(f, QStringLiteral("lbl%1Payer").arg(suffix), tr("Identification:")), 0, 0);
    // Spans the three columns that the last, first and middle name share in the bottom row.
    g->addWidget(p.payer, 0, 1, 1, 3);
    g->addWidget(label(f, QStringLiteral("lbl%1InsuredID").arg(suffix), tr("Insured ID Number:")),
                 1, 0);
    auto* number = new QHBoxLayout;
    number->addWidget(p.insuredID);
    number->addWidget(p.lookUp);
    g->addLayout(number, 1, 1, 1, 3);
    g->addWidget(label(f, QStringLiteral("lbl%1InsuredName").arg(suffix),
                       tr("Name (Last/Org, First, Middle):")),
                 2, 0);
    g->addWidget(p.lastName, 2, 1);
    g->addWidget(p.firstName, 2, 2);
    g->addWidget(p.middle, 2, 3);
    return p;
}

void frmTabOtherPlans::connectPlan(const Plan& plan)
{
    connect(plan.payer, &ucValuedCombo::ValueChanged, this, [this, plan](const QString& v) {
        guardHandler(this, [&] { payer_ValueChanged(plan, v); });
    });
    connect(plan.insuredID, &QLineEdit::textChanged, this,
            [this, plan](const QString&) { guardHandler(this, [&] { insuredID_Change(plan); }); });
    onKeyDown(plan.insuredID,
              [this, plan](int key) { guardHandler(this, [&] { insuredID_KeyDown(plan, key); }); });
    // A click on the picture takes the same path as F5 in the number box.
    connect(plan.lookUp, &QToolButton::clicked, this,
            [this, plan](bool) { guardHandler(this, [&] { insuredID_KeyDown(plan, kKeyF5); }); });
}

void frmTabOtherPlans::payer_ValueChanged(const Plan& plan, const QString& value)
{
    markClaimChanged(tabs_.context.claim);
    // Choosing the current plan again keeps the insured; only the changed mark is set.
    if (value == *plan.curPlan)
        return;
    plan.insuredID->clear();
    *plan.curPlan = value;
    // Gives "0" for the placeholder or any other value missing from oPlanPayers.
    plan.payerID->setText(QString::number(mLoadData::PayerIdOfPlan(value)));
}

void frmTabOtherPlans::insuredID_Change(const Plan& plan)
{
    auto& tabs = mLoadData::tabsState();
    // The names belong to the member of the former number, so a typed change empties them, while a
    // loader's write only marks.
    numberEdited(tabs_.context.claim, plan.memberID, tabs.blnFillingMember, [&] {
        clearFilling(plan.insuredID, tabs.blnFillingMember);
        plan.firstName->clear();
        plan.lastName->clear();
        plan.middle->clear();
    });
}

void frmTabOtherPlans::insuredID_KeyDown(const Plan& plan, int keyCode)
{
    if (tabs_.context.claim.blnClaimReadOnly)
        return;
    if (keyCode != kKeyEnter && keyCode != kKeyF5)
        return;
    // The typed text goes along as the number to look for, and memberType, 3 or 4, tells the two
    // plans apart.
    if (auto* main = app::mainWindow())
        main->MembersLookUp(plan.memberType, plan.insuredID->text());
}
