#include "app/claims/lines/ClaimLinesInstall.h"

#include "app/AppContext.h"
#include "app/MainViews.h"
#include "app/claims/lines/ClaimLinesApi.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "app/claims/lines/mProcedureRates.h"
#include "platform/com/HandlerGuard.h"

#include <QPointer>

#include <memory>

namespace claimlines {

void install(app::AppContext& context)
{
    // The tab the main window hosts; every slot below reaches it through this.
    const auto made = std::make_shared<QPointer<frmTabClaimDetail>>();
    const auto tab = [made]() -> frmTabClaimDetail* { return *made; };

    app::MainViews& views = context.views;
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
        return t ? t->jsDetail : nullptr;
    };
    s.loadClaimLines = views.loadClaimLines;
    s.clearClaimLines = views.clearClaimLines;
    s.commitClaimLines = views.commitClaimLines;
    s.writeClaimLines = [tab](db::Connection& conn) {
        if (auto* t = tab())
            t->WriteClaimLines(conn);
    };
    s.claimLinesSaved = [tab](bool ratesLearned) {
        if (auto* t = tab())
            t->ClaimLinesSaved(ratesLearned);
    };
    s.learnProcedureRates = [](db::Connection& conn, qint32 claimId, qint32 payerId) {
        return mProcedureRates::LearnProcedureRates(conn, claimId, payerId);
    };
    s.recalcTotalCharge = [tab] {
        if (auto* t = tab())
            t->RecalcTotalCharge();
    };
    s.permanentMissingTeeth = [tab] {
        auto* t = tab();
        return t ? t->PermanentMissingTeeth() : QString("");
    };
    s.primaryMissingTeeth = [tab] {
        auto* t = tab();
        return t ? t->PrimaryMissingTeeth() : QString("");
    };
    s.setPermanentMissingTeeth = [tab](const QString& list) {
        if (auto* t = tab())
            t->SetPermanentMissingTeeth(list);
    };
    s.setPrimaryMissingTeeth = [tab](const QString& list) {
        if (auto* t = tab())
            t->SetPrimaryMissingTeeth(list);
    };
    s.lockClaimDetail = [tab](bool readOnly) {
        if (auto* t = tab())
            t->LockClaimDetail(readOnly);
    };
    s.cancelGridUpdate = [tab] {
        auto* t = tab();
        return t && t->blnCancelGridUpdate;
    };
}

} // namespace claimlines
