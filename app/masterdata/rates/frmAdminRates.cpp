#include "app/masterdata/rates/frmAdminRates.h"

#include "app/AppContext.h"
#include "app/IMasterData.h"
#include "app/masterdata/members/ContextServices.h"
#include "app/masterdata/members/EditorParts.h"
#include "app/masterdata/rates/RatesFromUsage.h"
#include "app/masterdata/rates/frmLoadRates.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace rates;

namespace {

grid::ValueList valueList(const std::vector<ListItem>& items)
{
    grid::ValueList list;
    for (const ListItem& i : items)
        list.append({QVariant(qlonglong(i.id)), i.name});
    return list;
}

} // namespace

frmAdminRates::frmAdminRates(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    members::setUpWindow(this, QStringLiteral("frmAdminRates"),
                         QStringLiteral("Procedure Rates Management"));

    auto* main = new QVBoxLayout(this);
    btnLoadFromFile = new QPushButton(QStringLiteral("&Load From File..."), this);
    btnLoadFromFile->setObjectName(QStringLiteral("btnLoadFromFile"));
    btnLoadFromUsage = new QPushButton(QStringLiteral("&Load From Usage..."), this);
    btnLoadFromUsage->setObjectName(QStringLiteral("btnLoadFromUsage"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* strip = new QHBoxLayout;
    strip->addWidget(btnLoadFromFile);
    strip->addWidget(btnLoadFromUsage);
    strip->addStretch();
    strip->addWidget(btnClose);
    main->addLayout(strip);

    jsRates = new grid::DataGrid(this);
    jsRates->setObjectName(QStringLiteral("jsRates"));
    jsRates->setMinimumSize(860, 380);
    main->addWidget(jsRates, 1);

    using grid::Column;
    using grid::ColumnKind;
    using grid::DropDown;
    QList<Column> columns(kRateColumnCount);
    columns[kRateID] = {
        .key = "RateID", .caption = "RateID", .kind = ColumnKind::Number, .visible = false};
    // The ids are shown by name, so the two columns read as text.
    columns[kPayer] = {
        .key = "PayerID", .caption = "Payer", .width = 180, .dropDown = DropDown::ListOnly};
    columns[kPlan] = {
        .key = "PlanID", .caption = "Plan", .width = 150, .dropDown = DropDown::ListOnly};
    columns[kProcCode] = {
        .key = "ProcCode", .caption = "CDT/ADA", .width = 70, .upperCase = true, .maxLength = 10};
    columns[kRevCode] = {.key = "RevCode",
                         .caption = "RevCode",
                         .visible = false,
                         .readOnly = true,
                         .defaultValue = QString("")};
    for (int m = 0; m < 4; ++m)
        columns[kMod1 + m] = {.key = QStringLiteral("Mod%1").arg(m + 1),
                              .caption = QStringLiteral("M%1").arg(m + 1),
                              .width = 34,
                              .upperCase = true,
                              .maxLength = 2};
    columns[kPriceQlv] = {.key = "PriceQlv",
                          .caption = "PriceQlv",
                          .kind = ColumnKind::Money,
                          .visible = false,
                          .readOnly = true,
                          .defaultValue = qlonglong(0)};
    columns[kUnitRate] = {
        .key = "PriceLocal", .caption = "Unit Rate", .kind = ColumnKind::Money, .width = 75};
    columns[kEffectiveDate] = {.key = "EffectiveDate",
                               .caption = "Effective Date",
                               .kind = ColumnKind::Date,
                               .width = 95,
                               .defaultValue = QDate(1900, 1, 1)};
    columns[kExpirationDate] = {.key = "ExpirationDate",
                                .caption = "Expiration Date",
                                .kind = ColumnKind::Date,
                                .width = 95,
                                .defaultValue = QDate(2039, 12, 31)};
    jsRates->setColumns(columns);
    jsRates->setKeyColumn(kRateID);
    members::makeEditableGrid(
        jsRates, context_, [this](grid::RowUpdate& u) { ValidateRateRow(u); },
        [this](const QList<int>& rows, bool& cancel) { deleteRates(rows, cancel); });
    jsRates->setSortable(true);
    jsRates->setAlternateRowColor(QColor(0xF2, 0xF5, 0xFA));

    connect(jsRates, &grid::DataGrid::rowChanged, this,
            [this] { jsRates->model()->acceptPendingChanges(); });
    connect(jsRates, &grid::DataGrid::rowsDeleted, this,
            [this] { jsRates->model()->acceptPendingChanges(); });
    // A new payer empties the plan, and the plan list follows the row's payer before the
    // user picks from it.
    connect(jsRates, &grid::DataGrid::cellChanged, this, [this](int row, int column) {
        if (column != kPayer)
            return;
        jsRates->setValue(row, kPlan, QVariant());
        guardHandler(this, [&] { narrowPlans(); });
    });
    connect(jsRates, &grid::DataGrid::currentRowChanged, this,
            [this] { guardHandler(this, [&] { narrowPlans(); }); });
    connect(jsRates, &grid::DataGrid::keyDown, this, [this](int key) {
        if (key != Qt::Key_F5)
            return;
        const int c = jsRates->currentColumn();
        if (c == kProcCode)
            guardHandler(this, [&] { LookUpRateCode(QStringLiteral("P")); });
        else if (c >= kMod1 && c <= kMod4)
            guardHandler(this, [&] { LookUpRateCode(QStringLiteral("M")); });
    });

    connect(btnLoadFromFile, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { loadFromFile(); }); });
    connect(btnLoadFromUsage, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { BuildRatesFromUsage(); }); });
    connect(btnClose, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { closeClicked(); }); });
}

