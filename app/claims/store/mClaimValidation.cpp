#include "app/Forms.h"
#include "app/claims/lines/ClaimLinesApi.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "app/claims/store/ClaimCheck.h"
#include "app/claims/store/mClaimForm.h"
#include "app/claims/store/mFormValidation.h"
#include "app/claims/tabs/frmTabClaimInfo.h"
#include "app/claims/tabs/frmTabOtherInfo.h"
#include "app/claims/tabs/frmTabOtherPlans.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mGlobals.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace mFormValidation {

namespace {

db::Connection& shared()
{
    if (!oConnection || !oConnection->isOpen())
        throw MvError(db::kDatabaseError, QStringLiteral("Database"),
                      QStringLiteral("The database connection is not open."));
    return *oConnection;
}

// The control of a field the check named, on whichever tab shows it.
QWidget* fieldControl(const app::Forms& tabs, const QString& field)
{
    QWidget* control = nullptr;
    if (tabs.claimInfo)
        control = tabs.claimInfo->fieldControl(field);
    if (!control && tabs.otherInfo)
        control = tabs.otherInfo->fieldControl(field);
    if (!control && tabs.otherPlans)
        control = tabs.otherPlans->fieldControl(field);
    if (frmTabClaimDetail* detail = claimlines::claimDetailTab(); !control && detail)
        control = detail->fieldControl(field);
    return control;
}

} // namespace

bool ValidateClaim()
{
    claimstore::Claim claim = mClaimForm::ClaimFromTabs();
    const auto problem = claimstore::checkClaim(shared(), claim);

    const app::Forms& tabs = app::forms();
    if (tabs.claimInfo)
        tabs.claimInfo->showChecked(claim);
    if (tabs.otherInfo)
        tabs.otherInfo->showChecked(claim);
    if (tabs.otherPlans)
        tabs.otherPlans->showChecked(claim);
    if (frmTabClaimDetail* detail = claimlines::claimDetailTab())
        detail->showChecked(claim);
    if (!problem)
        return true;

    QWidget* control = fieldControl(tabs, problem->field);
    msgbox::MsgBox(problem->message, msgbox::vbExclamation, QString(),
                   control ? control->window() : nullptr);
    FocusClaimControl(control, problem->tab);
    if (problem->selectText) {
        if (auto* box = qobject_cast<QLineEdit*>(control))
            box->selectAll();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            text->selectAll();
    }
    return false;
}

} // namespace mFormValidation
