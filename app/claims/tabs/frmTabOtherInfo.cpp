/*
 * Presents one claim's secondary data as a page of controls and writes the edits back into the
 * claim record. Construction runs in a fixed order: the build methods create the controls, the
 * grid places them, and then the signals are connected, so setting start values runs no handler.
 * Loading pushes a claim into the controls, whose change signals run the same handlers as user
 * edits; the claim's blnLoading flag tells the two apart where it matters. Collecting reads the
 * controls back whether they are enabled, visible or not, so handlers that switch a group off also
 * empty its boxes. The referring provider is held twice, as a visible number and a hidden id, and
 * shares a filling flag with the loaders in mLoadData.
 */
#include "app/claims/tabs/frmTabOtherInfo.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/Claim.h"
#include "app/claims/store/mFieldValidators.h"
#include "app/claims/tabs/ClaimTabSet.h"
#include "app/claims/tabs/TabControls.h"
#include "app/claims/tabs/mLoadData.h"
#include "app/shell/MessageBoxService.h"
#include "platform/com/HandlerGuard.h"
#include "ui/controls/ucValuedCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace claimtabs;

namespace {

// The returned row has no parent yet; the addLayout call of the caller's grid takes it over. Both
// widgets already belong to the frame, so the row arranges them without owning them.
QHBoxLayout* boxWithPicture(QLineEdit* box, QToolButton* picture)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(box);
    row->addWidget(picture);
    return row;
}

} // namespace

// The control pointers have no initial values, so the four build methods and the remarks block
// must run before the layout, connectHandlers and setLockable, which all use them. A control
// created later than that would be read as an indeterminate pointer.
frmTabOtherInfo::frmTabOtherInfo(ClaimTabSet& tabs, QWidget* parent)
    : ClaimTabPage(tabs, QStringLiteral("frmTabOtherInfo"), tr("Other Info"), parent),
      context_(tabs.context)
{

    buildFacility();
    buildReferences();
    buildTransType();
    buildOther();
    fraRemarks = frame(fraGroup, QStringLiteral("fraRemarks"), tr("Remarks:"));
    txtRemarks = new RemarksEdit(fraRemarks);
    txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    (new QVBoxLayout(fraRemarks))->addWidget(txtRemarks);

    auto* g = new QGridLayout(fraGroup);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(fraOtherClaimFacility, 0, 0);
    g->addWidget(fraOtherClaimRefs, 0, 1);
    g->addWidget(fraTransType, 1, 0);
    g->addWidget(fraOtherClaimDates, 1, 1);
    // The remarks take row 2 across both columns, under the two rows of paired frames.
    g->addWidget(fraRemarks, 2, 0, 1, 2);

    // Connected after the build methods have set their start values, such as the first option
    // being chosen; connected earlier, those would run the handlers and mark the claim as changed.
    connectHandlers();
    // The controls that follow the lock state of the claim. The referring provider's name boxes
    // and type list are left out because they are closed to typing at all times, and the hidden id
    // box because the user never reaches it. A new editable control has to be added here as well
    // as to the layout.
    setLockable({cmbOtherFacilityType,
                 txtOtherFacilityName,
                 txtOtherFacilityAddress,
                 txtOtherFacilityCity,
                 txtOtherFacilityState,
                 txtOtherFacilityZipCode,
                 cmbOtherFacilityIDQualifier,
                 txtOtherFacilityID,
                 imgLookUpState,
                 txtReferringProviderID,
                 imgLookUpReferringProvider,
                 txtReferralNumber,
                 txtReferralDate,
                 imgReferralDateLookUp,
                 txtRemarks,
                 optTransType[0],
                 optTransType[1],
                 chkEPSDT,
                 txtPreAuthorizationNumber,
                 txtMedicaidResubmissionCode,
                 chkOrthodontics,
                 txtDateAppliancePlaced,
                 imgDateAppliancePlacedLookUp,
                 txtMonthsRemaining,
                 chkPatientConditionRelation1,
                 chkPatientConditionRelation2,
                 chkPatientConditionRelation3,
                 chkPatientConditionRelation4,
                 txtAutoAccidentState,
                 imgLookUpAutoAccidentState,
                 txtAutoAccidentDate,
                 imgLookUpAutoAccidentDate});
    // Registered last, so whoever reaches the page through the tab set finds its controls built
    // and connected.
    tabs.otherInfo = this;
}

frmTabOtherInfo::~frmTabOtherInfo()
{
    // Withdraws the page from the tab set when it is still the registered one. If another page has
    // taken the slot in the meantime, its pointer must stay.
    if (tabs_.otherInfo == this)
        tabs_.otherInfo = nullptr;
}

