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

frmNewBatch& loadWindow()
{
    if (!window()) {
        app::IMainWindow* main = app::mainWindow();
        window() = new frmNewBatch(main ? main->widget() : nullptr);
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
    context.batches.rollUpBatchStatuses = [] { mBatches::RollUpBatchStatuses(); };
    context.claimForm.loadClaim = [] { mClaimForm::LoadClaim(); };
    context.claimForm.lockClaimTabs = [] { mClaimForm::LockClaimTabs(); };
    context.claimForm.confirmDiscardClaim = [] { return !mClaimForm::ConfirmDiscardClaim(); };
    context.claimForm.validateClaim = [] { return mFormValidation::ValidateClaim(); };
    context.claimForm.saveClaimRecord = [] { return mClaimForm::SaveClaimRecord(); };

    context.batches.generateBatchNumber = [] { return mBatches::GenerateBatchNumber(); };
    // The command asks about unsaved changes first: the new claim would replace them.
    context.batches.createBatch = [](const QString& batchNumber, bool withFirstClaim) {
        if (withFirstClaim && !mBatches::ConfirmLeaveUnsavedClaim())
            return;
        mBatches::CreateBatch(batchNumber, withFirstClaim);
    };
    context.batches.loadNewBatchWindow = [](bool autoGenBatchNo) {
        loadWindow().chkAutoGenBatchNo->setChecked(autoGenBatchNo);
    };
    context.batches.showNewBatchWindow = [] {
        if (!mBatches::ConfirmLeaveUnsavedClaim())
            return;
        frmNewBatch& dlg = loadWindow();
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
    context.batches.openBatchHasRoom = [] { return mBatches::OpenBatchHasRoom(); };
    context.batches.createClaim = [] { mBatches::CreateClaim(); };
    context.batches.leaveNewClaim = [] { return mBatches::LeaveNewClaim(); };
    context.batches.markClaimForResend = [](qint32 claimId) {
        mBatches::MarkClaimForResend(claimId);
    };

    context.claimForm.validateTextField = [](QLineEdit* box, const QString& fieldName, int kind,
                                             int maxLength, bool required, int claimTab) {
        return mFormValidation::ValidateTextField(box, fieldName, kind, maxLength, required,
                                                  claimTab);
    };
}

} // namespace claimstore
