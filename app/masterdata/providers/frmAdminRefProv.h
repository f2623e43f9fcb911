#pragma once

#include "app/masterdata/providers/ProviderStore.h"

#include <QDialog>

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class ucValuedCombo;
namespace members {
class UnsavedEdits;
}

// "Referring Provider Management": one referring provider, identified by an EIN, an SSN
// or a secondary identifier with its qualifier, and by an NPI. The caller sets
// ProviderID (0 new) and calls showModal().
class frmAdminRefProv : public QDialog
{
    Q_OBJECT
public:
    explicit frmAdminRefProv(QWidget* parent = nullptr);
    ~frmAdminRefProv() override;

    qint32 ProviderID = 0;

    void load(); // once per showing; showModal() loads when not loaded
    bool isLoaded() const { return loaded_; }
    void showModal();

    bool ValidateReferringProvider();
    bool SaveReferringProvider();

    // The secondary identifier qualifiers: value, text.
    static QList<QPair<QString, QString>> qualifierList();

    bool hasUnsavedChanges() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void LoadReferringProvider();
    void etinTypeClicked();
    void okClicked();
    void stateLookUp();
    bool check(bool ok, const QString& message, QWidget* focus);
    bool otherChosen() const;

    providers::ProviderRecord collect() const;

    bool loaded_ = false;
    std::optional<providers::ProviderRecord> synchronised_; // as loaded, when sent to us
    members::UnsavedEdits* edits_ = nullptr;

public:
    QLineEdit* txtLastName;
    QLineEdit* txtFirstName;
    QLineEdit* txtMiddleName;
    QLineEdit* txtAddress1;
    QLineEdit* txtAddress2;
    QLineEdit* txtCity;
    QLineEdit* txtState;
    QToolButton* imgLookUpState;
    QLineEdit* txtZipCode;
    QRadioButton* optEtinType0; // "EIN"
    QRadioButton* optEtinType1; // "SSN"
    QRadioButton* optEtinType2; // "Other"
    QLineEdit* txtETIN;
    QLabel* lblQualifier;
    ucValuedCombo* cmbRefProvQlfr;
    QLineEdit* txtTaxonomyCode;
    ucValuedCombo* cmbEntityType;
    QLineEdit* txtNPINumber;
    QCheckBox* chkUseNPI;
    QCheckBox* chkMedicareAssign;
    QCheckBox* chkActive;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
