#pragma once

#include <QHash>
#include <QPoint>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
namespace app {
class AppContext;
}
namespace db {
class Connection;
}
namespace grid {
class DataGrid;
}

namespace tracking {
// The program's shared connection, opened from the connection string when the main
// window has not opened it yet.
db::Connection& connection(app::AppContext& context);
} // namespace tracking

// The claims-tracking view: every claim of every batch in the read-only grid "jsBatches",
// grouped by batch number, with its popup menu and the windows it opens. The main window
// hosts one inside fraClaimBatches and reaches it through the slots its part installs.
class TrackingView : public QWidget
{
    Q_OBJECT
public:
    // Columns of jsBatches, in the order they are shown.
    enum Col {
        colBatchID,
        colClaimID,
        colBatchNumber,
        colInterchange,
        colClaimNumber,
        colCreationDate,
        colPayerName,
        colPatientName,
        colClaimTotal,
        colUsername,
        colStatus,
        colErrors,
        colHasFileReport,
        colQueued, // hidden: 1 while the batch's document waits in the outbox
        colCount
    };

    explicit TrackingView(app::AppContext& context, QWidget* parent = nullptr);
    ~TrackingView() override;

    grid::DataGrid* grid() const { return jsBatches; }

    // Fills the grid from the tracking query and writes the claim count; on an error the
    // grid keeps what it had and the error box says why.
    void LoadTrackingGrid();
    void ClearTrackingGrid();
    void SaveExpandedGroups();
    void RestoreExpandedGroups();
    void ClearExpandedGroups();

    // On the current row (commands 111, 112, 114, 115, 116); nothing on a group row.
    void OpenTrackedClaim();
    void DeleteTrackedClaim();
    void ShowClaimErrors();
    void MarkClaimSaved();
    void ShowBatchProperties();
    // The view options window, modal; the main window shows the view again afterwards.
    void ShowViewOptions();

    void ShowBatchFileReport(qint32 batchId);
    void ShowStatusDescription(const QString& status);

    // The popup menu of a claim row: ids 111 to 116 as the command bars name them.
    // Tests replace how it is shown; the runner returns the chosen action or nullptr.
    using PopupRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
    static void setPopupRunner(PopupRunner runner);
    // The pause after marking a claim saved (500 ms); tests shorten it.
    static void setResendPause(int milliseconds);

    // The claim of a source row; 0 when the row has none.
    qint32 claimIdAt(int row) const;
    qint32 batchIdAt(int row) const;

private:
    void setUpGrid();
    void openClaim(qint32 claimId);
    void deleteClaim(qint32 claimId);
    void showClaimErrors(qint32 claimId);
    void markClaimSaved(qint32 claimId);
    void showBatchProperties(qint32 batchId);
    void showPopup(int row, const QPoint& globalPos);
    void onCellClicked(int row, int column);
    // The status a row shows: "Q" for a waiting claim whose document is still queued.
    QString shownStatus(int row, const QVariant& status) const;
    QString groupCaption(const QString& own, const QList<int>& rows) const;
    QString styleOf(int row, int column) const;
    void openGroupsOfNews();

    app::AppContext& context_;
    grid::DataGrid* jsBatches;
    QVariantList rememberedGroups_;
    QVariant rememberedKey_;
    int rememberedRow_ = -1;
    bool remembered_ = false;
    // The status of every claim at the last load: a group opens when it holds a claim
    // that changed since, or, seen for the first time, one that still needs the user.
    QHash<qint32, QString> seenStatus_;
};
