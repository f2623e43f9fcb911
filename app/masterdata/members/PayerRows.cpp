#include "app/masterdata/members/PayerRows.h"

#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/PayerTypeAhead.h"
#include "platform/grid/DataGrid.h"

namespace members {

PayerRows::PayerRows(app::AppContext& context, grid::DataGrid* grid, int payerColumn,
                     QWidget* keyLogParent, grid::RowCheck rowCheck,
                     grid::BeforeDelete beforeDelete)
    : QObject(grid), context_(context), grid_(grid),
      typeAhead_(new PayerTypeAhead(context, grid, payerColumn, keyLogParent))
{
    makeEditableGrid(grid, context, std::move(rowCheck), std::move(beforeDelete));
    typeAhead_->onKeyLogChanged = [this] { invalid_ = false; };
    typeAhead_->onPayerNotFound = [this] {
        invalid_ = true;
        refusal_ = QStringLiteral("Payer not found, please select one from the list.");
    };
    // A refused row the user gave up with Esc no longer stands in the way of Ok.
    connect(grid, &grid::DataGrid::rowEditAbandoned, this, [this] { invalid_ = false; });
}

grid::Column PayerRows::payerColumn()
{
    return {.key = "PayerID",
            .caption = "Payer",
            .kind = grid::ColumnKind::Number,
            .width = 180,
            .dropDown = grid::DropDown::ListOnly,
            .upperCase = true};
}

void PayerRows::refuse(grid::RowUpdate& u, const QString& message, int column)
{
    u.cancel = true;
    u.message = message;
    u.focusColumn = column;
    invalid_ = true;
    refusal_ = message;
}

bool PayerRows::checkPayer(grid::RowUpdate& u)
{
    typeAhead_->reset();
    const QVariant payer = grid_->value(u.row, typeAhead_->payerColumn());
    if (!payer.isNull() && !payer.toString().isEmpty())
        return true;
    refuse(u, QStringLiteral("Please select a valid Payer."), typeAhead_->payerColumn());
    return false;
}

bool PayerRows::checkAllowedChars(grid::RowUpdate& u, std::initializer_list<Text> texts)
{
    for (const Text& t : texts) {
        if (mFormValidation::HasOnlyAllowedChars(t.text))
            continue;
        refuse(u,
               QStringLiteral("Invalid characters were found in ") + QLatin1String(t.label) +
                   QLatin1Char('.') + mFormValidation::RefusedCharsNote(t.text),
               t.column);
        return false;
    }
    return true;
}

bool PayerRows::commitRow()
{
    if (!grid_->commitRow())
        return false;
    if (!invalid_)
        return true;
    // The refusal still stands (a payer typed that is not listed): say so again rather
    // than let Ok do nothing.
    warn(context_, refusal_, grid_->parentWidget());
    grid_->setFocus();
    return false;
}

} // namespace members
