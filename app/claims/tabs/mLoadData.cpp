#include "app/claims/tabs/mLoadData.h"

#include "app/Forms.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/tabs/TabControls.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

#include <optional>

namespace mLoadData {

namespace {

const QString kPayerPlan = QStringLiteral("<PAYER PLAN>");
const QString kConfigureNewPlan = QStringLiteral("<CONFIGURE NEW PLAN>");
const QString kNotFound = QStringLiteral(" information not found in database.");
constexpr int kPayersWidth = 3375;
constexpr int kRenderingWidth = 1935;

db::Connection& connection()
{
    if (!oConnection || !oConnection->isOpen())
        throw MvError(kObjectErrorBase, QStringLiteral("mLoadData"),
                      QStringLiteral("The database connection is not open."));
    return *oConnection;
}

// A loader's filling flag: set at its start and cleared at its end, also when it runs
// nested inside another loader or an error leaves it.
class FillingFlag
{
public:
    explicit FillingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~FillingFlag() { flag_ = false; }
    FillingFlag(const FillingFlag&) = delete;
    FillingFlag& operator=(const FillingFlag&) = delete;

private:
    bool& flag_;
};

bool lists(const ucValuedCombo* combo, const QString& value)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->comboBox()->itemData(i).toString() == value)
            return true;
    return false;
}

void warnNotFound(const QString& what, qint32 id)
{
    msgbox::MsgBox(what + QString::number(id) + kNotFound, msgbox::vbExclamation);
}

