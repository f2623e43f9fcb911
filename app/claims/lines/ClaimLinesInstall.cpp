#include "app/claims/lines/ClaimLinesInstall.h"

#include "app/AppContext.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "platform/com/HandlerGuard.h"

#include <QPointer>

#include <memory>

namespace claimlines {

void install(app::AppContext& context)
{
    // The tab the main window hosts; every slot below reaches it through this.
    const auto made = std::make_shared<QPointer<frmTabClaimDetail>>();
    const auto tab = [made]() -> frmTabClaimDetail* { return *made; };

    app::ClaimForm& views = context.claimForm;
    views.claimDetailTab = [&context, made](QWidget* parent) -> QWidget* {
        auto* created = new frmTabClaimDetail(context, parent);
        *made = created;
        return created;
    };
    // A failed load shows the standard error box and leaves the grid as it was.
    views.loadClaimLines = [tab] {
        if (auto* t = tab())
            guardHandler(t, [t] { t->LoadClaimLines(); });
    };
    views.clearClaimLines = [tab] {
        if (auto* t = tab())
            t->ClearClaimLines();
    };
    views.commitClaimLines = [tab] {
        auto* t = tab();
        return t ? t->CommitClaimLines() : true;
    };

    app::ServiceLines& lines = context.serviceLines;
    lines.show = [tab](const claimstore::Claim& claim) {
        if (auto* t = tab())
            t->show(claim);
    };
    lines.collect = [tab](claimstore::Claim& claim) {
        if (auto* t = tab())
            t->collect(claim);
    };
    lines.showChecked = [tab](const claimstore::Claim& claim) {
        if (auto* t = tab())
            t->showChecked(claim);
    };
    lines.lock = [tab](bool readOnly) {
        if (auto* t = tab())
            t->LockClaimDetail(readOnly);
    };
    lines.fieldControl = [tab](const QString& field) -> QWidget* {
        auto* t = tab();
        return t ? t->fieldControl(field) : nullptr;
    };
    lines.hasLines = [tab] {
        auto* t = tab();
        return t && t->hasLines();
    };
    lines.cancelLineChanges = [tab] {
        if (auto* t = tab())
            t->cancelLineChanges();
    };
    lines.linesSaved = [tab](bool ratesLearned) {
        if (auto* t = tab())
            t->linesSaved(ratesLearned);
    };
    lines.grid = [tab]() -> grid::DataGrid* {
        auto* t = tab();
        return t ? t->grid() : nullptr;
    };
}

} // namespace claimlines
