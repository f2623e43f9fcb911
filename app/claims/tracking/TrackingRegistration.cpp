#include "app/claims/tracking/TrackingRegistration.h"

#include "app/AppContext.h"
#include "app/claims/tracking/TrackingView.h"
#include "platform/grid/DataGrid.h"

#include <QPointer>

#include <memory>

namespace tracking {

void install(app::AppContext& context)
{
    // The view the main window hosts; its slots below reach it through this.
    const auto view = std::make_shared<QPointer<TrackingView>>();
    const auto onView = [view](void (TrackingView::*member)()) -> std::function<void()> {
        return [view, member] {
            if (TrackingView* v = *view)
                (v->*member)();
        };
    };

    app::Tracking& views = context.tracking;
    views.trackingView = [&context, view](QWidget* parent) -> QWidget* {
        auto* created = new TrackingView(context, parent);
        *view = created;
        return created;
    };
    views.clearExpandedGroups = onView(&TrackingView::ClearExpandedGroups);
    views.saveExpandedGroups = onView(&TrackingView::SaveExpandedGroups);
    views.clearTrackingGrid = onView(&TrackingView::ClearTrackingGrid);
    views.loadTrackingGrid = onView(&TrackingView::LoadTrackingGrid);
    views.restoreExpandedGroups = onView(&TrackingView::RestoreExpandedGroups);
    views.trackedClaimId = [view]() -> qint32 {
        TrackingView* v = *view;
        return v ? v->claimIdAt(v->grid()->currentRow()) : 0;
    };
    views.openTrackedClaim = onView(&TrackingView::OpenTrackedClaim);
    views.deleteTrackedClaim = onView(&TrackingView::DeleteTrackedClaim);
    views.showClaimErrors = onView(&TrackingView::ShowClaimErrors);
    views.markClaimSaved = onView(&TrackingView::MarkClaimSaved);
    views.showBatchProperties = onView(&TrackingView::ShowBatchProperties);
    views.showViewOptions = onView(&TrackingView::ShowViewOptions);
}

} // namespace tracking
