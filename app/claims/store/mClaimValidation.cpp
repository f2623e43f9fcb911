#include "app/AppContext.h"
#include "app/claims/store/ClaimCheck.h"
#include "app/claims/store/mClaimForm.h"
#include "app/claims/store/mFormValidation.h"
#include "app/shell/MessageBoxService.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace mFormValidation {

namespace {

db::Connection& shared(const app::AppContext& context)
{
    return app::openSharedConnection(context, db::kDatabaseError, QStringLiteral("Database"));
}

// The control of a field the check named, on whichever tab shows it.
QWidget* fieldControl(const app::AppContext& context, const QString& field)
{
    QWidget* control = nullptr;
    if (const auto& onTabs = context.claimTabs.fieldControl)
        control = onTabs(field);
    if (const auto& onLines = context.serviceLines.fieldControl; !control && onLines)
        control = onLines(field);
    return control;
}

} // namespace

bool ValidateClaim(const app::AppContext& context)
{
    claimstore::Claim claim = mClaimForm::ClaimFromTabs(context);
    const auto problem = claimstore::checkClaim(shared(context), claim);

    app::ifOffered(context.claimTabs.showChecked, claim);
    app::ifOffered(context.serviceLines.showChecked, claim);
    if (!problem)
        return true;

    QWidget* control = fieldControl(context, problem->field);
    msgbox::MsgBox(problem->message, msgbox::vbExclamation, QString(),
                   control ? control->window() : nullptr);
    FocusClaimControl(control, problem->tab, &context.claim);
    if (problem->selectText) {
        if (auto* box = qobject_cast<QLineEdit*>(control))
            box->selectAll();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            text->selectAll();
    }
    return false;
}

} // namespace mFormValidation
