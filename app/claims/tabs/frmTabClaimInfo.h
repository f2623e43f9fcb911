#pragma once

#include "app/claims/tabs/ClaimTabPage.h"
#include "app/claims/tabs/TabRows.h"

#include <QList>
#include <QVariant>

namespace app {
class AppContext;
struct ClaimPickerContext;
} // namespace app
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class ucValuedCombo;

// The claim information tab ("Claim Info"): header, primary plan, providers, insured and
// patient. Its controls are its own; tests and the main window find them by object name,
// the loaders of mLoadData go through the methods below.
class frmTabClaimInfo : public ClaimTabPage
{
    Q_OBJECT
public:
    explicit frmTabClaimInfo(claimtabs::ClaimTabSet& tabs, QWidget* parent = nullptr);
    ~frmTabClaimInfo() override;

    void showChecked(const claimstore::Claim& claim) override;
    // Only the header: batch, claim number and the claim's date.
    void showHeader(const claimstore::Claim& claim);
    void showBatchNumber(const QString& batchNumber);
    // What the member and referring-provider pickers read from this tab.
    void fillPickerContext(app::ClaimPickerContext& context) const;

    // The lists filled from the code tables.
    void loadCodeLists();
    // What the lists show now, "" where nothing is chosen: what a refill keeps.
    struct Choices
    {
        QString billingProvider;
        QString primaryPlan;
        QString primaryPlanText;
        QString primaryPayerId;
        QString renderingProvider;
        QVariant renderingPlan;
    };
    Choices choices() const;
    // The insured attached to the claim; 0 when none.
    qint32 insuredMemberId() const;

    // The provider lists refilled, each keeping its choice while it is listed.
    void showBillingProviders(const QList<claimtabs::ListRow>& providers);
    void showRenderingProviders(const QList<claimtabs::ListRow>& providers);
    // The primary plan list: emptied to its placeholders, a plan added, a plan chosen.
    void clearPlanRows();
    void addPlanRow(const claimtabs::ListRow& plan);
    bool listsPlan(const QString& plan) const;
    void setPrimaryPlan(const QString& plan);
    // The rendering provider's plans at the primary plan's payer; PayerInfoID is chosen
    // while a claim is being loaded.
    void showRenderingPlans(const QList<claimtabs::RenderingPlan>& plans, qint32 PayerInfoID);
    // Chooses that rendering plan again when it is listed.
    void keepRenderingPlan(const QVariant& plan);

    // The member loaders: the insured (who is also the patient), or none; the patient.
    void clearInsuredNumber();
    void showNoInsured();
    void showInsured(const claimtabs::MemberRow& member);
    void showNoPatient();
    void showInsuredAsPatient();
    void showPatient(const claimtabs::MemberRow& member);

    // Read-only grey patient number with its look-up off, or the editable one.
    void lockPatientID(bool locked);
    // The primary plan list at its design width, or wider when a plan's name needs it.
    void fitPlanList();
    // Width of the rendering provider list in twips: 1935 beside its plan list, or the
    // width of the primary plan list when there is no plan to pick.
    void setRenderingListWidth(int twipsWidth);
    int renderingListWidth() const { return renderingWidth_; }
    int payerInfoRendWidth() const { return payerInfoRendWidth_; }

    // The key handlers of the member number boxes (13 Enter, 116 F5).
    void txtInsuredID_KeyDown(int keyCode);
    // A number typed and left: the insured it names is attached as a pick would.
    void txtInsuredID_LostFocus();
    void txtPatientID_KeyDown(int keyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* fraHeader;
    QLineEdit* txtBatchNumber;
    QLineEdit* txtClaimDate;
    QLineEdit* txtClaimNumber;
    ucValuedCombo* cmbBillingProviders;
    ucValuedCombo* cmbPayers;
    QLineEdit* txtPayerID;
    ucValuedCombo* cmbRenderingProviders;
    QComboBox* cmbPayerInfoRend;
    ucValuedCombo* cmbFilingInds;
    ucValuedCombo* cmbFacilities;

    QGroupBox* fraClaimInsured;
    QLineEdit* txtInsuredMemberID;
    QLineEdit* txtInsuredID;
    QToolButton* imgLookUpInsuredID;
    QCheckBox* chkIsPatient;
    QLineEdit* txtInsuredLastName;
    QLineEdit* txtInsuredFirstName;
    QLineEdit* txtInsuredMiddle;

    QGroupBox* fraClaimPatient;
    QLineEdit* txtPatientMemberID;
    QLineEdit* txtPatientID;
    QToolButton* imgLookUpPatientID;
    QLineEdit* txtPatientLastName;
    QLineEdit* txtPatientFirstName;
    QLineEdit* txtPatientMiddle;
    QLineEdit* txtPatientBirthDate;
    ucValuedCombo* cmbPatientSex;
    ucValuedCombo* cmbPatientInsuredRelation;

    void showClaim(const claimstore::Claim& claim) override;
    void collectClaim(claimstore::Claim& claim) const override;
    void buildHeader();
    void buildInsured();
    void buildPatient();
    void connectHandlers();
    void setPayerInfoRendWidth(int twipsWidth);
    // The member look-up of a number box: 1 insured, 2 patient.
    void memberKeyDown(int memberType, QLineEdit* box, int keyCode);

    void cmbBillingProviders_ValueChanged(const QString& value);
    void cmbPayers_ValueChanged(const QString& value);
    void cmbRenderingProviders_ValueChanged(const QString& value);
    void cmbPayerInfoRend_Click();
    void chkIsPatient_Click(bool ticked);
    void txtInsuredID_Change();
    void txtPatientID_Change();
    // Empties what the patient's member record filled.
    void clearPatientRecord();

    int renderingWidth_ = 1935;
    int payerInfoRendWidth_ = 1335;

    app::AppContext& context_;
};
