#include "app/claims/store/mClaimForm.h"

#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/ClaimControls.h"
#include "app/claims/store/mBatches.h"
#include "app/claims/store/mFieldValidators.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include "app/claims/lines/ClaimLinesApi.h"
#include "app/claims/tabs/mLoadData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>

namespace mClaimForm {

namespace {

using claimstore::ClaimControls;

qint32& loaded()
{
    static qint32 id = 0;
    return id;
}

db::Connection& shared()
{
    if (!oConnection || !oConnection->isOpen())
        throw MvError(db::kDatabaseError, QStringLiteral("Database"),
                      QStringLiteral("The database connection is not open."));
    return *oConnection;
}

QWidget* boxParent()
{
    app::IMainWindow* main = app::mainWindow();
    return main ? main->widget() : nullptr;
}

void showError(const QString& description)
{
    mCommon::ShowErrorMessage(0, QString(), description, QString(), msgbox::vbCritical,
                              boxParent());
}

// A whole number from a box or combo value; "", "00" and text that is no number are 0.
qint32 toLong(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? static_cast<qint32>(n) : 0;
}

QString idText(const db::Recordset& rs, const QString& column)
{
    return rs.isNull(column) ? QStringLiteral("0") : QString::number(rs.value(column).toLongLong());
}

QString dateText(const db::Recordset& rs, const QString& column)
{
    const QDate d = db::toDate(rs.value(column));
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// The amount boxes use the same exact regional form as the claim detail tab and the grid,
// so a claim reads back exactly what it showed.
QString amountText(db::Money amount)
{
    return amount.toRegionalString(2, QLocale());
}

db::Money amountOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (const auto exact = db::Money::parseRegional(t, QLocale()))
        return *exact;
    return db::Money::fromDouble(mFormValidation::NumberFromText(t));
}

// A date box as the save stores it: a month-first date, or nothing.
QVariant dateOf(const QString& text)
{
    if (!mFormValidation::IsDateText(text))
        return db::nullValue();
    return db::dateValue(mFormValidation::DateFromMDY(text));
}

QVariant idOf(const QString& text)
{
    return QVariant(static_cast<qint64>(toLong(text)));
}

qint32 payerOfPlan(const QString& plan)
{
    return mLoadData::PayerIdOfPlan(plan);
}

void setMissingTeeth(const ClaimControls& controls, const QString& name, int count,
                     const QString& list)
{
    const QList<QAbstractButton*> boxes = controls.array(name, count);
    for (QAbstractButton* b : boxes)
        if (b)
            b->setChecked(false);
    for (const QString& entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int i = entry.trimmed().toInt(&ok);
        if (ok && i >= 0 && i < count && boxes[i])
            boxes[i]->setChecked(true);
    }
}

// A locked box looks locked: grey, as the boxes that only look-ups fill. Its own colours
// come back when the claim may change again.
void showLocked(QWidget* box, bool locked)
{
    static const char* const kOwnPalette = "mvOwnPalette";
    if (locked) {
        if (!box->property(kOwnPalette).isValid())
            box->setProperty(kOwnPalette, QVariant::fromValue(box->palette()));
        QPalette p = box->palette();
        p.setColor(QPalette::Base, QColor(0xEC, 0xEC, 0xEC));
        box->setPalette(p);
    } else if (const QVariant own = box->property(kOwnPalette); own.isValid()) {
        box->setPalette(own.value<QPalette>());
        box->setProperty(kOwnPalette, QVariant());
    }
}

QString missingTeeth(const ClaimControls& controls, const QString& name, int count)
{
    QStringList ticked;
    const QList<QAbstractButton*> boxes = controls.array(name, count);
    for (int i = 0; i < count; ++i)
        if (boxes[i] && boxes[i]->isChecked())
            ticked << QString::number(i);
    return ticked.join(QLatin1Char(','));
}

void loadClaimInfo(const ClaimControls& ui, const db::Recordset& rs)
{
    ui.setText(QStringLiteral("txtBatchNumber"), rs.text(QStringLiteral("BatchNumber")));
    ui.setText(QStringLiteral("txtClaimNumber"), rs.text(QStringLiteral("ClaimNumber")));
    const QDateTime created = db::toDateTime(rs.value(QStringLiteral("CreationDate")));
    ui.setText(QStringLiteral("txtClaimDate"), created.isValid()
                                                   ? created.toString(QStringLiteral("MM/dd/yyyy"))
                                                   : rs.text(QStringLiteral("CreationDate")));
    // In this order: each value's handler reloads the lists that depend on it.
    ui.setValue(QStringLiteral("cmbBillingProviders"),
                idText(rs, QStringLiteral("BillingProviderID")));
    ui.setValue(QStringLiteral("cmbPayers"), idText(rs, QStringLiteral("PayerID")));
    ui.setValue(QStringLiteral("cmbRenderingProviders"),
                idText(rs, QStringLiteral("RenderingProviderID")));
    const qint32 rendPlan = toLong(idText(rs, QStringLiteral("RendProvPayerInfo")));
    mLoadData::LoadRenderingPayerInfo(
        toLong(ui.value(QStringLiteral("cmbRenderingProviders"))),
        rendPlan != 0 ? rendPlan : toLong(idText(rs, QStringLiteral("PayerID"))));
    ui.setValue(QStringLiteral("cmbFilingInds"), rs.text(QStringLiteral("FilingIndicator")));
    const qint32 payer = toLong(ui.text(QStringLiteral("txtPayerID")));
    mLoadData::LoadClaimInsured(toLong(idText(rs, QStringLiteral("InsuredID"))), payer);
    mLoadData::LoadClaimPatient(toLong(idText(rs, QStringLiteral("PatientID"))), payer);
    ui.setValue(QStringLiteral("cmbFacilities"), rs.text(QStringLiteral("Facility")));
}

void loadOtherInfo(const ClaimControls& ui, const db::Recordset& rs)
{
    mLoadData::LoadClaimReferrer(toLong(idText(rs, QStringLiteral("ReferringProviderID"))));
    ui.setText(QStringLiteral("txtReferralNumber"), rs.text(QStringLiteral("ReferralNumber")));
    ui.setText(QStringLiteral("txtReferralDate"), dateText(rs, QStringLiteral("ReferralDate")));
    ui.setText(QStringLiteral("txtRemarks"), rs.text(QStringLiteral("Remarks")));
    const bool predetermination = !rs.isNull(QStringLiteral("ActualServices")) &&
                                  !db::isYes(rs.value(QStringLiteral("ActualServices")));
    ui.setTicked(predetermination ? QStringLiteral("optTransType(1)")
                                  : QStringLiteral("optTransType(0)"),
                 true);
    ui.setTicked(QStringLiteral("chkEPSDT"), db::isYes(rs.value(QStringLiteral("EPSDT"))));
    ui.setText(QStringLiteral("txtPreAuthorizationNumber"),
               rs.text(QStringLiteral("PreAuthorizationNumber")));
    ui.setText(QStringLiteral("txtMedicaidResubmissionCode"),
               rs.text(QStringLiteral("MedicaidResubmitCode")));
    ui.setText(QStringLiteral("txtDateAppliancePlaced"),
               dateText(rs, QStringLiteral("OrthApplianceDatePlaced")));
    ui.setText(QStringLiteral("txtMonthsRemaining"), rs.text(QStringLiteral("OrthMonthRemaining")));
    ui.setTicked(QStringLiteral("chkOrthodontics"),
                 db::isYes(rs.value(QStringLiteral("OrthTreatment"))));
    ui.setValue(QStringLiteral("cmbOtherFacilityType"),
                rs.text(QStringLiteral("OtherFacilityType")));
    ui.setValue(QStringLiteral("cmbOtherFacilityIDQualifier"),
                rs.text(QStringLiteral("OtherFacilityIDQualifier")));
    for (const char* column : {"OtherFacilityName", "OtherFacilityAddress", "OtherFacilityCity",
                               "OtherFacilityState", "OtherFacilityZipCode", "OtherFacilityID"}) {
        const QString c = QString::fromLatin1(column);
        ui.setText(QStringLiteral("txt") + c, rs.text(c));
    }
    const char* conditions[] = {"CondRelAutoAccident", "CondRelEmployment", "CondRelOtherAccident",
                                "CondRelAnotherParty"};
    for (int i = 0; i < 4; ++i)
        ui.setTicked(QStringLiteral("chkPatientConditionRelation%1").arg(i + 1),
                     db::isYes(rs.value(QString::fromLatin1(conditions[i]))));
    ui.setText(QStringLiteral("txtAutoAccidentState"),
               rs.text(QStringLiteral("CondRelAutoAccidentState")));
    ui.setText(QStringLiteral("txtAutoAccidentDate"),
               dateText(rs, QStringLiteral("CondRelAutoAccidentDate")));
}

QString optionalIdText(const db::Recordset& rs, const QString& column)
{
    return rs.isNull(column) ? QString("") : QString::number(rs.value(column).toLongLong());
}

void loadOtherPlans(const ClaimControls& ui, const db::Recordset& rs)
{
    ui.setValue(QStringLiteral("cmbSecondaryPayer"),
                optionalIdText(rs, QStringLiteral("SecondaryPayerID")));
    mLoadData::LoadSecondaryInsured(toLong(idText(rs, QStringLiteral("SecondaryInsuredID"))),
                                    toLong(ui.text(QStringLiteral("txtSecondaryPayerID"))));
    ui.setValue(QStringLiteral("cmbTerciaryPayer"),
                optionalIdText(rs, QStringLiteral("TerciaryPayerID")));
    mLoadData::LoadTertiaryInsured(toLong(idText(rs, QStringLiteral("TerciaryInsuredID"))),
                                   toLong(ui.text(QStringLiteral("txtTerciaryPayerID"))));
}

void loadClaimDetail(const ClaimControls& ui, const db::Recordset& rs)
{
    ui.setText(QStringLiteral("txtAmountPaid"),
               amountText(db::Money::fromVariant(rs.value(QStringLiteral("AmountPaid")))));
    ui.setText(QStringLiteral("txtOtherFee"),
               amountText(db::Money::fromVariant(rs.value(QStringLiteral("OtherFee")))));
    const QString permanent = rs.text(QStringLiteral("PermanentMissingTeeth"));
    const QString primary = rs.text(QStringLiteral("PrimaryMissingTeeth"));
    const auto& lines = claimlines::linesServices();
    if (lines.setPermanentMissingTeeth && lines.setPrimaryMissingTeeth) {
        lines.setPermanentMissingTeeth(permanent);
        lines.setPrimaryMissingTeeth(primary);
        return;
    }
    setMissingTeeth(ui, QStringLiteral("chkPermanentMissingTeeth"), 32, permanent);
    setMissingTeeth(ui, QStringLiteral("chkPrimaryMissingTeeth"), 20, primary);
}

} // namespace

qint32 loadedClaimId()
{
    return loaded();
}

void setLoadedClaimId(qint32 claimId)
{
    loaded() = claimId;
}

void LoadClaim()
{
    auto& claim = app::currentClaim();
    // Until the fill completes, nothing on the tabs may be written back over the claim.
    loaded() = 0;
    try {
        const auto row = claimstore::readClaim(shared(), claim.lngCurClaimID);
        if (!row) {
            if (app::IMainWindow* main = app::mainWindow())
                main->NewClaim();
            return;
        }
        const db::Recordset& rs = *row;
        claim.lngCurBatchID = rs.value(QStringLiteral("BatchID")).toInt();
        const ClaimControls ui;
        loadClaimInfo(ui, rs);
        loadOtherInfo(ui, rs);
        loadOtherPlans(ui, rs);
        loadClaimDetail(ui, rs);
        claim.blnClaimChanged = false;
        loaded() = claim.lngCurClaimID;
    } catch (const MvError& e) {
        showError(e.description());
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
}

claimstore::ClaimFields ClaimFieldsFromTabs()
{
    const ClaimControls ui;
    const auto upper = [&](const char* box) {
        return db::textValue(ui.text(QString::fromLatin1(box)).toUpper());
    };
    const auto value = [&](const char* combo) {
        return db::textValue(ui.value(QString::fromLatin1(combo)));
    };
    const auto id = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        return idOf(n.startsWith(QLatin1String("cmb")) ? ui.value(n) : ui.text(n));
    };
    const auto yes = [&](const char* name) {
        return db::yesNo(ui.ticked(QString::fromLatin1(name)));
    };

    qint64 rendPlan = 0;
    if (auto* list = ui.get<QComboBox>(QStringLiteral("cmbPayerInfoRend")))
        if (list->currentIndex() >= 0)
            rendPlan = list->currentData().toLongLong();
    const QString plan = ui.value(QStringLiteral("cmbPayers"));
    const QString months = ui.text(QStringLiteral("txtMonthsRemaining")).trimmed();

    QString permanent, primary;
    bool teethFromLines = false;
    const auto& lines = claimlines::linesServices();
    if (lines.permanentMissingTeeth && lines.primaryMissingTeeth) {
        permanent = lines.permanentMissingTeeth();
        primary = lines.primaryMissingTeeth();
        teethFromLines = true;
    }
    if (!teethFromLines) {
        permanent = missingTeeth(ui, QStringLiteral("chkPermanentMissingTeeth"), 32);
        primary = missingTeeth(ui, QStringLiteral("chkPrimaryMissingTeeth"), 20);
    }

    return {
        {QStringLiteral("BatchNumber"), upper("txtBatchNumber")},
        {QStringLiteral("ClaimNumber"), upper("txtClaimNumber")},
        {QStringLiteral("PayerID"), id("cmbPayers")},
        {QStringLiteral("BillingProviderID"), id("cmbBillingProviders")},
        {QStringLiteral("RenderingProviderID"), id("cmbRenderingProviders")},
        {QStringLiteral("RendProvPayerInfo"), QVariant(rendPlan)},
        {QStringLiteral("Facility"), value("cmbFacilities")},
        {QStringLiteral("InsuredID"), id("txtInsuredMemberID")},
        {QStringLiteral("PatientID"), id("txtPatientMemberID")},
        {QStringLiteral("InsuredPatientRelation"), value("cmbPatientInsuredRelation")},
        {QStringLiteral("FilingIndicator"), value("cmbFilingInds")},
        {QStringLiteral("Status"),
         payerOfPlan(plan) < 0 ? QStringLiteral("K") : QStringLiteral("S")},
        {QStringLiteral("ReferringProviderID"), id("txtReferrerID")},
        {QStringLiteral("Remarks"), upper("txtRemarks")},
        {QStringLiteral("ActualServices"), yes("optTransType(0)")},
        {QStringLiteral("EPSDT"), yes("chkEPSDT")},
        {QStringLiteral("PreAuthorizationNumber"), upper("txtPreAuthorizationNumber")},
        {QStringLiteral("MedicaidResubmitCode"), upper("txtMedicaidResubmissionCode")},
        {QStringLiteral("ReferralNumber"), upper("txtReferralNumber")},
        {QStringLiteral("ReferralDate"), dateOf(ui.text(QStringLiteral("txtReferralDate")))},
        {QStringLiteral("OrthTreatment"), yes("chkOrthodontics")},
        {QStringLiteral("OrthApplianceDatePlaced"),
         dateOf(ui.text(QStringLiteral("txtDateAppliancePlaced")))},
        {QStringLiteral("OrthMonthRemaining"),
         mFormValidation::IsNumberText(months) ? QVariant(mFormValidation::NumberFromText(months))
                                               : db::nullValue()},
        {QStringLiteral("OtherFacilityType"), value("cmbOtherFacilityType")},
        {QStringLiteral("OtherFacilityName"), upper("txtOtherFacilityName")},
        {QStringLiteral("OtherFacilityAddress"), upper("txtOtherFacilityAddress")},
        {QStringLiteral("OtherFacilityCity"), upper("txtOtherFacilityCity")},
        {QStringLiteral("OtherFacilityState"), upper("txtOtherFacilityState")},
        {QStringLiteral("OtherFacilityZipCode"), upper("txtOtherFacilityZipCode")},
        {QStringLiteral("OtherFacilityIDQualifier"), value("cmbOtherFacilityIDQualifier")},
        {QStringLiteral("OtherFacilityID"), upper("txtOtherFacilityID")},
        {QStringLiteral("CondRelAutoAccident"), yes("chkPatientConditionRelation1")},
        {QStringLiteral("CondRelEmployment"), yes("chkPatientConditionRelation2")},
        {QStringLiteral("CondRelOtherAccident"), yes("chkPatientConditionRelation3")},
        {QStringLiteral("CondRelAnotherParty"), yes("chkPatientConditionRelation4")},
        {QStringLiteral("CondRelAutoAccidentState"), upper("txtAutoAccidentState")},
        {QStringLiteral("CondRelAutoAccidentDate"),
         dateOf(ui.text(QStringLiteral("txtAutoAccidentDate")))},
        {QStringLiteral("SecondaryPayerID"), id("cmbSecondaryPayer")},
        {QStringLiteral("SecondaryInsuredID"), id("txtSecondaryInsuredMemberID")},
        {QStringLiteral("TerciaryPayerID"), id("cmbTerciaryPayer")},
        {QStringLiteral("TerciaryInsuredID"), id("txtTerciaryInsuredMemberID")},
        {QStringLiteral("ClaimTotal"),
         amountOf(ui.text(QStringLiteral("txtTotalCharge"))).toVariant()},
        {QStringLiteral("AmountPaid"),
         amountOf(ui.text(QStringLiteral("txtAmountPaid"))).toVariant()},
        {QStringLiteral("OtherFee"), amountOf(ui.text(QStringLiteral("txtOtherFee"))).toVariant()},
        {QStringLiteral("PermanentMissingTeeth"), db::textValue(permanent)},
        {QStringLiteral("PrimaryMissingTeeth"), db::textValue(primary)},
        {QStringLiteral("StatusDate"), db::dateTimeValue(mBatches::now())},
    };
}

bool SaveClaimRecord()
{
    const auto& claim = app::currentClaim();
    try {
        if (claim.lngCurClaimID == 0 || loaded() != claim.lngCurClaimID) {
            showError(QStringLiteral("The claim could not be read completely, so it is not saved. "
                                     "Please open it again from the claims tracking view."));
            return false;
        }
        const claimstore::ClaimFields fields = ClaimFieldsFromTabs();
        claimstore::SaveSteps steps;
        const auto& lines = claimlines::linesServices();
        if (lines.writeClaimLines)
            steps.writeLines = lines.writeClaimLines;
        const qint32 claimId = claim.lngCurClaimID;
        const qint32 payerId = payerOfPlan(claim.strCurPayerPlan);
        if (lines.learnProcedureRates)
            steps.learnRates = [&lines, claimId, payerId](db::Connection& c) {
                return lines.learnProcedureRates(c, claimId, payerId);
            };
        const claimstore::SaveResult result = claimstore::saveClaimRecord(
            shared(), claim.lngCurClaimID, claim.lngCurBatchID, fields, steps, mBatches::now());
        switch (result.outcome) {
        case claimstore::SaveOutcome::Missing:
            showError(QStringLiteral("The claim no longer exists in the database."));
            return false;
        case claimstore::SaveOutcome::ReadOnly:
            msgbox::MsgBox(
                QStringLiteral("This claim has been printed or sent meanwhile and can no "
                               "longer be changed. Your changes were not saved."),
                msgbox::vbExclamation, QString(), boxParent());
            return false;
        case claimstore::SaveOutcome::Saved:
            break;
        }
        if (lines.claimLinesSaved)
            lines.claimLinesSaved(result.ratesLearned);
        return true;
    } catch (const MvError& e) {
        showError(e.description());
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void LockClaimTabs()
{
    auto& claim = app::currentClaim();
    const auto status = claimstore::claimStatus(shared(), claim.lngCurClaimID);
    const bool readOnly = status && app::claimstatus::isReadOnly(*status);
    claim.blnClaimReadOnly = readOnly;
    if (app::IMainWindow* main = app::mainWindow()) {
        main->SetCommandEnabled(app::cmd::kSaveClaim, !readOnly);
        // The status bar says why nothing can be typed.
        main->SetStatusPaneText(app::pane::kStatus,
                                readOnly ? QStringLiteral("Read-only: this claim has been sent, "
                                                          "printed or processed")
                                         : QStringLiteral("Ready"));
    }

    static const char* const kLocked[] = {
        // Claim Info
        "txtClaimNumber", "cmbBillingProviders", "cmbPayers", "cmbRenderingProviders",
        "cmbPayerInfoRend", "cmbFilingInds", "cmbFacilities", "txtInsuredID", "imgLookUpInsuredID",
        "txtPatientID", "imgLookUpPatientID", "chkIsPatient",
        // Other Info
        "cmbOtherFacilityType", "txtOtherFacilityName", "txtOtherFacilityAddress",
        "txtOtherFacilityCity", "txtOtherFacilityState", "txtOtherFacilityZipCode",
        "cmbOtherFacilityIDQualifier", "txtOtherFacilityID", "imgLookUpState",
        "txtReferringProviderID", "imgLookUpReferringProvider", "txtReferralNumber",
        "txtReferralDate", "imgReferralDateLookUp", "txtRemarks", "optTransType(0)",
        "optTransType(1)", "chkEPSDT", "txtPreAuthorizationNumber", "txtMedicaidResubmissionCode",
        "chkOrthodontics", "txtDateAppliancePlaced", "imgDateAppliancePlacedLookUp",
        "txtMonthsRemaining", "chkPatientConditionRelation1", "chkPatientConditionRelation2",
        "chkPatientConditionRelation3", "chkPatientConditionRelation4", "txtAutoAccidentState",
        "imgLookUpAutoAccidentState", "txtAutoAccidentDate", "imgLookUpAutoAccidentDate",
        // Other Plans
        "cmbSecondaryPayer", "txtSecondaryInsuredID", "imgLookUpSecondaryInsuredID",
        "cmbTerciaryPayer", "txtTerciaryInsuredID", "imgLookUpTerciaryInsuredID"};
    const ClaimControls ui;
    for (const char* name : kLocked) {
        QWidget* w = ui.find(QString::fromLatin1(name));
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            showLocked(w, readOnly);
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->setReadOnly(readOnly);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(w))
            text->setReadOnly(readOnly);
        else if (auto* combo = qobject_cast<ucValuedCombo*>(w))
            combo->setLocked(readOnly);
        else if (w)
            w->setEnabled(!readOnly);
    }

    // Claim Detail
    if (const auto& lock = claimlines::linesServices().lockClaimDetail) {
        lock(readOnly);
        return;
    }
    for (const auto& [name, count] :
         {std::pair{"chkPermanentMissingTeeth", 32}, std::pair{"chkPrimaryMissingTeeth", 20}})
        for (QAbstractButton* b : ui.array(QString::fromLatin1(name), count))
            if (b)
                b->setEnabled(!readOnly);
    for (const char* name : {"txtOtherFee", "txtAmountPaid"})
        if (auto* box = ui.get<QLineEdit>(QString::fromLatin1(name)))
            box->setReadOnly(readOnly);
    if (grid::DataGrid* grid = ui.lines()) {
        grid->setReadOnly(readOnly);
        grid->setAllowAddNew(!readOnly);
        grid->setAllowDelete(!readOnly);
    }
}

bool ConfirmDiscardClaim()
{
    if (!app::currentClaim().blnClaimChanged)
        return false;
    try {
        // A new claim left as it came goes without a question.
        if (mBatches::NewClaimUntouched()) {
            mBatches::DiscardNewClaim();
            return false;
        }
        const int answer = msgbox::MsgBox(QStringLiteral("Your current Claim has NOT been saved. "
                                                         "\r\nDo you want to save it now?"),
                                          msgbox::vbYesNoCancel | msgbox::vbQuestion,
                                          QStringLiteral("Ignore Current Claim?"), boxParent());
        if (answer == msgbox::vbYes) {
            app::IMainWindow* main = app::mainWindow();
            return !(main && main->SaveClaim());
        }
        if (answer == msgbox::vbCancel)
            return true;
        mBatches::DiscardNewClaim(); // No: a new claim is not kept half made
        return false;
    } catch (...) {
        // Nothing is lost by staying open.
        return true;
    }
}

} // namespace mClaimForm
