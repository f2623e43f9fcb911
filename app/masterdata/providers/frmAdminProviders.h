#pragma once

#include "app/masterdata/providers/ProviderStore.h"
#include "platform/grid/GridTypes.h"

#include <QDialog>
#include <QtGlobal>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class ucValuedCombo;
namespace grid {
class DataGrid;
}
namespace members {
class PayerTypeAhead;
class UnsavedEdits;
} // namespace members

// "Provider Management": one billing or rendering provider with its payer plans. The
// caller sets ProviderID (0 new) and calls showModal(); a save of a new provider leaves
// the new id there. Plan edits stay in the grid until the provider is saved.
class frmAdminProviders : public QDialog
{
    Q_OBJECT
public:
    explicit frmAdminProviders(QWidget* parent = nullptr);
    ~frmAdminProviders() override;

    qint32 ProviderID = 0;

    void load(); // once per showing; showModal() loads when not loaded
    bool isLoaded() const { return loaded_; }
    void showModal();

    bool ValidateProvider();
    bool SaveProvider();
    void FilterPayerDropDown(const QString& text);
    bool rowInvalid() const { return blnRowInvalid; }
    members::PayerTypeAhead* typeAhead() const { return typeAhead_; }
    bool hasUnsavedChanges() const;

    // The qualifiers of a plan's identifier: value, text.
    static grid::ValueList qualifierList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void LoadProvider();
    void ValidatePayerPlanRow(grid::RowUpdate& u);
    void beforeDelete(const QList<int>& rows, bool& cancel);
    void okClicked();
    void stateLookUp();
    void requestPayer();
    void unload();
    bool check(bool ok, const QString& message, QWidget* focus);

    providers::ProviderRecord collect() const;

    bool loaded_ = false;
    bool blnRowInvalid = false;
    // The provider as loaded, when the clearinghouse sent it; nullopt otherwise.
    std::optional<providers::ProviderRecord> synchronised_;
    QString refusal_; // why the plan row was refused last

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
    QLineEdit* txtETIN;
    QLineEdit* txtTaxonomyCode;
    ucValuedCombo* cmbEntityType;
    QLineEdit* txtNPINumber;
    QCheckBox* chkBilling;
    QCheckBox* chkRendering;
    QCheckBox* chkMedicareAssign;
    QCheckBox* chkActive;
    QCheckBox* chkUseNPI;
    QGroupBox* fraPayerInfo;
    grid::DataGrid* jsProvidersXPlan;
    QPushButton* btnRequestPayer;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    members::PayerTypeAhead* typeAhead_;
    members::UnsavedEdits* edits_;
};
