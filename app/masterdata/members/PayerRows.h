#pragma once

#include "platform/grid/GridTypes.h"

#include <QObject>
#include <QString>

#include <initializer_list>

namespace app {
class AppContext;
}
namespace grid {
class DataGrid;
}

namespace members {

class PayerTypeAhead;

// A grid whose rows each name a payer and carry the numbers the practice has at it: the
// member's numbers per payer and a provider's payer plans. It is editable, its payer column
// types ahead, and a refused row stays refused (Ok says so again) until the user changes
// the typed payer, gives the row up with Esc or the row passes its check.
class PayerRows : public QObject
{
    Q_OBJECT
public:
    // `rowCheck` is the owner's check of a finished row; it starts with checkPayer().
    PayerRows(app::AppContext& context, grid::DataGrid* grid, int payerColumn,
              QWidget* keyLogParent, grid::RowCheck rowCheck, grid::BeforeDelete beforeDelete = {});

    // The payer column: Entities.EntityID shown by name, chosen from the list only.
    static grid::Column payerColumn();

    PayerTypeAhead* typeAhead() const { return typeAhead_; }
    bool rowInvalid() const { return invalid_; }

    // The start of every row check: the key log goes and the row must name a payer.
    bool checkPayer(grid::RowUpdate& u);
    // One text of the row that the claim file must be able to carry.
    struct Text
    {
        QString text;
        int column;
        const char* label; // "Invalid characters were found in <label>."
    };
    // Refuses the row at the first text with a character outside the allowed ones.
    bool checkAllowedChars(grid::RowUpdate& u, std::initializer_list<Text> texts);
    // Refuses the row with `message`, the cell of `column` to be corrected.
    void refuse(grid::RowUpdate& u, const QString& message, int column);
    // The row passed its check.
    void accept() { invalid_ = false; }

    // Finishes the row in edit (its check included); false, with the reason shown, when it
    // was refused or an earlier refusal still stands.
    bool commitRow();

private:
    app::AppContext& context_;
    grid::DataGrid* grid_;
    PayerTypeAhead* typeAhead_;
    bool invalid_ = false;
    QString refusal_; // why the row was refused last
};

} // namespace members