// The order of the assignments matters, because each one that changes a control runs that
// control's handler at once, and some handlers empty other boxes. A setter that leaves the value
// as it was emits no signal, so its handler does not run.
void frmTabOtherInfo::showClaim(const claimstore::Claim& claim)
{
    using claimstore::dateText;
    // The claim holds just the provider's id; the loader finds the provider and fills the boxes
    // through showReferrer or showNoReferrer.
    mLoadData::LoadClaimReferrer(tabs_, claim.referringProviderId);
    txtReferralNumber->setText(claim.referralNumber);
    txtReferralDate->setText(dateText(claim.referralDate));
    // Setting the same text again would still emit textChanged, and would reset the cursor and the
    // undo history of the remarks box.
    if (txtRemarks->toPlainText() != claim.remarks)
        txtRemarks->setPlainText(claim.remarks);
    // Actual services choose option 0, a predetermination option 1. If that changes the choice,
    // optTransType_Click runs: with blnLoading set it asks nothing, and for a predetermination it
    // disables and empties the referral boxes filled above.
    optTransType[claim.actualServices ? 0 : 1]->setChecked(true);
    chkEPSDT->setChecked(claim.epsdt);
    txtPreAuthorizationNumber->setText(claim.preAuthorizationNumber);
    txtMedicaidResubmissionCode->setText(claim.medicaidResubmitCode);
    txtDateAppliancePlaced->setText(dateText(claim.orthApplianceDatePlaced));
    // A missing value shows as an empty box, while a stored 0 shows as "0", so the two stay
    // distinct when the claim is collected again.
    txtMonthsRemaining->setText(
        claim.orthMonthRemaining ? QString::number(*claim.orthMonthRemaining) : QString());
    // Comes after the date and the months. Ticking just enables their boxes, so the text survives;
    // removing a tick left by the previously shown claim empties them through
    // chkOrthodontics_Click.
    chkOrthodontics->setChecked(claim.orthTreatment);
    cmbOtherFacilityType->setValue(claim.otherFacilityType);
    cmbOtherFacilityIDQualifier->setValue(claim.otherFacilityIDQualifier);
    txtOtherFacilityName->setText(claim.otherFacilityName);
    txtOtherFacilityAddress->setText(claim.otherFacilityAddress);
    txtOtherFacilityCity->setText(claim.otherFacilityCity);
    txtOtherFacilityState->setText(claim.otherFacilityState);
    txtOtherFacilityZipCode->setText(claim.otherFacilityZipCode);
    txtOtherFacilityID->setText(claim.otherFacilityID);
    // The accident state and date have to be filled after these boxes. Going from a claim with an
    // auto accident to one with another accident, the first line removes the last accident tick,
    // so ShowAccidentFields empties both fields; the third line shows them again, and the claim's
    // own values then go in below.
    chkPatientConditionRelation1->setChecked(claim.condRelAutoAccident);
    chkPatientConditionRelation2->setChecked(claim.condRelEmployment);
    chkPatientConditionRelation3->setChecked(claim.condRelOtherAccident);
    chkPatientConditionRelation4->setChecked(claim.condRelAnotherParty);
    txtAutoAccidentState->setText(claim.condRelAutoAccidentState);
    txtAutoAccidentDate->setText(dateText(claim.condRelAutoAccidentDate));
}

void frmTabOtherInfo::collectClaim(claimstore::Claim& claim) const
{
    using claimstore::dateOfText;
    // The id comes from the hidden box. The visible number, the names and the type of the
    // referring provider are display data and are not collected here.
    claim.referringProviderId = claimstore::idOfText(txtReferrerID->text());
    claim.referralNumber = txtReferralNumber->text();
    claim.referralDate = dateOfText(txtReferralDate->text());
    claim.remarks = txtRemarks->toPlainText();
    // The two options exclude each other, so reading the first one is enough: not chosen means a
    // predetermination.
    claim.actualServices = optTransType[0]->isChecked();
    claim.epsdt = chkEPSDT->isChecked();
    claim.preAuthorizationNumber = txtPreAuthorizationNumber->text();
    claim.medicaidResubmitCode = txtMedicaidResubmissionCode->text();
    claim.orthTreatment = chkOrthodontics->isChecked();
    claim.orthApplianceDatePlaced = dateOfText(txtDateAppliancePlaced->text());
    // Text that is no number becomes no value instead of 0. With " 12 " the trimmed "12" is
    // converted and stored; with "abc" or an empty box the field is nullopt, and the typed text
    // survives in entered below.
    const QString months = txtMonthsRemaining->text().trimmed();
    claim.orthMonthRemaining = mFormValidation::IsNumberText(months)
                                   ? std::optional(mFormValidation::NumberFromText(months))
                                   : std::nullopt;
    claim.otherFacilityType = cmbOtherFacilityType->ValueText();
    claim.otherFacilityName = txtOtherFacilityName->text();
    claim.otherFacilityAddress = txtOtherFacilityAddress->text();
    claim.otherFacilityCity = txtOtherFacilityCity->text();
    claim.otherFacilityState = txtOtherFacilityState->text();
    claim.otherFacilityZipCode = txtOtherFacilityZipCode->text();
    claim.otherFacilityIDQualifier = cmbOtherFacilityIDQualifier->ValueText();
    claim.otherFacilityID = txtOtherFacilityID->text();
    claim.condRelAutoAccident = chkPatientConditionRelation1->isChecked();
    claim.condRelEmployment = chkPatientConditionRelation2->isChecked();
    claim.condRelOtherAccident = chkPatientConditionRelation3->isChecked();
    claim.condRelAnotherParty = chkPatientConditionRelation4->isChecked();
    claim.condRelAutoAccidentState = txtAutoAccidentState->text();
    claim.condRelAutoAccidentDate = dateOfText(txtAutoAccidentDate->text());
    // Keeps the text of the dates and the months exactly as typed, beside the converted values.
    // Text that does not convert would otherwise be lost, and showChecked could not put it back
    // into its box.
    claim.entered.referralDate = txtReferralDate->text();
    claim.entered.orthApplianceDatePlaced = txtDateAppliancePlaced->text();
    claim.entered.orthMonthRemaining = txtMonthsRemaining->text();
    claim.entered.condRelAutoAccidentDate = txtAutoAccidentDate->text();
}

