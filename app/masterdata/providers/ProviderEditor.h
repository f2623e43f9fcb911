#pragma once

#include "app/masterdata/members/EditorDialog.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/providers/ProviderStore.h"

#include <QtGlobal>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class ucValuedCombo;
namespace db {
class Connection;
}

namespace providers {

// What the billing/rendering and the referring provider editors share: the provider's name
// and address, its EIN or SSN, taxonomy, entity type and NPI, how a provider is loaded,
// checked, collected and saved, and the question before changing one the clearinghouse
// sent. The caller sets ProviderID (0 new) and calls showModal(); a save of a new provider
// leaves the new id there.
class ProviderEditor : public members::EditorDialog
{
    Q_OBJECT
public:
    ~ProviderEditor() override;

    qint32 ProviderID = 0;

    void load(); // once per showing; showModal() loads when not loaded
    void showModal();

    // Controls, by their names.
    members::NameAddressFields address;
    QLineEdit*& txtLastName = address.lastName;
    QLineEdit*& txtFirstName = address.firstName;
    QLineEdit*& txtMiddleName = address.middleName;
    QLineEdit*& txtAddress1 = address.address1;
    QLineEdit*& txtAddress2 = address.address2;
    QLineEdit*& txtCity = address.city;
    QLineEdit*& txtState = address.state;
    QToolButton*& imgLookUpState = address.stateLookUp;
    QLineEdit*& txtZipCode = address.zipCode;
    QRadioButton* optEtinType0; // "EIN"
    QRadioButton* optEtinType1; // "SSN"
    QLineEdit* txtETIN;
    QLineEdit* txtTaxonomyCode;
    ucValuedCombo* cmbEntityType;
    QLineEdit* txtNPINumber;
    QCheckBox* chkMedicareAssign;
    QCheckBox* chkActive;
    QCheckBox* chkUseNPI;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    // `subject` names the provider in messages: "Provider", "Ref. Provider".
    ProviderEditor(app::AppContext& context, const QString& objectName, const QString& title,
                   const QString& subject, QWidget* parent);

    // Once the derived editor has made its controls: the look-up, Ok and Cancel wired,
    // and from then on what the user changes counts.
    void connectControls();

    // The role's own parts of a load: its defaults, what it prepares in the database and
    // reads after the provider, and the provider's fields only it shows.
    virtual void resetControls() {}
    virtual void prepareLoad(db::Connection&) {}
    virtual void finishLoad(db::Connection&) {}
    virtual void showRole(const ProviderRecord& p) = 0;
    // Ends a showing; the billing editor also tidies its plans.
    virtual void unload();

    // Reads ProviderID into the controls; MvError when it is not in the database.
    void loadProvider();
    // The fields both editors have; the role sets the type of its number and its roles.
    ProviderRecord collectCommon() const;
    // The checks in their order: name and address, then `checkEtin`, taxonomy, entity type
    // with the names, and the NPI (required when `npiRequired` says so).
    bool validateCommon(const std::function<bool()>& checkEtin,
                        const std::function<bool()>& npiRequired);
    // Before saving changes to a provider the clearinghouse sent: true to go on.
    bool confirmSynchronisedChange(const ProviderRecord& typed);
    // Writes the provider; the error box and false when it fails.
    bool saveRecord(ProviderRecord& p, ProviderRole role, const grid::PendingChanges& plans = {});

    QString subject_;
    // The provider as loaded, when the clearinghouse sent it; nullopt otherwise.
    std::optional<ProviderRecord> synchronised_;
};

} // namespace providers
