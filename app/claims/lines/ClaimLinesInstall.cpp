#include "app/claims/lines/ClaimLinesInstall.h"

#include "app/AppContext.h"
#include "app/claims/lines/ClaimLinesApi.h"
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

    auto& s = linesServices();
    s.tab = tab;
    s.grid = [tab]() -> grid::DataGrid* {
        auto* t = tab();
        return t ? t->grid() : nullptr;
    };
}

} // namespace claimlines