// Writes a claim's texts back into the boxes after it has been checked. The check boxes, the
// options, the facility type and the referring provider are not touched, so a change to those in
// the claim does not show through this method.
void frmTabOtherInfo::showChecked(const claimstore::Claim& claim)
{
    using claimtabs::setChangedText;
    setChangedText(txtOtherFacilityName, claim.otherFacilityName);
    setChangedText(txtOtherFacilityAddress, claim.otherFacilityAddress);
    setChangedText(txtOtherFacilityCity, claim.otherFacilityCity);
    setChangedText(txtOtherFacilityState, claim.otherFacilityState);
    setChangedText(txtOtherFacilityZipCode, claim.otherFacilityZipCode);
    setChangedText(txtOtherFacilityID, claim.otherFacilityID);
    // Handles one direction: a qualifier emptied in the claim resets the list to "<ID TYPE>". If
    // the list stands on "24" and the claim holds an empty qualifier, the list is reset; if the
    // claim holds a different qualifier that is not empty, the list keeps its choice.
    if (claim.otherFacilityIDQualifier.isEmpty() &&
        !cmbOtherFacilityIDQualifier->ValueText().isEmpty())
        cmbOtherFacilityIDQualifier->setValue(QString(""));
    setChangedText(txtReferralNumber, claim.referralNumber);
    // Dates and months come from entered, not from the converted fields, so the user sees the same
    // characters again, even where they form no valid date or number.
    setChangedText(txtReferralDate, claim.entered.referralDate);
    setChangedText(txtRemarks, claim.remarks);
    setChangedText(txtMedicaidResubmissionCode, claim.medicaidResubmitCode);
    setChangedText(txtPreAuthorizationNumber, claim.preAuthorizationNumber);
    setChangedText(txtDateAppliancePlaced, claim.entered.orthApplianceDatePlaced);
    setChangedText(txtMonthsRemaining, claim.entered.orthMonthRemaining);
    setChangedText(txtAutoAccidentState, claim.condRelAutoAccidentState);
    setChangedText(txtAutoAccidentDate, claim.entered.condRelAutoAccidentDate);
}

void frmTabOtherInfo::fillPickerContext(app::ClaimPickerContext& ctx) const
{
    // These boxes are closed to typing, so the picker receives the names of the provider currently
    // shown, or empty texts when there is none.
    ctx.referringProviderFirstName = txtReferringProviderFirstName->text();
    ctx.referringProviderLastName = txtReferringProviderLastName->text();
}

void frmTabOtherInfo::loadCodeLists()
{
    using mLoadData::FillCodeCombo;
    // The list must be filled before its width is measured below. The size hint follows the
    // entries because buildReferences sets AdjustToContents; measured on an empty list, the
    // minimum would be too narrow for the real entries.
    FillCodeCombo(context_, cmbReferringProviderType, QStringLiteral("<REFERRING PROV TYPE>"),
                  QStringLiteral("EntityTypes"));
    // The box only shows what the look-up chose, so its entries must show whole: the
    // name boxes beside it give way instead.
    cmbReferringProviderType->setMinimumWidth(
        cmbReferringProviderType->comboBox()->sizeHint().width());
    FillCodeCombo(context_, cmbOtherFacilityType, QStringLiteral("<FACILITY TYPE>"),
                  QStringLiteral("OtherFacilityTypes"));
}

void frmTabOtherInfo::showNoReferrer()
{
    // "00" stands in the hidden box for no provider, and collectClaim reads that box as the
    // claim's provider id.
    txtReferrerID->setText(QStringLiteral("00"));
    // The number box's own handler empties what the number named.
    mLoadData::tabsState().blnFillingReferrer = false;
    // clear() emits textChanged at once if there was text, and txtReferringProviderID_Change
    // passes the shared flag to numberEdited. The flag therefore has to be lowered before this
    // call, not after it.
    txtReferringProviderID->clear();
}