QString mdy(const QVariant& stored)
{
    const QDate d = db::toDate(stored);
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// The member with its number at the payer; an empty recordset when there is none.
db::Recordset readMember(qint32 memberId, qint32 payerId)
{
    return connection().query(
        QStringLiteral("SELECT Members.MemberID, MemberNoXPayers.MemberNo, Members.FirstName, "
                       "Members.LastName, Members.MiddleName, Members.BirthDate, Members.Sex, "
                       "Members.RelCond FROM Members INNER JOIN MemberNoXPayers "
                       "ON MemberNoXPayers.MemberID = Members.MemberID "
                       "WHERE Members.MemberID = ? AND MemberNoXPayers.PayerID = ?"),
        {memberId, payerId});
}

// One provider list refilled (step 1 to 5 of the refill), keeping its choice.
void refillProviderList(ucValuedCombo* list, const char* kindColumn, const QString& noneText,
                        const QString& severalText)
{
    qint32 prior = 0;
    if (list->Value() && toLong(*list->Value()) > 0)
        prior = toLong(*list->Value());
    list->Clear();
    const auto rows = connection().query(
        QStringLiteral("SELECT ProviderID, Name FROM MasterProviders WHERE %1 <> 0 AND "
                       "Active <> 0 ORDER BY Name ASC")
            .arg(QLatin1String(kindColumn)));
    if (rows.isEmpty()) {
        list->AddItem(QStringLiteral("0"), noneText);
        list->setValue(QStringLiteral("0"));
        return;
    }
    bool priorListed = false;
    for (int i = 0; i < rows.recordCount(); ++i)
        priorListed = priorListed || rows.at(i, QStringLiteral("ProviderID")).toInt() == prior;
    // A choice that is no longer listed is never swapped for another provider behind the
    // user's back, even when only one is left: the placeholder shows until the user chooses,
    // and the claim check still sees that no provider is chosen.
    const bool lostChoice = prior > 0 && !priorListed;
    const bool several = rows.recordCount() > 1;
    if (several || lostChoice)
        list->AddItem(QStringLiteral("0"), severalText);
    for (int i = 0; i < rows.recordCount(); ++i)
        list->AddItem(QString::number(rows.at(i, QStringLiteral("ProviderID")).toInt()),
                      rows.textAt(i, QStringLiteral("Name")));
    qint32 target = several ? 0 : rows.at(0, QStringLiteral("ProviderID")).toInt();
    if (prior > 0)
        target = priorListed ? prior : 0;
    list->setValue(QString::number(target));
}

// Steps 1 to 5 of the plan-list refill: the dictionary and the rows of the three lists.
void refillPlanRows(frmTabClaimInfo* info, frmTabOtherPlans* plans)
{
    auto& state = tabsState();
    state.oPlanPayers.clear();
    const qint32 billing = info ? toLong(info->cmbBillingProviders->ValueText()) : 0;
    if (info) {
        info->cmbPayers->Clear();
        info->cmbPayers->AddItem(QStringLiteral("0"), kPayerPlan);
        info->cmbPayers->AddItem(QStringLiteral("0"), kConfigureNewPlan);
    }
    if (plans) {
        for (auto* c : {plans->cmbSecondaryPayer, plans->cmbTerciaryPayer}) {
            c->Clear();
            c->AddItem(QStringLiteral("0"), kPayerPlan);
        }
    }
    // Each plan is listed with its payer: plans of different payers often share a name.
    const auto rows = connection().query(
        QStringLiteral("SELECT P.PayerInfoID, P.PayerID, P.PlanID, E.AccountName FROM PayerInfo P "
                       "LEFT JOIN Entities E ON E.EntityID = P.PayerID WHERE P.ProviderID = ? "
                       "ORDER BY P.PlanID ASC"),
        {billing});
    for (int i = 0; i < rows.recordCount(); ++i) {
        const QString id = rows.textAt(i, QStringLiteral("PayerInfoID"));
        const QString payer = rows.textAt(i, QStringLiteral("AccountName")).trimmed();
        const QString plan = payer.isEmpty() ? rows.textAt(i, QStringLiteral("PlanID"))
                                             : payer + QStringLiteral(" - ") +
                                                   rows.textAt(i, QStringLiteral("PlanID"));
        state.oPlanPayers.insert(id, rows.textAt(i, QStringLiteral("PayerID")));
        if (info)
            info->cmbPayers->AddItem(id, plan);
        if (plans) {
            plans->cmbSecondaryPayer->AddItem(id, plan);
            plans->cmbTerciaryPayer->AddItem(id, plan);
        }
    }
    if (info)
        info->fitPlanList();
}

grid::ValueList codeValueList(const QString& table, bool byCode = false)
{
    const auto rows = connection().query(
        QStringLiteral("SELECT Code, Description FROM %1 ORDER BY ").arg(table) +
        (byCode ? QStringLiteral("Code ASC") : QStringLiteral("Priority, Description ASC")));
    grid::ValueList list;
    for (int i = 0; i < rows.recordCount(); ++i) {
        const QString code = rows.textAt(i, QStringLiteral("Code"));
        list.append(
            {code, code + QStringLiteral(", ") + rows.textAt(i, QStringLiteral("Description"))});
    }
    return list;
}

void applyValueList(const QString& columnPrefix, const grid::ValueList& list)
{
    auto* g = claimtabs::detailGrid();
    if (!g)
        return;
    for (int n = 1; n <= 5; ++n) {
        const int column = g->columnIndex(columnPrefix + QString::number(n));
        if (column >= 0)
            g->setValueList(column, list);
    }
}

// The member loaders of the other plans tab share their steps.
void loadOtherInsured(QLineEdit* memberIdBox, QLineEdit* numberBox, QLineEdit* firstName,
                      QLineEdit* lastName, QLineEdit* middle, qint32 memberId, qint32 payerId)
{
    auto& state = tabsState();
    FillingFlag filling(state.blnFillingMember);
    if (memberId < 1) {
        memberIdBox->setText(QStringLiteral("00"));
        state.blnFillingMember = false;
        numberBox->clear();
        return;
    }
    const auto row = readMember(memberId, payerId);
    if (row.isEmpty()) {
        warnNotFound(QStringLiteral("Insured ID#: "), memberId);
        return;
    }
    memberIdBox->setText(QString::number(memberId));
    numberBox->setText(row.text(QStringLiteral("MemberNo")));
    firstName->setText(row.text(QStringLiteral("FirstName")));
    lastName->setText(row.text(QStringLiteral("LastName")));
    middle->setText(row.text(QStringLiteral("MiddleName")));
}

} // namespace

