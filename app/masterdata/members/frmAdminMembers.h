#pragma once

#include <QDialog>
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
class UnsavedEdits;
} // namespace members

// "Member Management": creates, changes, deactivates and deletes one member with its
// numbers per payer and its insured. One shared instance for the run; the caller sets
// MemberID (0 new) and InsuredID (a new dependant's insured) and calls showModal().
// A caller that fills boxes before showing calls load() first, then showModal().
class frmAdminMembers : public QDialog
{
    Q_OBJECT
public:
    explicit frmAdminMembers(QWidget* parent = nullptr);
    ~frmAdminMembers() override;

    static frmAdminMembers& shared();
    static void destroyShared(); // tests, and the end of the run

    qint32 MemberID = 0;
    qint32 InsuredID = 0;
    bool AssingingInsured = false;

    void load(); // once per showing; showModal() loads when not loaded
    bool isLoaded() const { return loaded_; }
    void showModal();

    // The insured with his member number at the payer (0 any) into the insured boxes;
    // while attaching an insured also his address (asked) and "?" rows for his payers.
    void LoadEditorInsured(qint32 memberId, qint32 payerId);
    void BindMemberNumbersGrid();

    bool ValidateMember();
    bool SaveMember();
    bool DeleteMember();

    members::MemberNumbersGrid* numbersGrid() const { return numbers_; }

    bool hasUnsavedChanges() const;
    // Boxes a caller filled after load() (the eligibility answer's member) count as the
    // user's edits: closing without saving asks, as for typed data.
    void markUnsaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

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
    void okClicked();
    void stateLookUp();
    void dateLookUp();
    bool check(bool ok, const QString& message, QWidget* focus);

    bool loaded_ = false;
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
    QLineEdit* txtMemberLastName;
    QLineEdit* txtMemberFirstName;
    QLineEdit* txtMemberMiddleName;
    QLineEdit* txtMemberAddress1;
    QLineEdit* txtMemberAddress2;
    QLineEdit* txtMemberCity;
    QLineEdit* txtMemberState;
    QToolButton* imgLookUpMemberState;
    QLineEdit* txtMemberZipCode;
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
    members::UnsavedEdits* edits_;
};