void frmTabOtherInfo::showReferrer(const ReferrerRow& referrer)
{
    // The number is written ahead of the names and the type because its change runs
    // txtReferringProviderID_Change, which can empty those boxes; written afterwards, they keep
    // the new provider's values. blnFillingReferrer is not set here, so a caller that wants the
    // number treated as a fill has to raise it first.
    txtReferrerID->setText(QString::number(referrer.providerId));
    txtReferringProviderID->setText(referrer.etin);
    txtReferringProviderFirstName->setText(referrer.firstName);
    txtReferringProviderLastName->setText(referrer.lastName);
    txtReferringProviderMiddle->setText(referrer.middleName);
    cmbReferringProviderType->setValue(referrer.entityType);
}

void frmTabOtherInfo::buildFacility()
{
    auto* f = fraOtherClaimFacility =
        frame(fraGroup, QStringLiteral("fraOtherClaimFacility"),
              tr("Rendering Facility (when different than Home or Office)"));
    // The facility type list stays empty here; loadCodeLists fills it from the code tables later.
    // The identifier list below has fixed entries instead.
    cmbOtherFacilityType = valuedCombo(f, QStringLiteral("cmbOtherFacilityType"));
    txtOtherFacilityName = textBox(f, QStringLiteral("txtOtherFacilityName"));
    txtOtherFacilityAddress = textBox(f, QStringLiteral("txtOtherFacilityAddress"));
    txtOtherFacilityCity = textBox(f, QStringLiteral("txtOtherFacilityCity"));
    txtOtherFacilityState = textBox(f, QStringLiteral("txtOtherFacilityState"));
    txtOtherFacilityZipCode = textBox(f, QStringLiteral("txtOtherFacilityZipCode"));
    imgLookUpState = lookUpPicture(f, QStringLiteral("imgLookUpState"));
    cmbOtherFacilityIDQualifier = valuedCombo(f, QStringLiteral("cmbOtherFacilityIDQualifier"));
    // The identifiers the claim guide takes for a facility.
    cmbOtherFacilityIDQualifier->AddItem(QString(""), tr("<ID TYPE>"));
    // The first argument is the value kept in the claim, the second the text on screen: choosing
    // "NPI" makes ValueText return "XX".
    cmbOtherFacilityIDQualifier->AddItem(QStringLiteral("24"), tr("EIN"));
    cmbOtherFacilityIDQualifier->AddItem(QStringLiteral("34"), tr("SSN"));
    cmbOtherFacilityIDQualifier->AddItem(QStringLiteral("XX"), tr("NPI"));
    // Follows the AddItem calls so that the entry exists to be selected. An untouched list gives
    // an empty qualifier, the same value that showChecked resets it to.
    cmbOtherFacilityIDQualifier->setValue(QString(""));
    txtOtherFacilityID = textBox(f, QStringLiteral("txtOtherFacilityID"));

    auto* g = new QGridLayout(f);
    g->addWidget(label(f, QStringLiteral("lblOtherFacility"),
                       tr("Name and address of facility where services were rendered:")),
                 0, 0, 1, 4);
    g->addWidget(label(f, QStringLiteral("lblOtherFacilityType"), tr("Facility Type:")), 1, 0);
    g->addWidget(cmbOtherFacilityType, 1, 1, 1, 3);
    g->addWidget(label(f, QStringLiteral("lblOtherFacilityName"), tr("Name:")), 2, 0);
    g->addWidget(txtOtherFacilityName, 2, 1, 1, 3);
    g->addWidget(label(f, QStringLiteral("lblOtherFacilityAddress"), tr("Address:")), 3, 0);
    g->addWidget(txtOtherFacilityAddress, 3, 1, 1, 3);
    g->addWidget(label(f, QStringLiteral("lblOtherFacilityCity"), tr("City, State, Zip Code:")), 4,
                 0);
    g->addWidget(txtOtherFacilityCity, 4, 1);
    g->addLayout(boxWithPicture(txtOtherFacilityState, imgLookUpState), 4, 2);
    g->addWidget(txtOtherFacilityZipCode, 4, 3);
    g->addWidget(label(f, QStringLiteral("lblOtherFacilityID"), tr("EIN/SSN/NPI:")), 5, 0);
    g->addWidget(cmbOtherFacilityIDQualifier, 5, 1);
    g->addWidget(txtOtherFacilityID, 5, 2, 1, 2);
}