TabsState& tabsState()
{
    static TabsState state;
    return state;
}

qint32 toLong(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return static_cast<qint32>(value);
}

void LoadLookupData()
{
    app::FlagScope loading(app::currentClaim().blnLoading);
    LoadProviderCombos();
    auto* info = app::forms().claimInfo;
    auto* other = app::forms().otherInfo;
    if (info)
        FillCodeCombo(info->cmbFilingInds, QStringLiteral("<FILING INDICATOR>"),
                      QStringLiteral("FilingIndicators"));
    if (info)
        FillCodeCombo(info->cmbPatientSex, QStringLiteral("<SEX>"), QStringLiteral("Sex"));
    if (other) {
        ucValuedCombo* type = other->cmbReferringProviderType;
        FillCodeCombo(type, QStringLiteral("<REFERRING PROV TYPE>"), QStringLiteral("EntityTypes"));
        // The box only shows what the look-up chose, so its entries must show whole: the
        // name boxes beside it give way instead.
        type->setMinimumWidth(type->comboBox()->sizeHint().width());
    }
    if (info)
        FillCodeCombo(info->cmbPatientInsuredRelation,
                      QStringLiteral("<PATIENT RELATIONSHIP TO INSURED>"),
                      QStringLiteral("PatientRelationShipToInsured"));
    if (other)
        FillCodeCombo(other->cmbOtherFacilityType, QStringLiteral("<FACILITY TYPE>"),
                      QStringLiteral("OtherFacilityTypes"));
    if (info)
        FillCodeCombo(info->cmbFacilities, QStringLiteral("<FACILITIES>"),
                      QStringLiteral("Facilities"), true);
    LoadOralCavityLists();
    LoadToothSurfaceLists();
}

qint32 PayerIdOfPlan(const QString& plan)
{
    try {
        const auto& payers = tabsState().oPlanPayers;
        const auto it = payers.constFind(plan);
        return it == payers.constEnd() ? 0 : toLong(*it);
    } catch (...) {
        return 0;
    }
}

void LoadPayerPlanCombos()
{
    auto* info = app::forms().claimInfo;
    auto* plans = app::forms().otherPlans;
    qint32 prior = 0;
    if (info && info->cmbPayers->Value())
        prior = toLong(*info->cmbPayers->Value());
    refillPlanRows(info, plans);
    if (info) {
        // A plan no longer listed shows the placeholder, so no plan reads as "0".
        const QString target = QString::number(prior);
        info->cmbPayers->setValue(lists(info->cmbPayers, target) ? target : QStringLiteral("0"));
    }
    if (plans) {
        plans->cmbSecondaryPayer->setValue(QStringLiteral("0"));
        plans->cmbTerciaryPayer->setValue(QStringLiteral("0"));
    }
    if (info)
        info->txtInsuredID->clear();
}

void FillCodeCombo(ucValuedCombo* combo, const QString& placeholder, const QString& suffix,
                   bool byCode)
{
    // The suffix names a table, so it may only be a name.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!name.match(suffix).hasMatch())
        throw MvError(kObjectErrorBase, QStringLiteral("FillCodeCombo"),
                      QStringLiteral("Invalid code table: ") + suffix);
    combo->Clear();
    combo->AddItem(QString(""), placeholder);
    const auto items = codeValueList(QStringLiteral("Codes_") + suffix, byCode);
    for (const auto& item : items)
        combo->AddItem(item.value.toString(), item.text);
    combo->setValue(QString(""));
}

