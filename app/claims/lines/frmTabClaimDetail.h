#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace app {
class AppContext;
}
namespace claimstore {
struct Claim;
struct ServiceLine;
using ServiceLines = std::vector<ServiceLine>;
} // namespace claimstore
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
namespace db {
class Connection;
}
namespace grid {
class DataGrid;
struct CellUpdate;
struct RowUpdate;
} // namespace grid

// The claim detail tab ("Claim Detail"): missing teeth, the service-line grid "jsDetail"
// of up to 50 lines with its cell and row checks, and the amounts. Line edits stay in the
// grid until the claim save writes the lines it collected inside its transaction. Grid
// columns are the 0-based indexes of LineColumns.h.
class frmTabClaimDetail : public QWidget
{
    Q_OBJECT
public:
    explicit frmTabClaimDetail(app::AppContext& context, QWidget* parent = nullptr);
    ~frmTabClaimDetail() override;

    // The claim's values into the controls, its lines (when it carries them) into the grid
    // with the total after them; and the controls' values and the grid's lines, numbered
    // 1..n, into the claim.
    using QWidget::show;
    void show(const claimstore::Claim& claim);
    void collect(claimstore::Claim& claim) const;
    // The texts the claim check trimmed or emptied, back into their boxes.
    void showChecked(const claimstore::Claim& claim);
    // The control that shows a field the claim check named; nullptr when none.
    QWidget* fieldControl(const QString& field) const;
    // The grid holds a line or a pending change of one.
    bool hasLines() const;
    // Every pending line change is dropped.
    void cancelLineChanges();
    // The claim was saved with the collected lines: they are numbered as written, nothing
    // is pending any more, and with ratesLearned their rate ids are gone, as the learning
    // emptied them in the database.
    void linesSaved(bool ratesLearned);

    static constexpr int kMaxLines = 50;
    static constexpr int kPermanentTeeth = 32;
    static constexpr int kPrimaryTeeth = 20;

    // True when the row check refused the last row write.
    bool blnCancelGridUpdate = false;

    // The lines of the current claim (lngCurClaimID) from the database; the total follows.
    void LoadClaimLines();
    void ClearClaimLines();
    // Writes the row in edit into the grid's rows; false when its row check refused it.
    bool CommitClaimLines();
    void RecalcTotalCharge();

    QString PermanentMissingTeeth() const;
    QString PrimaryMissingTeeth() const;
    void SetPermanentMissingTeeth(const QString& list);
    void SetPrimaryMissingTeeth(const QString& list);
    void LockClaimDetail(bool readOnly);

    // The cell of the current row in `column` takes the named style ("Red", "" clears).
    void SetLineCellStyle(int column, const QString& styleName);
    // A new current row gets its ClaimID and the next LineID.
    void AssignLineKeys();
    // The procedure-code ("P") or modifier ("M") picker for the current cell.
    void ShowProcCodeLookup(const QString& procType);
    void SetLineColumnsSizable(bool sizable);
    // Prices the current line from the fee schedule.
    void ApplyProcedureRate();

    // Event handlers, public so the tests drive them as the events do.
    void jsDetail_KeyDown(int key);
    void jsDetail_ButtonClick(int row, int column);
    void txtAmountPaid_LostFocus();
    void txtOtherFee_LostFocus();

    // The service-line grid, for the other tabs' value lists and service dates.
    grid::DataGrid* grid() const { return jsDetail; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The program's shared connection; MvError when it is not open.
    db::Connection& connection() const;
    // The claim is one of actual services, as the other information tab says.
    bool isActualServices() const;
    // The payer (PayerID) of a primary plan (PayerInfoID as text); 0 when it is unknown.
    qint32 payerIdOfPlan(const QString& plan) const;

    void buildTeeth();
    void buildGrid();
    void buildAmounts();
    void connectHandlers();
    void placeHeaderLabels();

    void showLines(const claimstore::ServiceLines& lines);
    claimstore::ServiceLine lineOfRow(int row) const;
    void CheckLineCell(grid::CellUpdate& u);
    void CheckLineRow(grid::RowUpdate& u);
    void OnLineCellUpdated(int row, int column);
    void assignLineKeys(int row);
    void applyProcedureRate(int row);
    void setCellStyle(int row, int column, const QString& styleName);
    void renumberLines();
    bool amountCheck(QLineEdit* box);
    int targetRow() const;

    QGroupBox* fraPermanent;
    QCheckBox* chkPermanentMissingTeeth[kPermanentTeeth];
    QGroupBox* fraPrimary;
    QCheckBox* chkPrimaryMissingTeeth[kPrimaryTeeth];
    QWidget* fraGridHeader; // the band of header labels above the grid
    QLabel* lblServiceDate;
    QLabel* lblOralArea;
    QLabel* lblTooth;
    QLabel* lblToothSurface;
    QLabel* lblProcedure;
    QLabel* lblModifiers;
    QLabel* lblPlacementStatus;
    QLabel* lblQuantity;
    QLabel* lblRate;
    QLabel* lblCharges;
    grid::DataGrid* jsDetail;
    QGroupBox* fraAmounts;
    QLineEdit* txtTotalCharge;
    QLineEdit* txtOtherFee;
    QLineEdit* txtAmountPaid;
    QLineEdit* txtBalanceDue;

    app::AppContext& context_;
    bool blnApplyingRate = false;
    bool inAmountCheck_ = false;
    bool columnsSizable_ = false;
};
