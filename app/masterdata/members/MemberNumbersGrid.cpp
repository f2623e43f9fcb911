#include "app/masterdata/members/MemberNumbersGrid.h"

#include "app/masterdata/members/MemberChecks.h"
#include "app/masterdata/members/MemberStore.h"
#include "app/masterdata/members/MembersEnv.h"
#include "app/masterdata/members/PayerTypeAhead.h"
#include "platform/grid/DataGrid.h"

#include <QVBoxLayout>

namespace members {

MemberNumbersGrid::MemberNumbersGrid(std::function<qint32()> memberId, QWidget* parent)
    : QWidget(parent), memberId_(std::move(memberId)), jsMembersNoXPayers(new grid::DataGrid(this))
{
    jsMembersNoXPayers->setObjectName(QStringLiteral("jsMembersNoXPayers"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(jsMembersNoXPayers);

    using grid::Column;
    QList<Column> columns(kNoColumnCount);
    columns[kNoPayerID] = {.key = "PayerID",
                           .caption = "Payer",
                           .kind = grid::ColumnKind::Number,
                           .width = 180,
                           .dropDown = grid::DropDown::ListOnly,
                           .upperCase = true};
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
    jsMembersNoXPayers->setAllowAddNew(true);
    jsMembersNoXPayers->setAllowDelete(true);
    jsMembersNoXPayers->setWarningHandler(
        [](QWidget* parent, const QString& message) { warn(message, parent); });
    jsMembersNoXPayers->setRowCheck([this](grid::RowUpdate& u) { ValidateMemberNumberRow(u); });

    typeAhead_ = new PayerTypeAhead(jsMembersNoXPayers, kNoPayerID, this);
    typeAhead_->onKeyLogChanged = [this] { blnRowInvalid = false; };
    typeAhead_->onPayerNotFound = [this] {
        blnRowInvalid = true;
        refusal_ = QStringLiteral("Payer not found, please select one from the list.");
    };
    // A refused row the user gave up with Esc no longer stands in the way of Ok.
    connect(jsMembersNoXPayers, &grid::DataGrid::rowEditAbandoned, this,
            [this] { blnRowInvalid = false; });
}

void MemberNumbersGrid::BindMemberNumbersGrid()
{
    jsMembersNoXPayers->setRows(loadNumberRows(sharedConnection(), memberId_()));
}

void MemberNumbersGrid::FilterPayerDropDown(const QString& text)
{
    typeAhead_->FilterPayerDropDown(text);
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
    if (!jsMembersNoXPayers->commitRow())
        return false;
    if (!blnRowInvalid)
        return true;
    // The refusal still stands (a payer typed that is not listed): say so again rather
    // than let Ok do nothing.
    warn(refusal_, this);
    jsMembersNoXPayers->setFocus();
    return false;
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
    typeAhead_->reset();
    const auto text = [&](int c) { return jsMembersNoXPayers->value(u.row, c).toString(); };
    const QVariant payer = jsMembersNoXPayers->value(u.row, kNoPayerID);
    const auto refuse = [&](const QString& message, int column) {
        u.cancel = true;
        u.message = message;
        u.focusColumn = column;
        blnRowInvalid = true;
        refusal_ = message;
    };
    if (payer.isNull() || payer.toString().isEmpty())
        return refuse(QStringLiteral("Please select a valid Payer."), kNoPayerID);
    if (text(kNoMemberNo).trimmed().isEmpty())
        return refuse(QStringLiteral("Please enter a valid Member No."), kNoMemberNo);
    using mFormValidation::RefusedCharsNote;
    if (!mFormValidation::HasOnlyAllowedChars(text(kNoMemberNo)))
        return refuse(QStringLiteral("Invalid characters were found in Member No.") +
                          RefusedCharsNote(text(kNoMemberNo)),
                      kNoMemberNo);
    if (!mFormValidation::HasOnlyAllowedChars(text(kNoGroupNo)))
        return refuse(QStringLiteral("Invalid characters were found in Group No.") +
                          RefusedCharsNote(text(kNoGroupNo)),
                      kNoGroupNo);
    if (!mFormValidation::HasOnlyAllowedChars(text(kNoGroupName)))
        return refuse(QStringLiteral("Invalid characters were found in Group Name.") +
                          RefusedCharsNote(text(kNoGroupName)),
                      kNoGroupName);
    if (jsMembersNoXPayers->value(u.row, kNoRecIndex).isNull())
        jsMembersNoXPayers->setValue(u.row, kNoRecIndex, nextRecIndex());
    // The copy holds every stored row of the member, so it is where a second row for
    // the payer shows, whether stored or added since the editor opened.
    for (int r = 0; r < rowCount(); ++r)
        if (r != u.row &&
            jsMembersNoXPayers->value(r, kNoPayerID).toLongLong() == payer.toLongLong())
            return refuse(
                QStringLiteral("There is already a member number for that payer in the database."),
                kNoPayerID);
    blnRowInvalid = false;
}

} // namespace members
