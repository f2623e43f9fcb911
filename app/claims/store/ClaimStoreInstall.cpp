#include "app/claims/store/ClaimStoreInstall.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/MainViews.h"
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

void installClaimStore(app::MainViews& views)
{
    views.rollUpBatchStatuses = [] { mBatches::RollUpBatchStatuses(); };
    views.loadClaim = [] { mClaimForm::LoadClaim(); };
    views.lockClaimTabs = [] { mClaimForm::LockClaimTabs(); };
    views.confirmDiscardClaim = [] { return !mClaimForm::ConfirmDiscardClaim(); };
    views.validateClaim = [] { return mFormValidation::ValidateClaim(); };
    views.saveClaimRecord = [] { return mClaimForm::SaveClaimRecord(); };

    views.generateBatchNumber = [] { return mBatches::GenerateBatchNumber(); };
    // The command asks about unsaved changes first: the new claim would replace them.
    views.createBatch = [](const QString& batchNumber, bool withFirstClaim) {
        if (withFirstClaim && !mBatches::ConfirmLeaveUnsavedClaim())
            return;
        mBatches::CreateBatch(batchNumber, withFirstClaim);
    };
    views.loadNewBatchWindow = [](bool autoGenBatchNo) {
        loadWindow().chkAutoGenBatchNo->setChecked(autoGenBatchNo);
    };
    views.showNewBatchWindow = [] {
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
    views.newBatchWindowVisible = [] { return window() && window()->isVisible(); };
    views.openBatchHasRoom = [] { return mBatches::OpenBatchHasRoom(); };
    views.createClaim = [] { mBatches::CreateClaim(); };
    views.leaveNewClaim = [] { return mBatches::LeaveNewClaim(); };
    views.markClaimForResend = [](qint32 claimId) { mBatches::MarkClaimForResend(claimId); };

    views.validateTextField = [](QLineEdit* box, const QString& fieldName, int kind, int maxLength,
                                 bool required, int claimTab) {
        return mFormValidation::ValidateTextField(box, fieldName, kind, maxLength, required,
                                                  claimTab);
    };
}

void installClaimStore()
{
    installClaimStore(app::mainViews());
}

void install(app::AppContext& context)
{
    installClaimStore(context.views);
}

} // namespace claimstore
