#include "app/masterdata/members/PayerTypeAhead.h"

#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/SearchText.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace members {

namespace {

const QString kPayerSql = QStringLiteral(
    "SELECT EntityID AS Identifier, AccountName as Name FROM Entities "
    "WHERE IdentifierCode IN ('I', 'M') AND Active <> 0 AND AccountName LIKE ? ESCAPE '\\' "
    "ORDER BY AccountName ASC");

bool isLoggedChar(QChar c)
{
    static const QString extra = QStringLiteral(" =#/.,:;()-_+%$@");
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || extra.contains(c);
}

} // namespace

grid::ValueList PayerTypeAhead::readPayers(const QString& sql, const QVariantList& params) const
{
    grid::ValueList list;
    const db::Recordset rs = openConnection(context_).query(sql, params);
    for (int r = 0; r < rs.recordCount(); ++r)
        list.append({rs.at(r, "Identifier").toLongLong(), rs.textAt(r, "Name")});
    return list;
}

PayerTypeAhead::PayerTypeAhead(app::AppContext& context, grid::DataGrid* grid, int payerColumn,
                               QWidget* keyLogParent)
    : QObject(grid), context_(context), grid_(grid), payerColumn_(payerColumn),
      txtKeyLog(new QLineEdit(keyLogParent))
{
    txtKeyLog->setObjectName(QStringLiteral("txtKeyLog"));
    txtKeyLog->setVisible(false);
    connect(txtKeyLog, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (onKeyLogChanged)
            onKeyLogChanged();
        FilterPayerDropDown(text);
    });
    connect(grid, &grid::DataGrid::keyDown, this, &PayerTypeAhead::keyDown);
    connect(grid, &grid::DataGrid::notInList, this, [this](int, int column, const QString&) {
        if (column != payerColumn_)
            return;
        warn(context_, QStringLiteral("Payer not found, please select one from the list."), grid_);
        if (onPayerNotFound)
            onPayerNotFound();
    });
}

void PayerTypeAhead::FilterPayerDropDown(const QString& text)
{
    // Names of every payer, so stored rows of a payer made inactive still show it; read
    // again whenever the full list is asked for.
    if (text.isEmpty())
        grid_->setValueList(payerColumn_,
                            readPayers(QStringLiteral("SELECT EntityID AS Identifier, AccountName "
                                                      "AS Name FROM Entities WHERE IdentifierCode "
                                                      "IN ('I', 'M') ORDER BY AccountName ASC"),
                                       {}));
    choices_ = readPayers(kPayerSql, {containsPattern(text)});
    if (!text.isEmpty() && choices_.isEmpty()) {
        choices_ = readPayers(kPayerSql, {QStringLiteral("%")});
        setMark(255);
    } else {
        setMark(0);
    }
    grid_->setChoiceList(payerColumn_, choices_);
}

void PayerTypeAhead::reset()
{
    if (txtKeyLog->text().isEmpty())
        FilterPayerDropDown(QString());
    else
        txtKeyLog->clear();
}

QString PayerTypeAhead::keyLog() const
{
    return txtKeyLog->text();
}

void PayerTypeAhead::setMark(int mark)
{
    noMatchMark_ = mark;
    if (QAbstractItemView* v = grid_->view())
        v->setStyleSheet(mark == 255 ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
}

void PayerTypeAhead::keyDown(int key, Qt::KeyboardModifiers, const QString& text)
{
    QString log = txtKeyLog->text();
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        txtKeyLog->clear();
        return;
    case Qt::Key_Delete:
        if (!log.isEmpty())
            txtKeyLog->setText(log.chopped(1));
        return;
    default:
        break;
    }
    if (grid_->currentColumn() != payerColumn_)
        return;
    if (key == Qt::Key_Backspace) {
        if (!log.isEmpty())
            txtKeyLog->setText(log.chopped(1));
        return;
    }
    if (text.size() != 1)
        return;
    const QChar c = text.at(0).toUpper();
    if (isLoggedChar(c))
        txtKeyLog->setText(log + c);
}

} // namespace members