void LoadProviderCombos()
{
    auto* info = app::forms().claimInfo;
    auto* plans = app::forms().otherPlans;
    if (!info)
        return;
    auto& claim = app::currentClaim();
    auto& state = tabsState();
    // Refilling lists is no edit of the claim.
    const bool changedBefore = claim.blnClaimChanged;

    // What the claim on the tabs holds now, to keep it across the refill.
    const QString billingBefore = info->cmbBillingProviders->ValueText();
    QString primary = info->cmbPayers->ValueText();
    if (info->cmbPayers->Text() == kConfigureNewPlan)
        primary = claim.strCurPayerPlan; // the configuration row left the plan in use
    const QString primaryPayer = info->txtPayerID->text();
    const QString renderingBefore = info->cmbRenderingProviders->ValueText();
    const QVariant renderingPlan = info->cmbPayerInfoRend->currentData();
    const QString secondary = plans ? plans->cmbSecondaryPayer->ValueText() : QString();
    const QString secondaryPayer = plans ? plans->txtSecondaryPayerID->text() : QString();
    const QString tertiary = plans ? plans->cmbTerciaryPayer->ValueText() : QString();
    const QString tertiaryPayer = plans ? plans->txtTerciaryPayerID->text() : QString();

    refillProviderList(info->cmbBillingProviders, "IsBilling",
                       QStringLiteral("<NO PROVIDERS WERE FOUND>"),
                       QStringLiteral("<BILLING PROVIDER>"));
    refillProviderList(info->cmbRenderingProviders, "IsRendering",
                       QStringLiteral("<MISSING RENDERING PROVIDERS>"),
                       QStringLiteral("<RENDERING PROVIDER>"));

    if (info->cmbBillingProviders->ValueText() != billingBefore || billingBefore == "0" ||
        billingBefore.isEmpty()) {
        LoadPayerPlanCombos();
    } else {
        // The same billing provider: its plans are listed again and the claim keeps each
        // plan that is still listed with the same payer, with its insured and patient.
        refillPlanRows(info, plans);
        auto keep = [](ucValuedCombo* list, const QString& plan, const QString& payer) {
            return toLong(plan) > 0 && lists(list, plan) &&
                   QString::number(PayerIdOfPlan(plan)) == payer;
        };
        const bool keepPrimary = keep(info->cmbPayers, primary, primaryPayer);
        info->cmbPayers->setValue(keepPrimary ? primary : QStringLiteral("0"));
        if (plans) {
            plans->cmbSecondaryPayer->setValue(
                keep(plans->cmbSecondaryPayer, secondary, secondaryPayer) ? secondary
                                                                          : QStringLiteral("0"));
            plans->cmbTerciaryPayer->setValue(keep(plans->cmbTerciaryPayer, tertiary, tertiaryPayer)
                                                  ? tertiary
                                                  : QStringLiteral("0"));
        }
        if (!keepPrimary)
            info->txtInsuredID->clear();
    }

    // The rendering provider's plan stays chosen while it is listed.
    if (info->cmbRenderingProviders->ValueText() == renderingBefore && renderingPlan.isValid() &&
        renderingPlan.toInt() != 0) {
        const int row = info->cmbPayerInfoRend->findData(renderingPlan);
        if (row > 0)
            info->cmbPayerInfoRend->setCurrentIndex(row);
    }
    state.strCurBillingProvider = info->cmbBillingProviders->ValueText();
    claim.blnClaimChanged = changedBefore;
}

grid::ValueList OralCavityValueList()
{
    return codeValueList(QStringLiteral("Codes_OralCavityArea"));
}

grid::ValueList ToothSurfaceValueList()
{
    return codeValueList(QStringLiteral("Codes_ToothSurface"));
}

void LoadOralCavityLists()
{
    if (claimtabs::detailGrid())
        applyValueList(QStringLiteral("OralCavityArea"), OralCavityValueList());
}

void LoadToothSurfaceLists()
{
    if (claimtabs::detailGrid())
        applyValueList(QStringLiteral("ToothSurface"), ToothSurfaceValueList());
}

