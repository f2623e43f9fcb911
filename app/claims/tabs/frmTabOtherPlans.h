#pragma once

#include "app/claims/tabs/ClaimTabPage.h"
#include "app/claims/tabs/TabRows.h"

namespace app {
struct ClaimPickerContext;
}
class QGroupBox;
class QLineEdit;
class QToolButton;
class ucValuedCombo;

// The other plans tab ("Other Plans"): the secondary and the tertiary plan, each with its
// insured. Its controls are its own; tests find them by object name, the loaders of
// mLoadData go through the methods below.
class frmTabOtherPlans : public ClaimTabPage
{
    Q_OBJECT
public:
    explicit frmTabOtherPlans(claimtabs::ClaimTabSet& tabs, QWidget* parent = nullptr);
    ~frmTabOtherPlans() override;

    // What the member pickers read from this tab.
    void fillPickerContext(app::ClaimPickerContext& context) const;

    // A plan list: emptied to its placeholder, a plan added to both lists, a plan chosen.
    void clearPlanRows();
    void addPlanRow(const claimtabs::ListRow& plan);
    bool listsPlan(claimtabs::OtherPlan which, const QString& plan) const;
    void setPlan(claimtabs::OtherPlan which, const QString& plan);
    // The chosen plan and its payer as shown; "" when nothing is chosen.
    QString plan(claimtabs::OtherPlan which) const;
    QString payerId(claimtabs::OtherPlan which) const;

    // The member loader: the plan's insured, or none.
    void showNoInsured(claimtabs::OtherPlan which);
    void showInsured(claimtabs::OtherPlan which, const claimtabs::MemberRow& member);

private:
    // The controls of one plan's frame; object names end in "Secondary" or "Terciary".
    struct Plan
    {
        QGroupBox* frame;
        ucValuedCombo* payer;
        QLineEdit* payerID;
        QLineEdit* memberID;
        QLineEdit* insuredID;
        QToolButton* lookUp;
        QLineEdit* lastName;
        QLineEdit* firstName;
        QLineEdit* middle;
        QString* curPlan;
        int memberType;
    };

    void showClaim(const claimstore::Claim& claim) override;
    void collectClaim(claimstore::Claim& claim) const override;
    Plan buildPlan(const QString& suffix, const QString& caption);
    void connectPlan(const Plan& plan);
    const Plan& planOf(claimtabs::OtherPlan which) const;
    void payer_ValueChanged(const Plan& plan, const QString& value);
    void insuredID_Change(const Plan& plan);
    void insuredID_KeyDown(const Plan& plan, int keyCode);

    Plan secondary_;
    Plan tertiary_;
};
