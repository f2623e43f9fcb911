// The box side of the field validators: warning, focus and selection.
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/store/mFieldValidators.h"
#include "app/shell/MessageBoxService.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace mFormValidation {

namespace {

void refuse(QWidget* box, const QString& fieldName, const QString& reason, int claimTab,
            app::CurrentClaim* claim)
{
    msgbox::MsgBox(QStringLiteral("Field: ") + fieldName + QStringLiteral(", ") + reason,
                   msgbox::vbExclamation, QString(), box ? box->window() : nullptr);
    FocusClaimControl(box, claimTab, claim);
}

} // namespace

bool ValidateTextField(QLineEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required, int claimTab, app::CurrentClaim* claim)
{
    QString text = box->text();
    const QString reason = FieldReason(text, kind, maxLength, required);
    if (text != box->text())
        box->setText(text);
    if (reason.isEmpty())
        return true;
    refuse(box, fieldName, reason, claimTab, claim);
    box->selectAll();
    return false;
}

bool ValidateTextField(QPlainTextEdit* box, const QString& fieldName, int kind, int maxLength,
                       bool required, int claimTab, app::CurrentClaim* claim)
{
    QString text = box->toPlainText();
    const QString reason = FieldReason(text, kind, maxLength, required);
    if (text != box->toPlainText())
        box->setPlainText(text);
    if (reason.isEmpty())
        return true;
    refuse(box, fieldName, reason, claimTab, claim);
    box->selectAll();
    return false;
}

void FocusClaimControl(QWidget* control, int claimTab, app::CurrentClaim* claim)
{
    if (claimTab >= 0) {
        if (app::IMainWindow* main = app::mainWindow()) {
            if (main->CurItemType != app::kViewClaimForm) {
                bool noClaim = false;
                app::FlagScope keep(claim ? claim->blnSkipClaimReload : noClaim, true);
                main->SetItemType(app::kViewClaimForm);
            }
            main->SelectClaimTab(claimTab);
        }
    }
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

} // namespace mFormValidation
