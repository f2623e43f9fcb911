#include "app/claims/tracking/TrackingRegistration.h"

#include "app/AppContext.h"
#include "app/MainViews.h"
#include "app/claims/tracking/TrackingView.h"
#include "platform/grid/DataGrid.h"

namespace tracking {

namespace {

// A slot that runs on the view when one exists.
std::function<void()> onView(void (TrackingView::*member)())
{
    return [member] {
        if (TrackingView* view = TrackingView::instance())
            (view->*member)();
    };
}

} // namespace

void registerTrackingViews(app::MainViews& views)
{
    views.trackingView = [](QWidget* parent) -> QWidget* { return new TrackingView(parent); };
    views.clearExpandedGroups = onView(&TrackingView::ClearExpandedGroups);
    views.saveExpandedGroups = onView(&TrackingView::SaveExpandedGroups);
    views.clearTrackingGrid = onView(&TrackingView::ClearTrackingGrid);
    views.loadTrackingGrid = onView(&TrackingView::LoadTrackingGrid);
    views.restoreExpandedGroups = onView(&TrackingView::RestoreExpandedGroups);
    views.trackedClaimId = []() -> qint32 {
        TrackingView* view = TrackingView::instance();
        return view ? view->claimIdAt(view->grid()->currentRow()) : 0;
    };
    views.openTrackedClaim = onView(&TrackingView::OpenTrackedClaim);
    views.deleteTrackedClaim = onView(&TrackingView::DeleteTrackedClaim);
    views.showClaimErrors = onView(&TrackingView::ShowClaimErrors);
    views.markClaimSaved = onView(&TrackingView::MarkClaimSaved);
    views.showBatchProperties = onView(&TrackingView::ShowBatchProperties);
    views.showViewOptions = onView(&TrackingView::ShowViewOptions);
}

void install(app::AppContext& context)
{
    registerTrackingViews(context.views);
}

} // namespace tracking