frmAdminRates::~frmAdminRates() = default;

void frmAdminRates::showModal()
{
    guardHandler(this, [&] {
        FillPayerColumn();
        RefreshGrid();
    });
    context_.dialogs.run(*this);
    jsRates->clear();
}

void frmAdminRates::RefreshGrid()
{
    db::Connection& conn = members::openConnection(context_);
    jsRates->setColumnDecimals(kUnitRate, qBound(0, context_.settings.numOfDecimal, 4));
    // Every plan, so each row shows its plan's name; the current row narrows it again.
    jsRates->setValueList(kPlan, valueList(planList(conn, 0)));
    RateRows stored = loadRates(conn);
    jsRates->setRows(stored.fields, stored.rows);
    if (jsRates->sortColumn() < 0)
        jsRates->sortBy(kPayer, Qt::AscendingOrder);
    narrowPlans();
}

void frmAdminRates::FillPayerColumn()
{
    jsRates->setValueList(kPayer, valueList(payerList(members::openConnection(context_))));
}

void frmAdminRates::FillPlanDropDown(qint32 payer)
{
    grid::ValueList plans = valueList(planList(members::openConnection(context_), payer));
    // An empty choice list would offer every plan again: a payer without plans offers
    // the all-plans row alone, which exists whenever a plan exists.
    jsRates->setChoiceList(kPlan, std::move(plans));
}

void frmAdminRates::narrowPlans()
{
    const int row = jsRates->currentRow();
    const QVariant payer = row >= 0 ? jsRates->value(row, kPayer) : QVariant();
    FillPlanDropDown(payer.isValid() && !payer.isNull() ? payer.toInt() : 0);
}

void frmAdminRates::LookUpRateCode(const QString& type)
{
    const auto& pick = context_.masterData.procCodesLookUp;
    if (!pick)
        return;
    const int column = jsRates->currentColumn();
    const int row = jsRates->isNewRowCurrent() ? jsRates->rowCount() : jsRates->currentRow();
    if (row < 0)
        return;
    const QString typed =
        row < jsRates->rowCount() ? jsRates->text(row, column).trimmed() : QString();
    const QString code = pick(typed, type);
    if (code != typed)
        jsRates->editCell(row, column, code.toUpper());
}

