#include "app/claims/lines/ClaimLinesInstall.h"

#include "app/AppContext.h"
#include "app/Forms.h"
#include "app/MainViews.h"
#include "app/claims/lines/ClaimLinesApi.h"
#include "app/claims/lines/frmTabClaimDetail.h"
#include "app/claims/lines/mProcedureRates.h"
#include "platform/com/HandlerGuard.h"

namespace claimlines {

namespace {

frmTabClaimDetail* tab()
{
    return app::forms().claimDetail;
}

} // namespace

void installClaimLines(app::MainViews& views)
{
    views.claimDetailTab = [](QWidget* parent) -> QWidget* {
        return new frmTabClaimDetail(parent);
    };
    // A failed load shows the standard error box and leaves the grid as it was.
    views.loadClaimLines = [] {
        if (auto* t = tab())
            guardHandler(t, [t] { t->LoadClaimLines(); });
    };
    views.clearClaimLines = [] {
        if (auto* t = tab())
            t->ClearClaimLines();
    };
    views.commitClaimLines = [] {
        auto* t = tab();
        return t ? t->CommitClaimLines() : true;
    };

    auto& s = linesServices();
    s.grid = []() -> grid::DataGrid* {
        auto* t = tab();
        return t ? t->jsDetail : nullptr;
    };
    s.loadClaimLines = views.loadClaimLines;
    s.clearClaimLines = views.clearClaimLines;
    s.commitClaimLines = views.commitClaimLines;
    s.writeClaimLines = [](db::Connection& conn) {
        if (auto* t = tab())
            t->WriteClaimLines(conn);
    };
    s.claimLinesSaved = [](bool ratesLearned) {
        if (auto* t = tab())
            t->ClaimLinesSaved(ratesLearned);
    };
    s.learnProcedureRates = [](db::Connection& conn, qint32 claimId, qint32 payerId) {
        return mProcedureRates::LearnProcedureRates(conn, claimId, payerId);
    };
    s.recalcTotalCharge = [] {
        if (auto* t = tab())
            t->RecalcTotalCharge();
    };
    s.permanentMissingTeeth = [] {
        auto* t = tab();
        return t ? t->PermanentMissingTeeth() : QString("");
    };
    s.primaryMissingTeeth = [] {
        auto* t = tab();
        return t ? t->PrimaryMissingTeeth() : QString("");
    };
    s.setPermanentMissingTeeth = [](const QString& list) {
        if (auto* t = tab())
            t->SetPermanentMissingTeeth(list);
    };
    s.setPrimaryMissingTeeth = [](const QString& list) {
        if (auto* t = tab())
            t->SetPrimaryMissingTeeth(list);
    };
    s.lockClaimDetail = [](bool readOnly) {
        if (auto* t = tab())
            t->LockClaimDetail(readOnly);
    };
    s.cancelGridUpdate = [] {
        auto* t = tab();
        return t && t->blnCancelGridUpdate;
    };
}

void install(app::AppContext& context)
{
    installClaimLines(context.views);
}

} // namespace claimlines
