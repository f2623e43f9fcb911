#pragma once

#include <QWidget>

class QCheckBox;
namespace claimstore {
struct Claim;
}
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class ucValuedCombo;

// The other information tab ("Other Info"): rendering facility, referring provider and
// referral, kind of transmission, orthodontics, condition causes and remarks. Other parts
// read and write its controls by object name.
class frmTabOtherInfo : public QWidget
{
    Q_OBJECT
public:
    explicit frmTabOtherInfo(QWidget* parent = nullptr);
    ~frmTabOtherInfo() override;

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

    QGroupBox* fraOtherClaimFacility;
    ucValuedCombo* cmbOtherFacilityType;
    QLineEdit* txtOtherFacilityName;
    QLineEdit* txtOtherFacilityAddress;
    QLineEdit* txtOtherFacilityCity;
    QLineEdit* txtOtherFacilityState;
    QLineEdit* txtOtherFacilityZipCode;
    QToolButton* imgLookUpState;
    // The facility's identifier: qualifier "24" EIN, "34" SSN or "XX" NPI, and the number.
    ucValuedCombo* cmbOtherFacilityIDQualifier;
    QLineEdit* txtOtherFacilityID;

    QGroupBox* fraOtherClaimRefs;
    QLabel* lblReferringProvideriD;
    QLineEdit* txtReferringProviderID;
    QToolButton* imgLookUpReferringProvider;
    QLabel* lblReferralNumber;
    QLineEdit* txtReferralNumber;
    QLabel* lblReferralDate;
    QLineEdit* txtReferralDate;
    QToolButton* imgReferralDateLookUp;
    QLineEdit* txtReferringProviderLastName;
    QLineEdit* txtReferringProviderFirstName;
    QLineEdit* txtReferringProviderMiddle;
    ucValuedCombo* cmbReferringProviderType;
    QLineEdit* txtReferrerID;

    QGroupBox* fraTransType;
    QRadioButton* optTransType[2];
    QCheckBox* chkEPSDT;
    QLineEdit* txtPreAuthorizationNumber;
    QLineEdit* txtMedicaidResubmissionCode;

    QGroupBox* fraOtherClaimDates;
    QCheckBox* chkOrthodontics;
    QLabel* lblDateAppliancePlaced;
    QLineEdit* txtDateAppliancePlaced;
    QToolButton* imgDateAppliancePlacedLookUp;
    QLabel* lblMonthsRemaining;
    QLineEdit* txtMonthsRemaining;
    QCheckBox* chkPatientConditionRelation1;
    QCheckBox* chkPatientConditionRelation2;
    QCheckBox* chkPatientConditionRelation3;
    QCheckBox* chkPatientConditionRelation4;
    QLabel* lblAutoAccidentState;
    QLineEdit* txtAutoAccidentState;
    QToolButton* imgLookUpAutoAccidentState;
    QLabel* lblAutoAccidentDate;
    QLineEdit* txtAutoAccidentDate;
    QToolButton* imgLookUpAutoAccidentDate;

    QGroupBox* fraRemarks;
    QPlainTextEdit* txtRemarks;

    // The key handler of a box with a picker (116 F5 opens it).
    void box_KeyDown(QLineEdit* box, int keyCode);

private:
    void buildFacility();
    void buildReferences();
    void buildTransType();
    void buildOther();
    void connectHandlers();

    void txtReferringProviderID_Change();
    void optTransType_Click(int index);
    void chkOrthodontics_Click(bool ticked);
    void ShowAccidentFields();
    void openPicker(QLineEdit* box);
};
