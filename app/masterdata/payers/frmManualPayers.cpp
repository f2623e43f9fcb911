#include "app/masterdata/payers/frmManualPayers.h"

#include "app/AppContext.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/payers/PaperPayerStore.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"
#include "platform/text/TimeStamp.h"
#include "ui/controls/DialogButtons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using payers::PaperPayer;

namespace {

QLabel* infoLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

void showError(const QString& source, const MvError& e, QWidget* parent)
{
    mCommon::ShowErrorMessage(0, source, e.description(), QString(), msgbox::vbCritical, parent);
}

} // namespace

frmManualPayers::frmManualPayers(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    members::setUpWindow(this, QStringLiteral("frmManualPayers"),
                         QStringLiteral("Paper Claims Payers Management"));

    auto* main = new QVBoxLayout(this);
    lblInfo1 = infoLabel(this, "lblInfo1",
                         QStringLiteral("You can configure \"Paper Claims Payers\" for insurance "
                                        "companies which does not currently support electronic "
                                        "transmission of claims."));
    lblInfo2 = infoLabel(
        this, "lblInfo2",
        QStringLiteral("Claims created for these payers will not be included for transmission "
                       "when using the \"Send/Receive\" button. These claims must be printed "
                       "after they have been saved."));
    lblInfo3 = infoLabel(this, "lblInfo3",
                         QStringLiteral("Send the printed form to the payer by using the "
                                        "previously agreed method for sending paper claims."));
    main->addWidget(lblInfo1);
    main->addWidget(lblInfo2);
    main->addWidget(lblInfo3);

    fraPayers = new QFrame(this);
    fraPayers->setObjectName(QStringLiteral("fraPayers"));
    fraPayers->setFrameShape(QFrame::StyledPanel);
    auto* frame = new QVBoxLayout(fraPayers);
    jsPayers = new grid::DataGrid(fraPayers);
    jsPayers->setObjectName(QStringLiteral("jsPayers"));
    jsPayers->setMinimumSize(860, 260);
    frame->addWidget(jsPayers);
    main->addWidget(fraPayers, 1);

    using grid::Column;
    using grid::ColumnKind;
    const auto hidden = [](const char* key) {
        return Column{
            .key = QString::fromLatin1(key), .caption = QString::fromLatin1(key), .visible = false};
    };
    QList<Column> columns(kColumnCount);
    columns[kEntityID] = {
        .key = "EntityID", .caption = "EntityID", .kind = ColumnKind::Number, .visible = false};
    columns[kIdentifier] = {.key = "Identifier", .caption = "Identifier", .width = 100};
    columns[kName] = {.key = "Name", .caption = "Payer Name", .width = 180};
    columns[kAddress1] = {.key = "AddressLine1", .caption = "Address Line 1", .width = 150};
    columns[kAddress2] = {.key = "AddressLine2", .caption = "Address Line 2", .width = 110};
    columns[kCity] = {.key = "City", .caption = "City", .width = 100};
    columns[kState] = {.key = "State", .caption = "State", .width = 45};
    columns[kZip] = {.key = "Zip", .caption = "Zip", .width = 70};
    columns[kActive] = {.key = "Active",
                        .caption = "Active",
                        .kind = ColumnKind::Check,
                        .width = 50,
                        .defaultValue = 1};
    columns[kEntityTypeID] = hidden("EntityTypeID");
    columns[kIdentifierCode] = hidden("IdentifierCode");
    columns[kIdentifierType] = hidden("IdentifierType");
    columns[kApplicationID] = hidden("ApplicationID");
    columns[kETIN] = hidden("ETIN");
    columns[kStrName] = hidden("StrName");
    columns[kLastName] = hidden("LastName");
    columns[kCreationDate] = hidden("CreationDate");
    columns[kLastUpdate] = hidden("LastUpdate");
    jsPayers->setColumns(columns);
    jsPayers->setKeyColumn(kEntityID);
    members::makeEditableGrid(
        jsPayers, context_, [this](grid::RowUpdate& u) { ValidatePaperPayerRow(u); },
        [this](const QList<int>& rows, bool& cancel) { CheckPaperPayerInUse(rows, cancel); });
    // A passed row was written by its check, so nothing of it stays pending.
    connect(jsPayers, &grid::DataGrid::rowChanged, this,
            [this] { jsPayers->model()->acceptPendingChanges(); });
    connect(jsPayers, &grid::DataGrid::rowsDeleted, this, [this] {
        guardHandler(this, [&] { reloadAt(jsPayers->currentRow(), jsPayers->currentColumn()); });
    });

    main->addLayout(okCancelRow(this, btnOk, btnCancel));

    connect(btnOk, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { okClicked(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { cancelClicked(); }); });
}

frmManualPayers::~frmManualPayers() = default;

void frmManualPayers::showModal()
{
    blnRowRefused = false;
    LoadPaperPayers();
    context_.dialogs.run(*this);
    jsPayers->clear();
}

void frmManualPayers::LoadPaperPayers()
{
    try {
        std::vector<QVariantList> rows;
        for (const PaperPayer& p : payers::loadPaperPayers(members::openConnection(context_)))
            rows.push_back(toRow(p));
        jsPayers->setRows(std::move(rows));
    } catch (const MvError& e) {
        jsPayers->clear();
        showError(QStringLiteral("Loading Paper Claims Payers Form"), e, this);
    }
}