QList<qint32> InsuredsWithNumber(const QString& number, qint32 PayerID)
{
    const db::Recordset rs = connection().query(
        QStringLiteral("SELECT DISTINCT M.MemberID FROM Members M, MemberNoXPayers P WHERE "
                       "M.MemberID = P.MemberID AND M.Active <> 0 AND M.SubsID = 0 AND "
                       "P.PayerID = ? AND P.MemberNo = ? ORDER BY M.MemberID"),
        {PayerID, number.trimmed()});
    QList<qint32> ids;
    for (const QVariantList& row : rs.rows())
        ids << row.at(0).toInt();
    return ids;
}

void LoadClaimInsured(qint32 MemberID, qint32 PayerID)
{
    auto* info = app::forms().claimInfo;
    if (!info)
        return;
    auto& state = tabsState();
    FillingFlag filling(state.blnFillingMember);
    if (MemberID < 1) {
        info->txtInsuredMemberID->setText(QStringLiteral("00"));
        state.blnFillingMember = false;
        info->txtInsuredID->clear();
        return;
    }
    const auto row = readMember(MemberID, PayerID);
    if (row.isEmpty()) {
        warnNotFound(QStringLiteral("Insured ID#: "), MemberID);
        return;
    }
    const QString id = QString::number(MemberID);
    const QString number = row.text(QStringLiteral("MemberNo"));
    info->txtInsuredMemberID->setText(id);
    info->txtInsuredID->setText(number);
    info->txtInsuredFirstName->setText(row.text(QStringLiteral("FirstName")));
    info->txtInsuredLastName->setText(row.text(QStringLiteral("LastName")));
    info->txtInsuredMiddle->setText(row.text(QStringLiteral("MiddleName")));
    // A new tick copies the insured into the patient by itself (nested loader).
    info->chkIsPatient->setChecked(true);
    // A nested loader clears the flag at its end; what follows is still this loader's.
    state.blnFillingMember = true;
    info->lockPatientID(true);
    info->txtPatientMemberID->setText(id);
    info->txtPatientID->setText(number);
    info->txtPatientFirstName->setText(row.text(QStringLiteral("FirstName")));
    info->txtPatientLastName->setText(row.text(QStringLiteral("LastName")));
    info->txtPatientMiddle->setText(row.text(QStringLiteral("MiddleName")));
    info->txtPatientBirthDate->setText(mdy(row.value(QStringLiteral("BirthDate"))));
    info->cmbPatientSex->setValue(row.text(QStringLiteral("Sex")));
    info->cmbPatientInsuredRelation->setValue(QStringLiteral("18"));
}

void LoadClaimPatient(qint32 MemberID, qint32 PayerID)
{
    auto* info = app::forms().claimInfo;
    if (!info)
        return;
    if (MemberID < 1) {
        info->txtPatientMemberID->setText(QStringLiteral("0"));
        return;
    }
    auto& state = tabsState();
    FillingFlag filling(state.blnFillingMember);
    if (MemberID == toLong(info->txtInsuredMemberID->text())) {
        info->chkIsPatient->setChecked(true);
        return;
    }
    const auto row = readMember(MemberID, PayerID);
    if (row.isEmpty()) {
        warnNotFound(QStringLiteral("Patient ID#: "), MemberID);
        return;
    }
    info->chkIsPatient->setChecked(false);
    state.blnFillingMember = true;
    info->txtPatientMemberID->setText(QString::number(MemberID));
    info->txtPatientID->setText(row.text(QStringLiteral("MemberNo")));
    info->txtPatientFirstName->setText(row.text(QStringLiteral("FirstName")));
    info->txtPatientLastName->setText(row.text(QStringLiteral("LastName")));
    info->txtPatientMiddle->setText(row.text(QStringLiteral("MiddleName")));
    info->txtPatientBirthDate->setText(mdy(row.value(QStringLiteral("BirthDate"))));
    info->cmbPatientSex->setValue(row.text(QStringLiteral("Sex")));
    info->cmbPatientInsuredRelation->setValue(row.text(QStringLiteral("RelCond")));
}

