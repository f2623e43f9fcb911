#pragma once

#include "app/masterdata/members/PickerParts.h"

#include <QDialog>
#include <QString>

namespace app {
class AppContext;
}

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ucSearchCombo;
class frmAdminMembers;
namespace grid {
class DataGrid;
}

// "Members LookUp": members with their numbers, filtered as the user types. Modes 1 to 4
// hand the chosen member to the claim tabs (insured, patient, secondary and tertiary
// insured), mode 5 to the member editor as its insured, mode 6 is the member list of
// the main menu. Modes 1 to 4 and 6 use the shared instance, whose variables carry over
// from one showing to the next; mode 5 a new one.
class frmMembers : public QDialog, public members::SharedInstance<frmMembers>
{
    Q_OBJECT
public:
    explicit frmMembers(app::AppContext& context, QWidget* parent = nullptr);
    ~frmMembers() override;

    // The member editor's writes after a save or delete: into the shared list's filter
    // boxes when it is open, running their change handling; nothing when it is not.
    static void writeSharedFilters(const QString& firstName, const QString& lastName);
    static void writeSharedMemberNo(const QString& memberNo);

    qint32 MemberType = 0;
    QString MemberNo;
    // The editor that receives the insured in mode 5; the shared one when not set.
    frmAdminMembers* memberEditor = nullptr;

    void showModal();
    bool isLoaded() const { return loaded_; }
    qint32 payerFilter() const { return lngPayerID; }

    void RefreshMemberList();
    void ChooseMember();
    void LoadPayerSearchCombo();

    // Controls, by their names.
    QLabel* lblMessage;
    QLabel* lblPayer;
    QLabel* lblPayerName;
    QLabel* lblInsured;
    QLabel* lblInsuredName;
    QLabel* lblSelectPayer;
    ucSearchCombo* cmbPayer;
    QLineEdit* txtMemberNo;
    QLineEdit* txtLastName;
    QLineEdit* txtFirstName;
    QPushButton* btnClearFields;
    grid::DataGrid* jsMembers;
    QRadioButton* optActive0;
    QRadioButton* optActive1;
    QPushButton* btnNew;
    QPushButton* btnEdit;
    QPushButton* btnAddDep;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    app::AppContext& context_;
    void resetControls();
    void load();
    void memberNoChanged(const QString& text);
    void editMember(bool asDependant);
    void newMember();
    void clearFields();
    frmAdminMembers& editor();
    bool currentIsDependant() const;
    QString currentMemberId() const;

    qint32 lngPayerID = 0;
    qint32 lngInsuredID = 0;
    bool loaded_ = false;
    bool chosen_ = false;
    int refreshes_ = 0;
};
