#pragma once

#include "app/claims/tabs/ClaimTabPage.h"

class QGroupBox;
class QLineEdit;
class QToolButton;
class ucValuedCombo;

// The other plans tab ("Other Plans"): the secondary and the tertiary plan, each with its
// insured. Other parts read and write its controls by object name.
class frmTabOtherPlans : public ClaimTabPage
{
    Q_OBJECT
public:
    explicit frmTabOtherPlans(QWidget* parent = nullptr);
    ~frmTabOtherPlans() override;

    QGroupBox* fraOtherPayersSecondary;
    ucValuedCombo* cmbSecondaryPayer;
    QLineEdit* txtSecondaryPayerID;
    QLineEdit* txtSecondaryInsuredMemberID;
    QLineEdit* txtSecondaryInsuredID;
    QToolButton* imgLookUpSecondaryInsuredID;
    QLineEdit* txtSecondaryInsuredLastName;
    QLineEdit* txtSecondaryInsuredFirstName;
    QLineEdit* txtSecondaryInsuredMiddle;

    QGroupBox* fraOtherPayersTerciary;
    ucValuedCombo* cmbTerciaryPayer;
    QLineEdit* txtTerciaryPayerID;
    QLineEdit* txtTerciaryInsuredMemberID;
    QLineEdit* txtTerciaryInsuredID;
    QToolButton* imgLookUpTerciaryInsuredID;
    QLineEdit* txtTerciaryInsuredLastName;
    QLineEdit* txtTerciaryInsuredFirstName;
    QLineEdit* txtTerciaryInsuredMiddle;

private:
    void showClaim(const claimstore::Claim& claim) override;
    void collectClaim(claimstore::Claim& claim) const override;
    // The controls of one plan's frame, for handlers shared by both plans.
    struct Plan
    {
        ucValuedCombo* payer;
        QLineEdit* payerID;
        QLineEdit* memberID;
        QLineEdit* insuredID;
        QLineEdit* lastName;
        QLineEdit* firstName;
        QLineEdit* middle;
        QString* curPlan;
        int memberType;
    };

    QGroupBox* buildPlan(const QString& suffix, const QString& caption, ucValuedCombo*& payer,
                         QLineEdit*& payerID, QLineEdit*& memberID, QLineEdit*& insuredID,
                         QToolButton*& lookUp, QLineEdit*& lastName, QLineEdit*& firstName,
                         QLineEdit*& middle);
    void connectPlan(const Plan& plan, QToolButton* lookUp);
    void payer_ValueChanged(const Plan& plan, const QString& value);
    void insuredID_Change(const Plan& plan);
    void insuredID_KeyDown(const Plan& plan, int keyCode);
};
