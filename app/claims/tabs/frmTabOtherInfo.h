#pragma once

#include "app/claims/tabs/ClaimTabPage.h"
#include "app/claims/tabs/TabRows.h"

namespace app {
class AppContext;
struct ClaimPickerContext;
} // namespace app
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class ucValuedCombo;

// The other information tab ("Other Info"): rendering facility, referring provider and
// referral, kind of transmission, orthodontics, condition causes and remarks. Its controls
// are its own; tests find them by object name, the loaders of mLoadData go through the
// methods below.
class frmTabOtherInfo : public ClaimTabPage
{
    Q_OBJECT
public:
    explicit frmTabOtherInfo(claimtabs::ClaimTabSet& tabs, QWidget* parent = nullptr);
    ~frmTabOtherInfo() override;

    void showChecked(const claimstore::Claim& claim) override;

    // What the referring-provider picker reads from this tab.
    void fillPickerContext(app::ClaimPickerContext& context) const;
    // The lists filled from the code tables.
    void loadCodeLists();
    // The referrer loader: the referring provider, or none.
    void showNoReferrer();
    void showReferrer(const claimtabs::ReferrerRow& referrer);

    // The key handler of a box with a picker (116 F5 opens it).
    void box_KeyDown(QLineEdit* box, int keyCode);

private:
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

    void showClaim(const claimstore::Claim& claim) override;
    void collectClaim(claimstore::Claim& claim) const override;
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

    app::AppContext& context_;
};
