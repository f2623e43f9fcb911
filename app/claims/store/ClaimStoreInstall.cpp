#include "app/claims/store/ClaimStoreInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/store/frmNewBatch.h"
#include "app/claims/store/mBatches.h"
#include "app/claims/store/mClaimForm.h"
#include "app/claims/store/mFormValidation.h"

#include <QCheckBox>
#include <QPointer>

namespace claimstore {

namespace {

std::function<int(QDialog&)>& modalRunner()
{
    static std::function<int(QDialog&)> runner;
    return runner;
}

QPointer<frmNewBatch>& window()
{
    static QPointer<frmNewBatch> w;
    return w;
}

frmNewBatch& loadWindow(const app::AppContext& context)
{
    if (!window()) {
        app::IMainWindow* main = app::mainWindow();
        window() = new frmNewBatch(context, main ? main->widget() : nullptr);
    }
    return *window();
}

} // namespace

void setModalRunner(std::function<int(QDialog&)> runner)
{
    modalRunner() = std::move(runner);
}

frmNewBatch* newBatchWindow()
{
    return window();
}

void install(app::AppContext& context)
{
    context.batches.rollUpBatchStatuses = [&context] { mBatches::RollUpBatchStatuses(context); };
    context.claimForm.loadClaim = [&context] { mClaimForm::LoadClaim(context); };
    context.claimForm.lockClaimTabs = [&context] { mClaimForm::LockClaimTabs(context); };
    context.claimForm.confirmDiscardClaim = [&context] {
        return !mClaimForm::ConfirmDiscardClaim(context);
    };
    context.claimForm.validateClaim = [&context] {
        return mFormValidation::ValidateClaim(context);
    };
    context.claimForm.saveClaimRecord = [&context] { return mClaimForm::SaveClaimRecord(context); };

    context.batches.generateBatchNumber = [&context] {
        return mBatches::GenerateBatchNumber(context);
    };
    // The command asks about unsaved changes first: the new claim would replace them.
    context.batches.createBatch = [&context](const QString& batchNumber, bool withFirstClaim) {
        if (withFirstClaim && !mBatches::ConfirmLeaveUnsavedClaim(context))
            return;
        mBatches::CreateBatch(context, batchNumber, withFirstClaim);
    };
    context.batches.loadNewBatchWindow = [&context](bool autoGenBatchNo) {
        loadWindow(context).chkAutoGenBatchNo->setChecked(autoGenBatchNo);
    };
    context.batches.showNewBatchWindow = [&context] {
        if (!mBatches::ConfirmLeaveUnsavedClaim(context))
            return;
        frmNewBatch& dlg = loadWindow(context);
        const QPointer<frmNewBatch> guard(&dlg);
        if (modalRunner())
            modalRunner()(dlg);
        else
            dlg.exec();
        // Loaded for each use.
        window() = nullptr;
        delete guard.data();
    };
    context.batches.newBatchWindowVisible = [] { return window() && window()->isVisible(); };
    context.batches.openBatchHasRoom = [&context] { return mBatches::OpenBatchHasRoom(context); };
    context.batches.createClaim = [&context] { mBatches::CreateClaim(context); };
    context.batches.leaveNewClaim = [&context] { return mBatches::LeaveNewClaim(context); };
    context.batches.markClaimForResend = [&context](qint32 claimId) {
        mBatches::MarkClaimForResend(context, claimId);
    };

    context.claimForm.validateTextField = [&context](QLineEdit* box, const QString& fieldName,
                                                     int kind, int maxLength, bool required,
                                                     int claimTab) {
        return mFormValidation::ValidateTextField(box, fieldName, kind, maxLength, required,
                                                  claimTab, &context.claim);
    };
}

} // namespace claimstore
