#pragma once

#include "platform/grid/GridTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
namespace app {
class AppContext;
}
namespace grid {
class DataGrid;
}

namespace members {

// The type-ahead payer drop-down of a grid's payer column: the characters typed into the
// payer cell gather in a hidden key log ("txtKeyLog"), and every change of the log narrows
// the column's choices to the active electronic and paper-claim payers whose name holds
// it. When nothing matches, all active payers come back and the grid is marked red.
// The member numbers grid and the provider editor's plan grid use it alike.
class PayerTypeAhead : public QObject
{
    Q_OBJECT
public:
    // The grid's column `payerColumn` stores Entities.EntityID and shows AccountName.
    PayerTypeAhead(app::AppContext& context, grid::DataGrid* grid, int payerColumn,
                   QWidget* keyLogParent);

    int payerColumn() const { return payerColumn_; }

    // Fills the column's names from every payer and its choices from the active ones
    // whose name contains `text` (bound as a LIKE pattern).
    void FilterPayerDropDown(const QString& text);
    // Clears the key log and offers every active payer again.
    void reset();

    QString keyLog() const;
    QLineEdit* keyLogBox() const { return txtKeyLog; }
    int noMatchMark() const { return noMatchMark_; } // 255 while nothing matches, else 0
    const grid::ValueList& choices() const { return choices_; }

    // Called when the key log changes (the owner clears its row-invalid flag) and when a
    // typed payer is not in the list (the owner sets it).
    std::function<void()> onKeyLogChanged;
    std::function<void()> onPayerNotFound;

private:
    void keyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void setMark(int mark);

    grid::ValueList readPayers(const QString& sql, const QVariantList& params) const;

    app::AppContext& context_;
    QPointer<grid::DataGrid> grid_;
    int payerColumn_;
    QLineEdit* txtKeyLog;
    grid::ValueList choices_;
    int noMatchMark_ = 0;
};

} // namespace members