QVariantList frmManualPayers::toRow(const PaperPayer& p)
{
    QVariantList row(kColumnCount);
    if (p.entityId != 0)
        row[kEntityID] = p.entityId;
    row[kIdentifier] = p.identifier;
    row[kName] = p.name;
    row[kAddress1] = p.address1;
    row[kAddress2] = p.address2;
    row[kCity] = p.city;
    row[kState] = p.state;
    row[kZip] = p.zip;
    row[kActive] = p.active ? 1 : 0;
    row[kEntityTypeID] = p.entityTypeId;
    row[kIdentifierCode] = p.identifierCode;
    row[kIdentifierType] = p.identifierType;
    row[kApplicationID] = p.applicationId;
    row[kETIN] = p.etin;
    row[kStrName] = p.strName;
    row[kLastName] = p.lastName;
    row[kCreationDate] = p.creationDate;
    row[kLastUpdate] = p.lastUpdate;
    return row;
}

PaperPayer frmManualPayers::rowPayer(int row) const
{
    const auto t = [&](int c) { return jsPayers->value(row, c).toString(); };
    PaperPayer p;
    p.entityId = jsPayers->value(row, kEntityID).toInt();
    p.identifier = t(kIdentifier);
    p.name = t(kName);
    p.address1 = t(kAddress1);
    p.address2 = t(kAddress2);
    p.city = t(kCity);
    p.state = t(kState);
    p.zip = t(kZip);
    p.active = jsPayers->value(row, kActive).toInt() != 0;
    p.entityTypeId = t(kEntityTypeID);
    p.identifierCode = t(kIdentifierCode);
    p.identifierType = t(kIdentifierType);
    p.applicationId = t(kApplicationID);
    p.etin = t(kETIN);
    p.strName = t(kStrName);
    p.lastName = t(kLastName);
    p.creationDate = t(kCreationDate);
    p.lastUpdate = t(kLastUpdate);
    return p;
}

void frmManualPayers::putRow(int row, const PaperPayer& p)
{
    const QVariantList values = toRow(p);
    for (int c = 0; c < kColumnCount; ++c)
        if (jsPayers->value(row, c) != values[c])
            jsPayers->setValue(row, c, values[c]);
}

void frmManualPayers::ValidatePaperPayerRow(grid::RowUpdate& u)
{
    const auto refuse = [&](const QString& message, int column) {
        blnRowRefused = true;
        u.cancel = true;
        u.message = message;
        u.focusColumn = column;
    };
    PaperPayer p = rowPayer(u.row);
    QString message;
    try {
        db::Connection& conn = members::openConnection(context_);
        message = payers::ValidatePaperPayerRow(conn, p, text::timeStamp());
        putRow(u.row, p);
        if (message.isEmpty())
            payers::savePaperPayer(conn, p, u.newRow);
    } catch (const MvError& e) {
        // The row stays pending, so nothing the user typed is lost.
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbExclamation,
                                  this);
        return refuse(QString(), kIdentifier);
    }
    if (!message.isEmpty()) {
        int column = kIdentifier;
        if (message.contains(QLatin1String("Payer Name")))
            column = kName;
        else if (message.endsWith(QLatin1String("Address Line 1")))
            column = kAddress1;
        else if (message.endsWith(QLatin1String("Address Line 2")))
            column = kAddress2;
        else if (message.endsWith(QLatin1String("City")))
            column = kCity;
        else if (message.endsWith(QLatin1String("State")))
            column = kState;
        else if (message.endsWith(QLatin1String("Zip Code")))
            column = kZip;
        return refuse(message, column);
    }
    blnRowRefused = false;
}

void frmManualPayers::CheckPaperPayerInUse(const QList<int>& rows, bool& cancel)
{
    const int position = jsPayers->currentRow();
    const int column = jsPayers->currentColumn();
    try {
        db::Connection& conn = members::openConnection(context_);
        for (const int row : rows) {
            const qint32 id = jsPayers->value(row, kEntityID).toInt();
            const QString inUse = payers::paperPayerInUse(conn, id);
            if (!inUse.isEmpty()) {
                cancel = true;
                members::warn(context_, inUse, this);
                break;
            }
        }
        if (!cancel)
            for (const int row : rows)
                payers::deletePaperPayer(conn, jsPayers->value(row, kEntityID).toInt());
    } catch (const MvError& e) {
        cancel = true;
        showError(QStringLiteral("Deleting Paper Claims Payer"), e, this);
    }
    // A delete that goes ahead is followed by the grid's own removal; the list is read
    // again once that is done. A refused one leaves a row in edit as it is.
    if (cancel && jsPayers->editRow() < 0)
        guardHandler(this, [&] { reloadAt(position, column); });
}

void frmManualPayers::reloadAt(int row, int column)
{
    LoadPaperPayers();
    if (jsPayers->rowCount() == 0)
        return;
    jsPayers->setCurrentCell(qBound(0, row, jsPayers->rowCount() - 1),
                             column >= 0 ? column : static_cast<int>(kIdentifier));
}

void frmManualPayers::okClicked()
{
    if (!jsPayers->commitRow())
        return;
    blnRowRefused = false;
    accept();
}

void frmManualPayers::cancelClicked()
{
    jsPayers->cancelRowEdit();
    reject();
}
