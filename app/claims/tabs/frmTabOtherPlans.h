#pragma once

#include <QWidget>

namespace claimstore {
struct Claim;
}
class QFrame;
class QGroupBox;
class QLineEdit;
class QToolButton;
class ucValuedCombo;

// The other plans tab ("Other Plans"): the secondary and the tertiary plan, each with its
// insured. Other parts read and write its controls by object name.
class frmTabOtherPlans : public QWidget
{
    Q_OBJECT
public:
    explicit frmTabOtherPlans(QWidget* parent = nullptr);
    ~frmTabOtherPlans() override;

    // The claim's values into the controls, and the controls' values into the claim; the
    // fill reloads the lists and records that depend on each value, in order.
    using QWidget::show;
    void show(const claimstore::Claim& claim);
    void collect(claimstore::Claim& claim) const;
    // The texts the claim check trimmed or emptied, back into their boxes.
    void showChecked(const claimstore::Claim& claim);
    // The control that shows a field the claim check named; nullptr when none.
    QWidget* fieldControl(const QString& field) const;
    // Locks the controls a read-only claim may not change, or unlocks them.
    void lock(bool readOnly);

    QFrame* fraGroup;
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
