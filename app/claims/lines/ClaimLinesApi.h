#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class frmTabClaimDetail;
namespace db {
class Connection;
}
namespace grid {
class DataGrid;
}

// How the claim save, the claim load and the other claim tabs reach the service lines
// without linking this library. Header-only, like app::mainViews(). Everything runs on
// the user-interface thread.
namespace claimlines {

// Filled by install(); empty until then. The slots work on the claim detail tab that the
// part's factory made last, and do nothing while none exists.
struct LinesServices
{
    // The claim detail tab, nullptr while none exists.
    std::function<frmTabClaimDetail*()> tab;
    // The service-line grid "jsDetail", nullptr while none exists: the other tabs fill its
    // value lists and clear its service dates.
    std::function<grid::DataGrid*()> grid;
    // Binds the grid to the current claim's stored lines and recomputes the total.
    std::function<void()> loadClaimLines;
    // The grid holds no rows (leaving the claim view).
    std::function<void()> clearClaimLines;
    // Writes the row in edit into the grid's rows; false when its row check refused it.
    std::function<bool()> commitClaimLines;
    // Inside the caller's open transaction: writes the grid's added, changed and deleted
    // lines, numbered 1..n. MvError on failure; the grid keeps its changes pending.
    std::function<void(db::Connection& conn)> writeClaimLines;
    // After that transaction committed: nothing is pending any more; with ratesLearned the
    // lines' rate ids are gone, as the learning emptied them in the database.
    std::function<void(bool ratesLearned)> claimLinesSaved;
    // Inside the caller's open transaction, after the lines were written: the fee
    // schedule learns from the claim's lines. Reports its own failure in the error box,
    // undoes only its own writes and returns false; never throws.
    std::function<bool(db::Connection& conn, qint32 claimId, qint32 payerId)> learnProcedureRates;
    // The Total Charge box from the grid's lines.
    std::function<void()> recalcTotalCharge;
    // Missing-teeth lists of the tab's check boxes (PermanentMissingTeeth,
    // PrimaryMissingTeeth) and back.
    std::function<QString()> permanentMissingTeeth;
    std::function<QString()> primaryMissingTeeth;
    std::function<void(const QString& list)> setPermanentMissingTeeth;
    std::function<void(const QString& list)> setPrimaryMissingTeeth;
    // The read-only lock of the tab: missing teeth, Other Fee(s), Amount Paid and the
    // grid's permissions to add, edit and delete rows.
    std::function<void(bool readOnly)> lockClaimDetail;
    // blnCancelGridUpdate of frmTabClaimDetail.
    std::function<bool()> cancelGridUpdate;
};

inline LinesServices& linesServices()
{
    static LinesServices services;
    return services;
}

// The claim detail tab, nullptr while none exists.
inline frmTabClaimDetail* claimDetailTab()
{
    const auto& tab = linesServices().tab;
    return tab ? tab() : nullptr;
}

} // namespace claimlines
