#pragma once

#include "app/masterdata/members/EditorDialog.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/members/PickerParts.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ucValuedCombo;

namespace members {
class MemberNumbersGrid;
} // namespace members

// "Member Management": creates, changes, deactivates and deletes one member with its
// numbers per payer and its insured. One shared instance for the run; the caller sets
// MemberID (0 new) and InsuredID (a new dependant's insured) and calls showModal().
// A caller that fills boxes before showing calls load() first, then showModal().
class frmAdminMembers : public members::EditorDialog,
                        public members::SharedInstance<frmAdminMembers>
{
    Q_OBJECT
public:
    explicit frmAdminMembers(app::AppContext& context, QWidget* parent = nullptr);
    ~frmAdminMembers() override;

    qint32 MemberID = 0;
    qint32 InsuredID = 0;
    bool AssingingInsured = false;

    void load(); // once per showing; showModal() loads when not loaded
    void showModal();

    // The insured with his member number at the payer (0 any) into the insured boxes;
    // while attaching an insured also his address (asked) and "?" rows for his payers.
    void LoadEditorInsured(qint32 memberId, qint32 payerId);
    void BindMemberNumbersGrid();

    bool ValidateMember();
    bool SaveMember();
    bool DeleteMember();

    members::MemberNumbersGrid* numbersGrid() const { return numbers_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void resetControls();
    void unload();
    void LoadMember();
    void relationChanged(const QString& value);
    void sexChanged(const QString& value);
    void insuredNumberTyped();
    void insuredLookUp();
    void activeClicked();
    void okClicked() override;
    void dateLookUp();

    bool blnLoadingMember = false;
    bool filling_ = false; // resetting controls: no change handling

public:
    // Controls, by their names.
    QGroupBox* fraClaimInsured;
    ucValuedCombo* cmbMemberInsuredRelation;
    QLineEdit* txtInsuredID;
    QToolButton* imgLookUpInsuredID;
    QLineEdit* txtInsuredLastName;
    QLineEdit* txtInsuredFirstName;
    QLineEdit* txtInsuredMiddle;
    QLineEdit* txtInsuredMemberID;
    QLineEdit* txtSubsIDPayerID;
    QGroupBox* fraMember;
    members::NameAddressFields address; // the txtMember... boxes
    QLineEdit*& txtMemberLastName = address.lastName;
    QLineEdit*& txtMemberFirstName = address.firstName;
    QLineEdit*& txtMemberMiddleName = address.middleName;
    QLineEdit*& txtMemberAddress1 = address.address1;
    QLineEdit*& txtMemberAddress2 = address.address2;
    QLineEdit*& txtMemberCity = address.city;
    QLineEdit*& txtMemberState = address.state;
    QToolButton*& imgLookUpMemberState = address.stateLookUp;
    QLineEdit*& txtMemberZipCode = address.zipCode;
    QLineEdit* txtMemberBirthDate;
    QToolButton* imgLookUpMemberBirthDate;
    ucValuedCombo* cmbMemberSex;
    QLineEdit* txtWeight;
    QCheckBox* chkPregnant;
    QLineEdit* txtSSN;
    ucValuedCombo* cmbEntityType;
    QCheckBox* chkInfoRelease;
    QCheckBox* chkActive;
    QPlainTextEdit* txtNotes;
    QGroupBox* fraPayersMemberNos;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    members::MemberNumbersGrid* numbers_;
};
