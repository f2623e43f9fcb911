#include "app/claims/store/mClaimForm.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/mBatches.h"
#include "app/claims/store/mFieldValidators.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/db/Values.h"
#include "platform/grid/DataGrid.h"
#include "ui/controls/ucValuedCombo.h"

#include "app/claims/lines/mProcedureRates.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>

namespace mClaimForm {

namespace {

qint32& loaded()
{
    static qint32 id = 0;
    return id;
}

db::Connection& shared(const app::AppContext& context)
{
    return app::openSharedConnection(context, db::kDatabaseError, QStringLiteral("Database"));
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

qint32 payerOfPlan(const app::AppContext& context, const QString& plan)
{
    const auto& payer = context.claimTabs.payerIdOfPlan;
    return payer ? payer(plan) : 0;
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

void LoadClaim(const app::AppContext& context)
{
    auto& current = context.claim;
    // Until the fill completes, nothing on the tabs may be written back over the claim.
    loaded() = 0;
    mCommon::ShowErrorsOf(
        [&] {
            const auto claim = claimstore::readClaim(shared(context), current.lngCurClaimID);
            if (!claim) {
                if (app::IMainWindow* main = app::mainWindow())
                    main->NewClaim();
                return;
            }
            current.lngCurBatchID = claim->batchId;
            app::ifOffered(context.claimTabs.show, *claim);
            app::ifOffered(context.serviceLines.show, *claim);
            current.blnClaimChanged = false;
            loaded() = current.lngCurClaimID;
        },
        boxParent());
}

claimstore::Claim ClaimFromTabs(const app::AppContext& context)
{
    const auto& current = context.claim;
    claimstore::Claim claim;
    claim.claimId = current.lngCurClaimID;
    claim.batchId = current.lngCurBatchID;
    app::ifOffered(context.claimTabs.collect, claim);
    app::ifOffered(context.serviceLines.collect, claim);
    // A plan of a paper payer is printed, not sent.
    claim.status = payerOfPlan(context, QString::number(claim.payerId)) < 0 ? QStringLiteral("K")
                                                                            : QStringLiteral("S");
    claim.statusDate = mBatches::now();
    return claim;
}

namespace {

// The save; errors reach the caller.
bool saveClaim(const app::AppContext& context)
{
    const auto& claim = context.claim;
    if (claim.lngCurClaimID == 0 || loaded() != claim.lngCurClaimID) {
        showError(QStringLiteral("The claim could not be read completely, so it is not saved. "
                                 "Please open it again from the claims tracking view."));
        return false;
    }
    const claimstore::Claim edited = ClaimFromTabs(context);
    claimstore::SaveSteps steps;
    const qint32 claimId = claim.lngCurClaimID;
    const qint32 payerId = payerOfPlan(context, claim.strCurPayerPlan);
    steps.learnRates = [claimId, payerId](db::Connection& c) {
        return mProcedureRates::LearnProcedureRates(c, claimId, payerId);
    };
    const claimstore::SaveResult result =
        claimstore::saveClaimRecord(shared(context), edited, steps, edited.statusDate);
    switch (result.outcome) {
    case claimstore::SaveOutcome::Missing:
        showError(QStringLiteral("The claim no longer exists in the database."));
        return false;
    case claimstore::SaveOutcome::ReadOnly:
        msgbox::MsgBox(QStringLiteral("This claim has been printed or sent meanwhile and can no "
                                      "longer be changed. Your changes were not saved."),
                       msgbox::vbExclamation, QString(), boxParent());
        return false;
    case claimstore::SaveOutcome::Saved:
        break;
    }
    app::ifOffered(context.serviceLines.linesSaved, result.ratesLearned);
    return true;
}

} // namespace

bool SaveClaimRecord(const app::AppContext& context)
{
    bool saved = false;
    mCommon::ShowErrorsOf([&] { saved = saveClaim(context); }, boxParent());
    return saved;
}

void LockClaimTabs(const app::AppContext& context)
{
    auto& claim = context.claim;
    const auto status = claimstore::claimStatus(shared(context), claim.lngCurClaimID);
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

    app::ifOffered(context.claimTabs.lock, readOnly);
    app::ifOffered(context.serviceLines.lock, readOnly);
}

bool ConfirmDiscardClaim(const app::AppContext& context)
{
    if (!context.claim.blnClaimChanged)
        return false;
    try {
        // A new claim left as it came goes without a question.
        if (mBatches::NewClaimUntouched(context)) {
            mBatches::DiscardNewClaim(context);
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
        mBatches::DiscardNewClaim(context); // No: a new claim is not kept half made
        return false;
    } catch (...) {
        // Nothing is lost by staying open.
        return true;
    }
}

} // namespace mClaimForm