void frmTabOtherInfo::buildReferences()
{
    auto* f = fraOtherClaimRefs =
        frame(fraGroup, QStringLiteral("fraOtherClaimRefs"), tr("References:"));
    lblReferringProvideriD =
        label(f, QStringLiteral("lblReferringProvideriD"), tr("Referring Provider ID:"));
    txtReferringProviderID = textBox(f, QStringLiteral("txtReferringProviderID"));
    imgLookUpReferringProvider = lookUpPicture(f, QStringLiteral("imgLookUpReferringProvider"));
    lblReferralNumber = label(f, QStringLiteral("lblReferralNumber"), tr("Referral Number:"));
    txtReferralNumber = textBox(f, QStringLiteral("txtReferralNumber"));
    lblReferralDate = label(f, QStringLiteral("lblReferralDate"), tr("Referral Date:"));
    txtReferralDate = textBox(f, QStringLiteral("txtReferralDate"), false);
    imgReferralDateLookUp = lookUpPicture(f, QStringLiteral("imgReferralDateLookUp"));
    txtReferringProviderLastName = textBox(f, QStringLiteral("txtReferringProviderLastName"));
    txtReferringProviderFirstName = textBox(f, QStringLiteral("txtReferringProviderFirstName"));
    txtReferringProviderMiddle = textBox(f, QStringLiteral("txtReferringProviderMiddle"));
    cmbReferringProviderType = valuedCombo(f, QStringLiteral("cmbReferringProviderType"));
    // Holds the provider's id, which is what the claim stores, while txtReferringProviderID shows
    // the provider's etin. It is kept out of the grid, and showReferrer and showNoReferrer set it
    // together with the visible number.
    txtReferrerID = hiddenBox(f, QStringLiteral("txtReferrerID"));
    // Only the referring-provider look-up fills these.
    for (auto* box :
         {txtReferringProviderLastName, txtReferringProviderFirstName, txtReferringProviderMiddle})
        setLookedUpOnly(box, true);
    // Closed to the user, though the code still changes it through setValue when a provider is
    // shown or cleared.
    cmbReferringProviderType->setLocked(true);
    cmbReferringProviderType->setBackColor(kLockedBack);
    // The box shows what the look-up put there, so it is as wide as its longest entry.
    cmbReferringProviderType->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* g = new QGridLayout(f);
    g->addWidget(lblReferringProvideriD, 0, 0);
    g->addLayout(boxWithPicture(txtReferringProviderID, imgLookUpReferringProvider), 0, 1);
    g->addWidget(lblReferralNumber, 0, 2);
    g->addWidget(txtReferralNumber, 0, 3);
    g->addWidget(lblReferralDate, 1, 2);
    g->addLayout(boxWithPicture(txtReferralDate, imgReferralDateLookUp), 1, 3);
    g->addWidget(label(f, QStringLiteral("lblReferringProviderName"),
                       tr("Referring Provider (Last/Org, First, Middle):")),
                 2, 0, 1, 4);
    g->addWidget(txtReferringProviderLastName, 3, 0);
    g->addWidget(txtReferringProviderFirstName, 3, 1);
    g->addWidget(txtReferringProviderMiddle, 3, 2);
    auto* type = new QHBoxLayout;
    type->addWidget(label(f, QStringLiteral("lblReferringProviderType"), tr("Type:")));
    type->addWidget(cmbReferringProviderType);
    g->addLayout(type, 3, 3);
}

void frmTabOtherInfo::buildTransType()
{
    auto* f = fraTransType = frame(fraGroup, QStringLiteral("fraTransType"),
                                   tr("Type of Transmission / Treatment Information:"));
    optTransType[0] = new QRadioButton(tr("Statement or Actual Services"), f);
    optTransType[1] = new QRadioButton(tr("Request for Predetermination / PreAuth."), f);
    auto* options = new QButtonGroup(f);
    // The index means the same everywhere: 0 for actual services, 1 for a predetermination. It
    // serves as the button's id in the group and as part of the object name, giving
    // "optTransType(0)" and "optTransType(1)". The group makes the two exclusive, so choosing one
    // releases the other.
    for (int i = 0; i < 2; ++i) {
        optTransType[i]->setObjectName(QStringLiteral("optTransType(%1)").arg(i));
        options->addButton(optTransType[i], i);
    }
    // A new page starts as actual services, which matches the referral boxes being enabled from
    // the start.
    optTransType[0]->setChecked(true);
    chkEPSDT = checkBox(f, QStringLiteral("chkEPSDT"), tr("EPSDT / Title XIX"));
    txtPreAuthorizationNumber = textBox(f, QStringLiteral("txtPreAuthorizationNumber"));
    txtMedicaidResubmissionCode = textBox(f, QStringLiteral("txtMedicaidResubmissionCode"));

    auto* g = new QGridLayout(f);
    g->addWidget(optTransType[0], 0, 0, 1, 2);
    g->addWidget(optTransType[1], 1, 0, 1, 2);
    g->addWidget(chkEPSDT, 2, 0, 1, 2);
    g->addWidget(label(f, QStringLiteral("lblPreAuthorizationNumber"),
                       tr("Predetermination/Preauthorization Number:")),
                 3, 0);
    g->addWidget(txtPreAuthorizationNumber, 3, 1);
    g->addWidget(label(f, QStringLiteral("lblMedicaidResubmissionCode"), tr("Resubmit Code:")), 4,
                 0);
    g->addWidget(txtMedicaidResubmissionCode, 4, 1);
}

