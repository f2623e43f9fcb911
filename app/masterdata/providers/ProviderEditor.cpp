/*
 * Drives one showing of a provider dialog from database to controls and back. showModal() calls
 * load() unless that was already done; load() sets defaults, fills the entity type combo and, for
 * a ProviderID above 0, copies the stored record into the controls. For a save, validateCommon()
 * checks the controls, collectCommon() turns them into a ProviderRecord,
 * confirmSynchronisedChange() compares that with the snapshot in synchronised_, and saveRecord()
 * writes it. Role-specific steps come in through the virtual hooks and the two callbacks of
 * validateCommon().
 */
#include "app/masterdata/providers/ProviderEditor.h"

#include "app/AppContext.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/UnsavedEdits.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace providers {

using mFormValidation::kText;
using mFormValidation::ValidateTextField;

ProviderEditor::ProviderEditor(app::AppContext& context, const QString& objectName,
                               const QString& title, const QString& subject, QWidget* parent)
    : EditorDialog(context, objectName, title, parent), subject_(subject)
{
}

ProviderEditor::~ProviderEditor() = default;

void ProviderEditor::connectControls()
{
    connectStateLookUp(txtState, imgLookUpState);
    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { okClicked(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    watchEdits();
}

void ProviderEditor::load()
{
    // Set before anything is read, so a load that ends in the error box still counts and
    // showModal() does not repeat it.
    loaded_ = true;
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        // Clearing sends no textChanged while the blocker lives, so no handler takes it for
        // typing.
        const QSignalBlocker block(e);
        e->clear();
    }
    optEtinType0->setChecked(true);
    chkMedicareAssign->setChecked(true);
    chkActive->setChecked(true);
    chkUseNPI->setChecked(true);
    // A snapshot from an earlier showing would bring up the synchronisation question for the wrong
    // provider.
    synchronised_.reset();
    resetControls();
    try {
        db::Connection& c = members::openConnection(context_);
        prepareLoad(c);
        // The combo gets its entries before loadProvider() selects one of them.
        members::FillCodeCombo(context_, cmbEntityType, QStringLiteral("<ENTITY TYPE>"),
                               QStringLiteral("EntityTypes"));
        if (ProviderID > 0)
            loadProvider();
        finishLoad(c);
        // Comes after the controls are filled, so the values set by the load do not count as the
        // user's edits.
        edits_->reset();
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
    }
}

void ProviderEditor::showModal()
{
    // A caller may have called load() itself; unload() clears the flag, so the next showing reads
    // afresh.
    if (!loaded_)
        load();
    context_.dialogs.run(*this);
    unload();
}

void ProviderEditor::unload()
{
    loaded_ = false;
    hide();
}

void ProviderEditor::loadProvider()
{
    db::Connection& c = members::openConnection(context_);
    // The qualifier is needed: inside this method the plain name means the member, not the store's
    // function.
    const auto p = providers::loadProvider(c, ProviderID);
    if (!p)
        throw MvError(kObjectErrorBase + 23, QStringLiteral("Providers"),
                      QStringLiteral("The provider was not found in the database."));
    // Filled just for a provider the clearinghouse sent; for others it stays empty and no question
    // is asked on saving.
    if (cameFromSynchronisation(c, ProviderID))
        synchronised_ = *p;
    showRole(*p);
    txtETIN->setText(p->etin);
    txtTaxonomyCode->setText(p->taxonomyCode);
    address.show(*p);
    txtNPINumber->setText(p->npiNumber);
    cmbEntityType->setValue(QString::number(p->entityTypeId));
    chkMedicareAssign->setChecked(p->medicareAssignment);
    chkActive->setChecked(p->active);
    members::showTextsFromStart(this);
}

// etinType, isBilling and isRendering keep the record's defaults ("24", true, true) until the
// caller sets them. An entity type without a number becomes 0.
ProviderRecord ProviderEditor::collectCommon() const
{
    ProviderRecord p;
    p.providerId = ProviderID;
    p.etin = txtETIN->text();
    p.taxonomyCode = txtTaxonomyCode->text();
    p.entityTypeId = cmbEntityType->ValueText().toInt();
    address.collect(p);
    p.medicareAssignment = chkMedicareAssign->isChecked();
    p.active = chkActive->isChecked();
    p.npiNumber = txtNPINumber->text();
    p.useNpi = chkUseNPI->isChecked();
    return p;
}

// Stops at the first failed check, so later ones, callbacks included, do not run. It also changes
// the form: a non-person loses the given names, so call it before collectCommon().
bool ProviderEditor::validateCommon(const std::function<bool()>& checkEtin,
                                    const std::function<bool()>& npiRequired)
{
    const auto refuse = [this](bool ok, const QString& message, QWidget* focus) {
        return check(ok, message, focus);
    };
    if (!address.validateAddress(context_, subject_, subject_, refuse) || !checkEtin())
        return false;
    if (!ValidateTextField(txtTaxonomyCode, subject_ + QStringLiteral(" Taxonomy Code"), kText, 20,
                           false))
        return false;
    if (!check(!cmbEntityType->ValueText().isEmpty(),
               QStringLiteral("Please select the ") + subject_ + QStringLiteral(" entity type."),
               cmbEntityType))
        return false;
    // Value 2 is a non-person: an SSN is refused and the given names are emptied, which leaves the
    // last name to carry the whole name.
    if (cmbEntityType->ValueText() == QLatin1String("2")) {
        if (!check(!optEtinType1->isChecked(),
                   QStringLiteral("Must select EIN, not SSN when Entity Type is Non-Person."),
                   txtETIN))
            return false;
        txtFirstName->clear();
        txtMiddleName->clear();
    } else if (!address.validateGivenNames(subject_)) {
        return false;
    }
    if (!ValidateTextField(txtNPINumber, QStringLiteral("National Provider ID (NPI)"), kText, 15,
                           npiRequired()))
        return false;
    // The number goes unchecked just when it is empty and the box is off. With the box on, even an
    // empty number goes to IsValidNPI().
    return !(!txtNPINumber->text().isEmpty() || chkUseNPI->isChecked()) ||
           check(mFormValidation::IsValidNPI(txtNPINumber->text()),
                 QStringLiteral("Invalid NPI Number."), txtNPINumber);
}

// `typed` must already hold the role's own fields, since number type and roles are compared too.
// The question appears only if a snapshot exists and a compared field differs; any answer but Yes
// returns false.
bool ProviderEditor::confirmSynchronisedChange(const ProviderRecord& typed)
{
    // Changes to a provider the clearinghouse sent last only until its next synchronisation.
    return !synchronised_ || sameSynchronisedFields(*synchronised_, typed) ||
           members::messageBox(context_, synchronisedProviderQuestion(),
                               msgbox::vbYesNo | msgbox::vbQuestion, QString(),
                               this) == msgbox::vbYes;
}

bool ProviderEditor::saveRecord(ProviderRecord& p, ProviderRole role,
                                const grid::PendingChanges& plans)
{
    try {
        saveProvider(members::openConnection(context_), p, role, plans);
        // Reached only after the commit. After a failure a new provider keeps id 0, so another try
        // inserts again; after a success the next save updates the same row.
        ProviderID = p.providerId;
        return true;
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
        return false;
    }
}

} // namespace providers
