#include "app/masterdata/members/MemberNumbersGrid.h"

#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/MemberStore.h"
#include "app/masterdata/members/PayerRows.h"
#include "app/masterdata/members/PayerTypeAhead.h"
#include "platform/grid/DataGrid.h"

#include <QVBoxLayout>

namespace members {

MemberNumbersGrid::MemberNumbersGrid(app::AppContext& context, std::function<qint32()> memberId,
                                     QWidget* parent)
    : QWidget(parent), context_(context), memberId_(std::move(memberId)),
      jsMembersNoXPayers(new grid::DataGrid(this))
{
    jsMembersNoXPayers->setObjectName(QStringLiteral("jsMembersNoXPayers"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(jsMembersNoXPayers);

    using grid::Column;
    QList<Column> columns(kNoColumnCount);
    columns[kNoPayerID] = PayerRows::payerColumn();
    columns[kNoMemberID] = {.key = "MemberID",
                            .caption = "MemberID",
                            .kind = grid::ColumnKind::Number,
                            .visible = false,
                            .defaultValue = 0};
    columns[kNoMemberNo] = {.key = "MemberNo",
                            .caption = "Member No.",
                            .width = 110,
                            .upperCase = true,
                            .maxLength = 80};
    columns[kNoGroupNo] = {
        .key = "GroupNo", .caption = "Group No.", .width = 90, .upperCase = true, .maxLength = 20};
    columns[kNoRecIndex] = {.key = "RecIndex",
                            .caption = "RecIndex",
                            .kind = grid::ColumnKind::Number,
                            .visible = false};
    columns[kNoGroupName] = {
        .key = "GroupName", .caption = "Group Name", .width = 140, .upperCase = true};
    columns[kNoRowKey] = {
        .key = "RowKey", .caption = "RowKey", .kind = grid::ColumnKind::Number, .visible = false};
    jsMembersNoXPayers->setColumns(columns);
    rows_ = new PayerRows(context, jsMembersNoXPayers, kNoPayerID, this,
                          [this](grid::RowUpdate& u) { ValidateMemberNumberRow(u); });
}

PayerTypeAhead* MemberNumbersGrid::typeAhead() const
{
    return rows_->typeAhead();
}

bool MemberNumbersGrid::rowInvalid() const
{
    return rows_->rowInvalid();
}

void MemberNumbersGrid::BindMemberNumbersGrid()
{
    jsMembersNoXPayers->setRows(loadNumberRows(openConnection(context_), memberId_()));
}

void MemberNumbersGrid::FilterPayerDropDown(const QString& text)
{
    rows_->typeAhead()->FilterPayerDropDown(text);
}

void MemberNumbersGrid::addPendingPayers(const QList<qint32>& payers)
{
    grid::GridModel* m = jsMembersNoXPayers->model();
    for (const qint32 payer : payers) {
        if (m->findRow(kNoPayerID, QVariant(qlonglong(payer))) >= 0)
            continue;
        QVariantList row(kNoColumnCount);
        row[kNoPayerID] = qlonglong(payer);
        row[kNoMemberID] = 0;
        row[kNoMemberNo] = QStringLiteral("?");
        row[kNoGroupNo] = QString("");
        row[kNoRecIndex] = nextRecIndex();
        row[kNoGroupName] = QString("");
        m->addRow(row);
    }
}

int MemberNumbersGrid::nextRecIndex() const
{
    // One more than the rows, and above every index in use, so the rows stay apart.
    int next = rowCount() + 1;
    for (int r = 0; r < rowCount(); ++r)
        next = std::max(next, jsMembersNoXPayers->value(r, kNoRecIndex).toInt() + 1);
    return next;
}

bool MemberNumbersGrid::commitRow()
{
    return rows_->commitRow();
}

int MemberNumbersGrid::rowCount() const
{
    return jsMembersNoXPayers->rowCount();
}

bool MemberNumbersGrid::hasUnnumberedRow() const
{
    for (int r = 0; r < rowCount(); ++r)
        if (jsMembersNoXPayers->value(r, kNoMemberNo).toString() == QLatin1String("?"))
            return true;
    return false;
}

qint32 MemberNumbersGrid::firstPayer() const
{
    return rowCount() > 0 ? jsMembersNoXPayers->value(0, kNoPayerID).toInt() : 0;
}

grid::PendingChanges MemberNumbersGrid::pendingChanges() const
{
    return jsMembersNoXPayers->pendingChanges();
}

void MemberNumbersGrid::acceptChanges()
{
    jsMembersNoXPayers->model()->acceptPendingChanges();
}

void MemberNumbersGrid::ValidateMemberNumberRow(grid::RowUpdate& u)
{
    if (!rows_->checkPayer(u))
        return;
    const auto text = [&](int c) { return jsMembersNoXPayers->value(u.row, c).toString(); };
    if (text(kNoMemberNo).trimmed().isEmpty())
        return rows_->refuse(u, QStringLiteral("Please enter a valid Member No."), kNoMemberNo);
    if (!rows_->checkAllowedChars(u, {{text(kNoMemberNo), kNoMemberNo, "Member No"},
                                      {text(kNoGroupNo), kNoGroupNo, "Group No"},
                                      {text(kNoGroupName), kNoGroupName, "Group Name"}}))
        return;
    if (jsMembersNoXPayers->value(u.row, kNoRecIndex).isNull())
        jsMembersNoXPayers->setValue(u.row, kNoRecIndex, nextRecIndex());
    // The copy holds every stored row of the member, so it is where a second row for
    // the payer shows, whether stored or added since the editor opened.
    const qlonglong payer = jsMembersNoXPayers->value(u.row, kNoPayerID).toLongLong();
    for (int r = 0; r < rowCount(); ++r)
        if (r != u.row && jsMembersNoXPayers->value(r, kNoPayerID).toLongLong() == payer)
            return rows_->refuse(
                u,
                QStringLiteral("There is already a member number for that payer in the database."),
                kNoPayerID);
    rows_->accept();
}

} // namespace members