void frmTabOtherInfo::buildOther()
{
    auto* f = fraOtherClaimDates =
        frame(fraGroup, QStringLiteral("fraOtherClaimDates"), tr("Other:"));
    chkOrthodontics =
        checkBox(f, QStringLiteral("chkOrthodontics"), tr("Is Treatment for Orthodontics?"));
    lblDateAppliancePlaced =
        label(f, QStringLiteral("lblDateAppliancePlaced"), tr("Date appliance placed:"));
    txtDateAppliancePlaced = textBox(f, QStringLiteral("txtDateAppliancePlaced"), false);
    imgDateAppliancePlacedLookUp = lookUpPicture(f, QStringLiteral("imgDateAppliancePlacedLookUp"));
    lblMonthsRemaining =
        label(f, QStringLiteral("lblMonthsRemaining"), tr("Months of Treament Remaining"));
    txtMonthsRemaining = textBox(f, QStringLiteral("txtMonthsRemaining"), false);
    // The treatment box starts without a tick, and no toggled signal announces a start state, so
    // its dependent controls are disabled by hand here. chkOrthodontics_Click handles the same
    // five controls afterwards; the two lists have to stay alike.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblDateAppliancePlaced, txtDateAppliancePlaced, imgDateAppliancePlacedLookUp,
             lblMonthsRemaining, txtMonthsRemaining})
        w->setEnabled(false);

    chkPatientConditionRelation1 =
        checkBox(f, QStringLiteral("chkPatientConditionRelation1"), tr("a. Auto Accident"));
    chkPatientConditionRelation2 =
        checkBox(f, QStringLiteral("chkPatientConditionRelation2"), tr("b. Employment"));
    chkPatientConditionRelation3 =
        checkBox(f, QStringLiteral("chkPatientConditionRelation3"), tr("c. Other Accident"));
    chkPatientConditionRelation4 =
        checkBox(f, QStringLiteral("chkPatientConditionRelation4"), tr("d. Another Party Resp."));
    // Box d only carries the stored value of the claim.
    chkPatientConditionRelation4->setVisible(false);
    lblAutoAccidentState = label(f, QStringLiteral("lblAutoAccidentState"), tr("State:"));
    txtAutoAccidentState = textBox(f, QStringLiteral("txtAutoAccidentState"));
    imgLookUpAutoAccidentState = lookUpPicture(f, QStringLiteral("imgLookUpAutoAccidentState"));
    lblAutoAccidentDate = label(f, QStringLiteral("lblAutoAccidentDate"), tr("Date (mm/dd/yyyy):"));
    txtAutoAccidentDate = textBox(f, QStringLiteral("txtAutoAccidentDate"), false);
    imgLookUpAutoAccidentDate = lookUpPicture(f, QStringLiteral("imgLookUpAutoAccidentDate"));
    // Hidden by hand for the same reason: no accident box is ticked yet and no signal has come.
    // ShowAccidentFields later shows and hides the same six controls, so one added here belongs
    // there too.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblAutoAccidentState, txtAutoAccidentState, imgLookUpAutoAccidentState,
             lblAutoAccidentDate, txtAutoAccidentDate, imgLookUpAutoAccidentDate})
        w->setVisible(false);

    auto* g = new QGridLayout(f);
    g->addWidget(chkOrthodontics, 0, 0, 1, 2);
    g->addWidget(lblDateAppliancePlaced, 1, 0);
    g->addLayout(boxWithPicture(txtDateAppliancePlaced, imgDateAppliancePlacedLookUp), 1, 1);
    g->addWidget(lblMonthsRemaining, 2, 0);
    g->addWidget(txtMonthsRemaining, 2, 1);
    g->addWidget(
        label(f, QStringLiteral("lblPatientCondition"), tr("Patient's Condition Related to:")), 3,
        0, 1, 2);
    g->addWidget(chkPatientConditionRelation1, 4, 0);
    g->addWidget(chkPatientConditionRelation2, 4, 1);
    g->addWidget(chkPatientConditionRelation3, 5, 0);
    // The hidden box takes no space on screen but still takes part in ShowAccidentFields, so a
    // claim with this value alone shows the accident state and date.
    g->addWidget(chkPatientConditionRelation4, 5, 1);
    g->addWidget(lblAutoAccidentState, 6, 0);
    g->addLayout(boxWithPicture(txtAutoAccidentState, imgLookUpAutoAccidentState), 6, 1);
    g->addWidget(lblAutoAccidentDate, 7, 0);
    g->addLayout(boxWithPicture(txtAutoAccidentDate, imgLookUpAutoAccidentDate), 7, 1);
}