RateRow frmAdminRates::rowRate(int row) const
{
    RateRow r;
    r.rateId = jsRates->value(row, kRateID);
    r.payerId = jsRates->value(row, kPayer);
    r.planId = jsRates->value(row, kPlan);
    r.procCode = jsRates->value(row, kProcCode).toString();
    r.revCode = jsRates->value(row, kRevCode).toString();
    for (int m = 0; m < 4; ++m)
        r.mods[m] = jsRates->value(row, kMod1 + m).toString();
    r.priceQlv = jsRates->value(row, kPriceQlv);
    r.unitRate = jsRates->value(row, kUnitRate);
    r.effectiveDate = jsRates->value(row, kEffectiveDate);
    r.expirationDate = jsRates->value(row, kExpirationDate);
    return r;
}

void frmAdminRates::putRow(int row, const RateRow& r)
{
    const QVariant values[kRateColumnCount] = {
        r.rateId.isValid() && !r.rateId.isNull() ? QVariant(r.rateId.toLongLong()) : QVariant(),
        r.payerId,
        r.planId,
        r.procCode,
        r.revCode,
        r.mods[0],
        r.mods[1],
        r.mods[2],
        r.mods[3],
        r.priceQlv,
        r.unitRate,
        r.effectiveDate,
        r.expirationDate};
    for (int c = 0; c < kRateColumnCount; ++c)
        if (jsRates->value(row, c) != values[c])
            jsRates->setValue(row, c, values[c]);
}

void frmAdminRates::ValidateRateRow(grid::RowUpdate& u)
{
    RateRow r = rowRate(u.row);
    int column = -1;
    const auto refuse = [&](const QString& message) {
        blnRowRefused = true;
        u.cancel = true;
        u.message = message;
        u.focusColumn = column;
    };
    try {
        db::Connection& conn = members::openConnection(context_);
        const QString message = rates::ValidateRateRow(conn, r, &column);
        if (!message.isEmpty()) {
            // The check's own tidying of the code stays, as the user will see it.
            jsRates->setValue(u.row, kProcCode, r.procCode);
            return refuse(message);
        }
        saveRate(conn, r);
    } catch (const MvError& e) {
        // The row stays pending with what the user typed.
        mCommon::ShowErrorMessage(0, QString(), rateWriteMessage(e.description()), QString(),
                                  msgbox::vbExclamation, this);
        column = kProcCode;
        return refuse(QString());
    }
    putRow(u.row, r);
    blnRowRefused = false;
}

void frmAdminRates::deleteRates(const QList<int>& rows, bool& cancel)
{
    try {
        db::Connection& conn = members::openConnection(context_);
        db::Transaction tx(conn);
        for (const int row : rows) {
            const QVariant id = jsRates->value(row, kRateID);
            if (id.isValid() && !id.isNull())
                deleteRate(conn, id.toInt());
        }
        tx.commit();
    } catch (const MvError& e) {
        cancel = true;
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbExclamation,
                                  this);
    }
}

void frmAdminRates::loadFromFile()
{
    frmLoadRates window(context_, this);
    window.onLoaded = [this] { guardHandler(this, [&] { RefreshGrid(); }); };
    window.showModal();
    RefreshGrid();
}

void frmAdminRates::BuildRatesFromUsage()
{
    const QString crlf = QStringLiteral("\r\n");
    if (members::messageBox(context_,
                            QStringLiteral("This action will delete ALL procedure rates for ALL "
                                           "plans.") +
                                crlf +
                                QStringLiteral("New data will be generated from previously "
                                               "saved claims.") +
                                crlf + QStringLiteral("Are you sure that you want to continue?"),
                            msgbox::vbQuestion | msgbox::vbYesNo, kAppTitle, this) != msgbox::vbYes)
        return;
    try {
        rates::BuildRatesFromUsage(members::openConnection(context_));
        members::messageBox(context_,
                            QStringLiteral("Procedure rates information has been successfully") +
                                crlf + QStringLiteral("generated based on the usage of Dorvique."),
                            msgbox::vbInformation, kAppTitle, this);
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(
            0, QStringLiteral("BuildRatesFromUsage"),
            QStringLiteral("The procedure rates could not be generated; the rates stored before "
                           "are kept. ") +
                e.description(),
            QString(), msgbox::vbCritical, this);
    }
    RefreshGrid();
}

void frmAdminRates::closeClicked()
{
    blnRowRefused = false;
    if (!jsRates->commitRow())
        return;
    accept();
}