void LoadSecondaryInsured(qint32 MemberID, qint32 PayerID)
{
    if (auto* p = app::forms().otherPlans)
        loadOtherInsured(p->txtSecondaryInsuredMemberID, p->txtSecondaryInsuredID,
                         p->txtSecondaryInsuredFirstName, p->txtSecondaryInsuredLastName,
                         p->txtSecondaryInsuredMiddle, MemberID, PayerID);
}

void LoadTertiaryInsured(qint32 MemberID, qint32 PayerID)
{
    if (auto* p = app::forms().otherPlans)
        loadOtherInsured(p->txtTerciaryInsuredMemberID, p->txtTerciaryInsuredID,
                         p->txtTerciaryInsuredFirstName, p->txtTerciaryInsuredLastName,
                         p->txtTerciaryInsuredMiddle, MemberID, PayerID);
}

void LoadClaimReferrer(qint32 ProviderID)
{
    auto* other = app::forms().otherInfo;
    if (!other)
        return;
    auto& state = tabsState();
    FillingFlag filling(state.blnFillingReferrer);
    if (ProviderID < 1) {
        other->txtReferrerID->setText(QStringLiteral("00"));
        state.blnFillingReferrer = false;
        other->txtReferringProviderID->clear();
        return;
    }
    const auto row = connection().query(
        QStringLiteral("SELECT ETIN, FirstName, LastName, MiddleName, EntityTypeID FROM "
                       "MasterProviders WHERE ProviderID = ? AND IsReferring <> 0"),
        {ProviderID});
    if (row.isEmpty()) {
        warnNotFound(QStringLiteral("ProviderID ID#: "), ProviderID);
        return;
    }
    other->txtReferrerID->setText(QString::number(ProviderID));
    other->txtReferringProviderID->setText(row.text(QStringLiteral("ETIN")));
    other->txtReferringProviderFirstName->setText(row.text(QStringLiteral("FirstName")));
    other->txtReferringProviderLastName->setText(row.text(QStringLiteral("LastName")));
    other->txtReferringProviderMiddle->setText(row.text(QStringLiteral("MiddleName")));
    other->cmbReferringProviderType->setValue(row.text(QStringLiteral("EntityTypeID")));
}

void LoadRenderingPayerInfo(qint32 ProviderID, qint32 PayerInfoID)
{
    auto* info = app::forms().claimInfo;
    if (!info)
        return;
    QComboBox* list = info->cmbPayerInfoRend;
    int index = 0;
    {
        const QSignalBlocker block(list);
        list->clear();
        list->addItem(QStringLiteral("<PAYER INFO>"), 0);
        const auto rows = connection().query(
            QStringLiteral("SELECT PayerInfoID, PlanID FROM PayerInfo WHERE ProviderID = ? AND "
                           "PayerID = (SELECT PayerID FROM PayerInfo WHERE PayerInfoID = ?) "
                           "ORDER BY PayerInfoID"),
            {ProviderID, PayerInfoID});
        for (int i = 0; i < rows.recordCount(); ++i) {
            const qint32 id = rows.at(i, QStringLiteral("PayerInfoID")).toInt();
            if (id == PayerInfoID)
                index = list->count();
            list->addItem(rows.textAt(i, QStringLiteral("PlanID")), id);
        }
        list->setCurrentIndex(-1);
    }
    if (list->count() > 2) {
        info->setRenderingListWidth(kRenderingWidth);
        // Only a claim being loaded keeps its stored plan; otherwise the user picks.
        if (!app::currentClaim().blnLoading)
            index = 0;
    } else {
        info->setRenderingListWidth(kPayersWidth);
    }
    list->setCurrentIndex(index); // raises the list's click handler
}

} // namespace mLoadData