void frmTabOtherInfo::connectHandlers()
{
    // Turns a body into a slot that runs through guardHandler. The slot holds its own copy of the
    // body, so it stays valid after this method returns, and it takes no arguments, which lets it
    // connect to signals that carry one.
    auto guard = [this](std::function<void()> body) {
        return [this, body] { guardHandler(this, body); };
    };
    // Boxes whose change only marks the claim.
    for (auto* box : {txtPreAuthorizationNumber, txtReferralDate, txtReferralNumber,
                      txtMedicaidResubmissionCode, txtMonthsRemaining, txtOtherFacilityName,
                      txtOtherFacilityAddress, txtOtherFacilityCity, txtOtherFacilityState,
                      txtOtherFacilityZipCode, txtOtherFacilityID, txtAutoAccidentDate,
                      txtAutoAccidentState, txtDateAppliancePlaced})
        connect(box, &QLineEdit::textChanged, this,
                guard([this] { markClaimChanged(context_.claim); }));
    connect(txtRemarks, &QPlainTextEdit::textChanged, this,
            guard([this] { markClaimChanged(context_.claim); }));
    // Employment is separate from the other condition boxes because it has no influence on the
    // accident state and date.
    for (auto* chk : {chkEPSDT, chkPatientConditionRelation2})
        connect(chk, &QCheckBox::toggled, this,
                guard([this] { markClaimChanged(context_.claim); }));
    connect(cmbOtherFacilityType, &ucValuedCombo::ValueChanged, this,
            guard([this] { markClaimChanged(context_.claim); }));
    connect(cmbOtherFacilityIDQualifier, &ucValuedCombo::ValueChanged, this,
            guard([this] { markClaimChanged(context_.claim); }));

    // The provider number is not among the boxes above: editing it also has to drop the id and
    // names that belonged to the old number.
    connect(txtReferringProviderID, &QLineEdit::textChanged, this,
            guard([this] { txtReferringProviderID_Change(); }));
    // One switch makes both buttons emit toggled, one with false and one with true. Acting on the
    // chosen one alone runs optTransType_Click once, with the index of the new choice.
    for (int i = 0; i < 2; ++i)
        connect(optTransType[i], &QRadioButton::toggled, this, [this, i](bool chosen) {
            if (chosen)
                guardHandler(this, [&] { optTransType_Click(i); });
        });
    // Both directions are passed on, since removing the tick has work of its own: it disables and
    // empties the dependent boxes.
    connect(chkOrthodontics, &QCheckBox::toggled, this,
            [this](bool ticked) { guardHandler(this, [&] { chkOrthodontics_Click(ticked); }); });
    for (auto* chk :
         {chkPatientConditionRelation1, chkPatientConditionRelation3, chkPatientConditionRelation4})
        connect(chk, &QCheckBox::toggled, this, guard([this] {
                    markClaimChanged(context_.claim);
                    ShowAccidentFields();
                }));

    // Boxes with a picker: F5 or the picture beside them.
    const std::pair<QLineEdit*, QToolButton*> pickers[] = {
        {txtReferralDate, imgReferralDateLookUp},
        {txtDateAppliancePlaced, imgDateAppliancePlacedLookUp},
        {txtAutoAccidentDate, imgLookUpAutoAccidentDate},
        {txtAutoAccidentState, imgLookUpAutoAccidentState},
        {txtOtherFacilityState, nullptr},
        {txtReferringProviderID, imgLookUpReferringProvider},
    };
    // The facility state is listed for its F5 key alone; its null picture skips the click
    // connection, because that picture is connected separately below.
    for (const auto& [box, picture] : pickers) {
        // A plain copy of the pointer for the lambdas to keep. Before C++20 a structured binding
        // cannot be captured, and the array itself is gone once this method ends.
        QLineEdit* b = box;
        // The lambda passes on whatever key it is given; box_KeyDown decides which one counts.
        onKeyDown(b, [this, b](int key) { guardHandler(this, [&] { box_KeyDown(b, key); }); });
        // A click is handed on as F5, so both ways share the read-only test in box_KeyDown.
        if (picture)
            connect(picture, &QToolButton::clicked, this,
                    guard([this, b] { box_KeyDown(b, kKeyF5); }));
    }
    // The facility state's picture is disabled on a locked claim, so it asks nothing.
    connect(imgLookUpState, &QToolButton::clicked, this,
            guard([this] { openPicker(txtOtherFacilityState); }));
}

void frmTabOtherInfo::box_KeyDown(QLineEdit* box, int keyCode)
{
    // Other keys have no effect here, and on a read-only claim F5 opens nothing, so a picker
    // cannot change a box that is closed to typing.
    if (keyCode != kKeyF5 || context_.claim.blnClaimReadOnly)
        return;
    openPicker(box);
}

// Picks the dialog by comparing the box pointer. It does not test for a read-only claim itself;
// that happens in box_KeyDown, or through the disabled picture of the facility state.
void frmTabOtherInfo::openPicker(QLineEdit* box)
{
    if (box == txtReferringProviderID) {
        // The provider picker is a callback that may be unset, and it is used just when a main
        // window exists too. It receives the text currently in the box.
        if (const auto& pick = context_.pickers.pickReferringProvider; pick && app::mainWindow())
            pick(box->text());
        // Leaves even when no picker could be opened; otherwise the number box would fall through
        // to the date picker below.
        return;
    }
    auto* main = app::mainWindow();
    if (!main)
        return;
    // Whatever is not a state box counts as a date box. A box with another kind of picker needs
    // its own branch before this one.
    if (box == txtAutoAccidentState || box == txtOtherFacilityState)
        main->StatesLookUp(box);
    else
        main->PickDate(box);
}

