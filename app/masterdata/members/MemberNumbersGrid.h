#pragma once

#include "platform/grid/GridTypes.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace app {
class AppContext;
}
namespace grid {
class DataGrid;
}

namespace members {

class PayerRows;
class PayerTypeAhead;

// The member's numbers per payer ("jsMembersNoXPayers"): a client copy of its
// MemberNoXPayers rows, every finished row checked at once, written when the member is
// saved. Rows added here carry MemberID 0 until then.
class MemberNumbersGrid : public QWidget
{
    Q_OBJECT
public:
    // `memberId` tells the grid whose rows it edits (0 for a member not saved yet).
    MemberNumbersGrid(app::AppContext& context, std::function<qint32()> memberId,
                      QWidget* parent = nullptr);

    grid::DataGrid* grid() const { return jsMembersNoXPayers; }
    PayerTypeAhead* typeAhead() const;

    // Loads the edited member's rows; unsaved changes of the copy are dropped.
    void BindMemberNumbersGrid();
    void FilterPayerDropDown(const QString& text);

    // Adds a "?" row for every payer that has no row in the copy yet.
    void addPendingPayers(const QList<qint32>& payers);

    // Finishes the row in edit (its check included); false, with the reason shown, when it
    // was refused or an earlier refusal still stands.
    bool commitRow();
    bool rowInvalid() const;

    int rowCount() const;
    bool hasUnnumberedRow() const; // a row whose number is still "?"
    qint32 firstPayer() const;     // payer of the first row, 0 when none

    grid::PendingChanges pendingChanges() const;
    void acceptChanges(); // the changes were written

private:
    void ValidateMemberNumberRow(grid::RowUpdate& u);
    int nextRecIndex() const;

    app::AppContext& context_;
    std::function<qint32()> memberId_;
    grid::DataGrid* jsMembersNoXPayers;
    PayerRows* rows_;
};

} // namespace members