void frmTabOtherInfo::txtReferringProviderID_Change()
{
    // A reference, not a copy: the flag is shared with the loaders and showNoReferrer, and a copy
    // would miss their changes.
    auto& tabs = mLoadData::tabsState();
    // numberEdited receives the hidden id, the filling flag and the action that empties everything
    // the old number named, so an id or a name cannot stay beside a number it does not belong to.
    numberEdited(context_.claim, txtReferrerID, tabs.blnFillingReferrer, [&] {
        // The number box goes through clearFilling with the flag, because a plain clear() would
        // send textChanged into this same handler again.
        clearFilling(txtReferringProviderID, tabs.blnFillingReferrer);
        txtReferringProviderLastName->clear();
        txtReferringProviderFirstName->clear();
        txtReferringProviderMiddle->clear();
        cmbReferringProviderType->setValue(QString(""));
    });
}

void frmTabOtherInfo::optTransType_Click(int index)
{
    const bool actual = index == 0;
    auto& claim = context_.claim;
    // A predetermination clears the referral and the lines' service dates: what the user
    // typed there goes only when he says so.
    if (!actual && !claim.blnLoading &&
        (!txtReferringProviderID->text().isEmpty() || !txtReferralNumber->text().isEmpty() ||
         !txtReferralDate->text().isEmpty() || detailHasServiceDates(context_))) {
        // One filled referral box or one line with a service date is enough to ask. With all of
        // them empty, nothing would be lost and the switch goes through without a question.
        const int answer = msgbox::MsgBox(
            QStringLiteral("A Request for Predetermination / PreAuth. has no referral and no "
                           "service dates: the referring provider, the referral number and "
                           "date and the service dates of the lines will be cleared.\r\n"
                           "Do you want to continue?"),
            msgbox::vbYesNo | msgbox::vbQuestion, QString(), this);
        // Any answer but Yes goes back to actual services. At this point the second button is
        // already chosen, but the claim has not been touched, so resetting the buttons is all that
        // is needed.
        if (answer != msgbox::vbYes) {
            // Choosing the first button again makes both buttons change. With their signals
            // blocked until the return, this handler does not run a second time and the claim is
            // not marked as changed.
            const QSignalBlocker keep0(optTransType[0]);
            const QSignalBlocker keep1(optTransType[1]);
            optTransType[0]->setChecked(true);
            return;
        }
    }
    claim.actualServices = actual;
    markClaimChanged(context_.claim);
    // The labels are switched with their boxes, so the whole referral group looks disabled for a
    // predetermination.
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblReferringProvideriD, txtReferringProviderID, imgLookUpReferringProvider,
             lblReferralNumber, txtReferralNumber, lblReferralDate, txtReferralDate,
             imgReferralDateLookUp})
        w->setEnabled(actual);
    // Going back to actual services just opens the boxes again; texts emptied by an earlier switch
    // do not return.
    if (actual)
        return;
    // Clearing the number runs txtReferringProviderID_Change, the path that deals with the hidden
    // id, the names and the type; that is why they are not cleared here one by one.
    txtReferringProviderID->clear();
    txtReferralNumber->clear();
    txtReferralDate->clear();
    // A predetermination carries no service dates. The lines on the grid lose theirs as
    // pending edits, so nothing reaches the database before the claim is saved. A claim
    // being loaded was stored that way already.
    if (!claim.blnLoading)
        clearDetailServiceDates(context_);
}

void frmTabOtherInfo::chkOrthodontics_Click(bool ticked)
{
    markClaimChanged(context_.claim);
    for (QWidget* w : std::initializer_list<QWidget*>{
             lblDateAppliancePlaced, txtDateAppliancePlaced, imgDateAppliancePlacedLookUp,
             lblMonthsRemaining, txtMonthsRemaining})
        w->setEnabled(ticked);
    // Disabled boxes are still read by collectClaim, so a date or a number of months left in them
    // would be stored with a claim that has no orthodontic treatment. Ticking the box again starts
    // with empty fields.
    if (!ticked) {
        txtDateAppliancePlaced->clear();
        txtMonthsRemaining->clear();
    }
}

void frmTabOtherInfo::ShowAccidentFields()
{
    // Any one of the three boxes is enough. With auto and other accident both ticked, removing the
    // first keeps the state and date; removing the second as well hides and empties them.
    const bool accident = chkPatientConditionRelation1->isChecked() ||
                          chkPatientConditionRelation3->isChecked() ||
                          chkPatientConditionRelation4->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             txtAutoAccidentState, imgLookUpAutoAccidentState, lblAutoAccidentState,
             txtAutoAccidentDate, imgLookUpAutoAccidentDate, lblAutoAccidentDate})
        w->setVisible(accident);
    // Hidden boxes are collected like visible ones, so without this a state and date the user no
    // longer sees would still go into the claim.
    if (!accident) {
        txtAutoAccidentState->clear();
        txtAutoAccidentDate->clear();
    }
}
