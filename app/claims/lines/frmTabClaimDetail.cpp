#include "app/claims/lines/frmTabClaimDetail.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/IMasterData.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/lines/Amounts.h"
#include "app/claims/lines/LineColumns.h"
#include "app/claims/lines/frmPriorPlacementDate.h"
#include "app/claims/lines/mMissingTeeth.h"
#include "app/claims/lines/mProcedureRates.h"
#include "app/claims/store/Claim.h"
#include "app/claims/store/ServiceLine.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "platform/db/Values.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

using namespace claimlines;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRed = QStringLiteral("Red");
const QString kLimitMessage =
    QStringLiteral("HIPAA standard allows only 50 service lines per claim.") + kCrLf +
    QStringLiteral("Please create a new claim.");
const QString kServiceDateInvalid = QStringLiteral("Please type or select a valid Service Date.");
const QString kServiceDateNotExpected =
    QStringLiteral("Service Date is NOT expected to be sent ") + kCrLf +
    QStringLiteral("when sending a Predetermination of Benefits.");
const QString kToothTooLong = QStringLiteral("Tooth Number(s) or Letters(s) too long.");
const QString kProcedureInvalid = QStringLiteral("Please type a valid Procedure Code.");
const QString kQuantityMissing = QStringLiteral("Please type the Quantity for this service line.");
const QString kQuantityInvalid =
    QStringLiteral("Please type a valid Quantity for this service line.");
const QString kRateMissing = QStringLiteral("Please type the Rate amount for this service line.");
const QString kRateNegative =
    QStringLiteral("Please type a positive Rate amount for this service line.");
// The grid heads the column "Procedure Date" while the date messages speak of the service
// date: the message names the column and the line it is about.
QString ofDateCell(const QString& message, int row)
{
    return message + kCrLf + QStringLiteral("(Procedure Date of line %1)").arg(row + 1);
}
constexpr int kMaxToothLength = 50;
constexpr int kKeyF5 = Qt::Key_F5;

// Twips at design become pixels at 15 twips a pixel.
constexpr int twips(int value)
{
    return value / 15;
}

bool holdsValue(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

bool isNumber(const QVariant& v)
{
    return db::isNumeric(v);
}

// A typed text as the column's kind keeps it; text that is no value of the kind stays
// text, for the checks to judge.
QVariant typedValue(int column, const QString& text)
{
    if (text.isEmpty())
        return QVariant();
    if (column == col::kServiceDate || column == col::kPriorPlacementDate) {
        const QDate d = lineDate(text);
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    if (column == col::kQuantity) {
        bool ok = false;
        const double q = QLocale().toDouble(text, &ok);
        if (ok)
            return q;
        const double c = QLocale::c().toDouble(text, &ok);
        return ok ? QVariant(c) : QVariant(text);
    }
    if (column == col::kRate || column == col::kCharges) {
        const auto amount = parseAmount(text);
        return amount ? amount->toVariant() : QVariant(text);
    }
    return text;
}

bool codeFound(db::Connection& connection, const QString& table, const QString& code)
{
    return connection
        .scalar(QStringLiteral("SELECT Code FROM ") + table + QStringLiteral(" WHERE Code = ?"),
                {db::textValue(code)})
        .isValid();
}

bool procedureCodeFound(db::Connection& connection, const QString& code)
{
    return codeFound(connection, QStringLiteral("Codes_ProcedureCodesCDT"), code);
}

bool modifierFound(db::Connection& connection, const QString& code)
{
    return codeFound(connection, QStringLiteral("Codes_ProcedureCodes"), code);
}

// The title of boxes that name the main window's caption.
QString mainWindowCaption()
{
    if (app::IMainWindow* main = app::mainWindow())
        if (QWidget* w = main->widget(); w && !w->windowTitle().isEmpty())
            return w->windowTitle();
    return kAppTitle;
}

grid::ValueList toothValueList()
{
    grid::ValueList list;
    const auto add = [&list](const QString& t) { list.append({t, t}); };
    for (int i = 1; i <= 32; ++i)
        add(QString::number(i));
    for (char c = 'A'; c <= 'T'; ++c)
        add(QString(QLatin1Char(c)));
    for (int i = 51; i <= 82; ++i)
        add(QString::number(i));
    for (char c = 'A'; c <= 'T'; ++c)
        add(QString(QLatin1Char(c)) + QLatin1Char('S'));
    return list;
}

QString codeOnly(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

void markClaimChanged(app::CurrentClaim& claim)
{
    if (!claim.blnLoading)
        claim.blnClaimChanged = true;
}

QLabel* headerLabel(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xC7, 0xD1, 0xDE));
    l->setPalette(p);
    return l;
}

QLineEdit* amountBox(QWidget* parent, const QString& name, const QString& text, bool enabled)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setEnabled(enabled);
    return box;
}

// The amount a box holds as the checks read it: "0" put in front, so empty counts as 0.
db::Money amountOf(const QLineEdit* box)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return db::Money();
    return parseAmount(text).value_or(db::Money());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction

frmTabClaimDetail::frmTabClaimDetail(app::AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("frmTabClaimDetail"));
    setWindowTitle(QStringLiteral("Claim Detail"));
    buildTeeth();
    buildGrid();
    buildAmounts();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips(120), twips(90), twips(120), twips(90));
    layout->addWidget(fraPermanent);
    layout->addWidget(fraPrimary);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(fraGridHeader);
    lines->addWidget(jsDetail, 1);
    layout->addLayout(lines, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(fraAmounts);
    layout->addLayout(bottom);

    connectHandlers();
}

frmTabClaimDetail::~frmTabClaimDetail() = default;

db::Connection& frmTabClaimDetail::connection() const
{
    const auto& shared = context_.connection;
    if (!shared || !shared->isOpen())
        throw MvError(91, QStringLiteral("ClaimLines"),
                      QStringLiteral("The database connection is not open."));
    return *shared;
}

bool frmTabClaimDetail::isActualServices() const
{
    return context_.claim.actualServices;
}

qint32 frmTabClaimDetail::payerIdOfPlan(const QString& plan) const
{
    bool ok = false;
    const qint32 planID = plan.trimmed().toInt(&ok);
    if (!ok || planID == 0)
        return 0;
    const QVariant payer = connection().scalar(
        QStringLiteral("SELECT PayerID FROM PayerInfo WHERE PayerInfoID = ?"), {planID});
    return payer.isValid() && !payer.isNull() ? payer.toInt() : 0;
}

void frmTabClaimDetail::buildTeeth()
{
    fraPermanent = new QGroupBox(QStringLiteral("Permanent Missing Teeth Info:"), this);
    fraPermanent->setObjectName(QStringLiteral("fraPermanent"));
    auto* permanent = new QGridLayout(fraPermanent);
    for (int i = 0; i < kPermanentTeeth; ++i) {
        auto* box = new QCheckBox(QString::number(i + 1) + QLatin1Char('.'), fraPermanent);
        box->setObjectName(QStringLiteral("chkPermanentMissingTeeth(%1)").arg(i));
        chkPermanentMissingTeeth[i] = box;
        // A dental chart: 1 to 16 on top, 32 to 17 below, so 17 stands under 16.
        if (i < 16)
            permanent->addWidget(box, 0, i);
        else
            permanent->addWidget(box, 1, 31 - i);
    }

    fraPrimary = new QGroupBox(QStringLiteral("Primary Missing Teeth Info:"), this);
    fraPrimary->setObjectName(QStringLiteral("fraPrimary"));
    auto* primary = new QGridLayout(fraPrimary);
    for (int i = 0; i < kPrimaryTeeth; ++i) {
        auto* box = new QCheckBox(QString(QLatin1Char('A' + i)) + QLatin1Char('.'), fraPrimary);
        box->setObjectName(QStringLiteral("chkPrimaryMissingTeeth(%1)").arg(i));
        chkPrimaryMissingTeeth[i] = box;
        if (i < 10)
            primary->addWidget(box, 0, i);
        else
            primary->addWidget(box, 1, 19 - i);
    }
    primary->setColumnStretch(10, 1);
}

void frmTabClaimDetail::buildGrid()
{
    using grid::Column;
    using grid::ColumnKind;
    using grid::DropDown;
    QList<Column> columns;
    const auto add = [&columns](Column c) { columns.append(std::move(c)); };

    add({.key = "ClaimID", .caption = "ClaimID", .kind = ColumnKind::Number, .visible = false});
    add({.key = "LineID",
         .caption = "LineID",
         .kind = ColumnKind::Number,
         .visible = false,
         .readOnly = true});
    add({.key = "ServiceDate", .kind = ColumnKind::Date, .width = 85});
    for (int i = 1; i <= col::kAreaCount; ++i)
        add({.key = QStringLiteral("OralCavityArea%1").arg(i),
             .caption = QString::number(i),
             .width = 30,
             .visible = i < 5,
             .dropDown = DropDown::ListOnly,
             .upperCase = true,
             .format = codeOnly});
    add({.key = "ToothNumber",
         .width = 37,
         .dropDown = DropDown::Editable,
         .valueList = toothValueList(),
         .upperCase = true});
    for (int i = 1; i <= col::kSurfaceCount; ++i)
        add({.key = QStringLiteral("ToothSurface%1").arg(i),
             .caption = QString::number(i),
             .width = 25,
             .visible = i < 5,
             .dropDown = DropDown::ListOnly,
             .upperCase = true,
             .format = codeOnly});
    add({.key = "ProcedureCode", .width = 53, .upperCase = true});
    for (int i = 1; i <= col::kModifierCount; ++i)
        add({.key = QStringLiteral("ProcedureModifier%1").arg(i),
             .caption = QString::number(i),
             .width = 27,
             .visible = i < 4,
             .upperCase = true});
    add({.key = "Replacement", .width = 20, .cellButton = true, .upperCase = true});
    add({.key = "PriorPlacementDate",
         .caption = "PriorPlacementDate",
         .kind = ColumnKind::Date,
         .visible = false});
    add({.key = "Quantity", .kind = ColumnKind::Number, .width = 33, .decimals = 2});
    add({.key = "Rate",
         .kind = ColumnKind::Money,
         .width = 52,
         .decimals = qBound(0, context_.settings.numOfDecimal, 4)});
    add({.key = "Charges",
         .kind = ColumnKind::Money,
         .width = 61,
         .readOnly = true,
         .decimals = 2});
    add({.key = "RateID", .kind = ColumnKind::Number, .visible = false});

    jsDetail = new grid::DataGrid(this);
    jsDetail->setObjectName(QStringLiteral("jsDetail"));
    jsDetail->setColumns(columns);
    jsDetail->setKeyColumn(col::kLineID);
    jsDetail->setAllowAddNew(true);
    jsDetail->setAllowDelete(true);
    jsDetail->setRowLimit(kMaxLines, kLimitMessage);
    jsDetail->setFitColumns(true);
    jsDetail->setAlternateRowColor(QColor(0xE7, 0xF4, 0xFD));
    jsDetail->addStyle(kRed,
                       {.foreground = QColor(0xFF, 0, 0), .background = QColor(0xFF, 0xFF, 0xFF)});
    jsDetail->setFont(QFont(QStringLiteral("Verdana")));
    jsDetail->setWarningHandler([](QWidget* parent, const QString& message) {
        msgbox::MsgBox(message, msgbox::vbOKOnly | msgbox::vbExclamation, QString(), parent);
    });
    jsDetail->setCellCheck([this](grid::CellUpdate& u) { CheckLineCell(u); });
    jsDetail->setRowCheck([this](grid::RowUpdate& u) { CheckLineRow(u); });
    if (QTableView* table = jsDetail->tableView()) {
        table->horizontalHeader()->setFixedHeight(twips(285));
        table->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background-color: #C7D1DE; }"));
    }

    fraGridHeader = new QWidget(this);
    fraGridHeader->setObjectName(QStringLiteral("fraGridHeader"));
    fraGridHeader->setFixedHeight(twips(495));
    lblServiceDate =
        headerLabel(fraGridHeader, QStringLiteral("lblServiceDate"), "Procedure Date (mm/dd/yyyy)");
    lblOralArea = headerLabel(fraGridHeader, QStringLiteral("lblOralArea"), "Area of Oral Cavity");
    lblTooth = headerLabel(fraGridHeader, QStringLiteral("lblTooth"), "Tooth");
    lblToothSurface =
        headerLabel(fraGridHeader, QStringLiteral("lblToothSurface"), "Tooth Surface");
    lblProcedure = headerLabel(fraGridHeader, QStringLiteral("lblProcedure"), "Procedure Code");
    lblModifiers = headerLabel(fraGridHeader, QStringLiteral("lblModifiers"), "Modifiers");
    lblPlacementStatus = headerLabel(fraGridHeader, QStringLiteral("lblPlacementStatus"), "P. S.");
    lblQuantity = headerLabel(fraGridHeader, QStringLiteral("lblQuantity"), "Qty.");
    lblRate = headerLabel(fraGridHeader, QStringLiteral("lblRate"), "Price / Unit Rate");
    lblCharges = headerLabel(fraGridHeader, QStringLiteral("lblCharges"), "Charge $");
}

void frmTabClaimDetail::buildAmounts()
{
    fraAmounts = new QGroupBox(this);
    fraAmounts->setObjectName(QStringLiteral("fraAmounts"));
    auto* g = new QGridLayout(fraAmounts);
    txtTotalCharge = amountBox(fraAmounts, QStringLiteral("txtTotalCharge"), "0", false);
    txtOtherFee = amountBox(fraAmounts, QStringLiteral("txtOtherFee"), "0", true);
    txtAmountPaid = amountBox(fraAmounts, QStringLiteral("txtAmountPaid"), "0", true);
    txtBalanceDue = amountBox(fraAmounts, QStringLiteral("txtBalanceDue"), QString(), false);
    const struct
    {
        const char* name;
        const char* caption;
        QLineEdit* box;
    } boxes[] = {{"lblTotalCharge", "Total Charge:", txtTotalCharge},
                 {"lblOtherFee", "Other Fee(s):", txtOtherFee},
                 {"lblAmountPaid", "Amount Paid:", txtAmountPaid},
                 {"lblBalanceDue", "Balance Due:", txtBalanceDue}};
    int c = 0;
    for (const auto& b : boxes) {
        auto* l = new QLabel(QString::fromLatin1(b.caption), fraAmounts);
        l->setObjectName(QString::fromLatin1(b.name));
        g->addWidget(l, 0, c);
        g->addWidget(b.box, 1, c);
        ++c;
    }
}

void frmTabClaimDetail::connectHandlers()
{
    for (QCheckBox* box : chkPermanentMissingTeeth)
        connect(box, &QCheckBox::toggled, this, [this] { markClaimChanged(context_.claim); });
    for (QCheckBox* box : chkPrimaryMissingTeeth)
        connect(box, &QCheckBox::toggled, this, [this] { markClaimChanged(context_.claim); });
    connect(txtOtherFee, &QLineEdit::textChanged, this,
            [this] { markClaimChanged(context_.claim); });
    connect(txtAmountPaid, &QLineEdit::textChanged, this,
            [this] { markClaimChanged(context_.claim); });
    connect(txtTotalCharge, &QLineEdit::textChanged, this,
            [this] { guardHandler(this, [&] { txtAmountPaid_LostFocus(); }); });
    txtAmountPaid->installEventFilter(this);
    txtOtherFee->installEventFilter(this);

    connect(jsDetail, &grid::DataGrid::cellChanged, this, [this](int row, int column) {
        guardHandler(this, [&] { OnLineCellUpdated(row, column); });
    });
    connect(jsDetail, &grid::DataGrid::rowChanged, this,
            [this] { guardHandler(this, [&] { RecalcTotalCharge(); }); });
    connect(jsDetail, &grid::DataGrid::rowsDeleted, this, [this] {
        guardHandler(this, [&] {
            renumberLines();
            RecalcTotalCharge();
        });
    });
    connect(jsDetail, &grid::DataGrid::modified, this,
            [this] { markClaimChanged(context_.claim); });
    connect(jsDetail, &grid::DataGrid::keyDown, this,
            [this](int key) { guardHandler(this, [&] { jsDetail_KeyDown(key); }); });
    connect(jsDetail, &grid::DataGrid::cellButtonClicked, this, [this](int row, int column) {
        guardHandler(this, [&] { jsDetail_ButtonClick(row, column); });
    });
    connect(jsDetail, &grid::DataGrid::columnsResized, this, [this] { placeHeaderLabels(); });
}

// ---------------------------------------------------------------------------------------
// Layout

void frmTabClaimDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHeaderLabels();
}

void frmTabClaimDetail::SetLineColumnsSizable(bool sizable)
{
    // The grid fits its visible columns to its width by itself and the user can never
    // resize them, so there is nothing to switch; the state is kept for callers.
    columnsSizable_ = sizable;
}

void frmTabClaimDetail::placeHeaderLabels()
{
    const struct
    {
        QLabel* label;
        int first;
        int count;
    } groups[] = {{lblServiceDate, col::kServiceDate, 1},
                  {lblOralArea, col::kOralCavityArea1, 4},
                  {lblTooth, col::kToothNumber, 1},
                  {lblToothSurface, col::kToothSurface1, 4},
                  {lblProcedure, col::kProcedureCode, 1},
                  {lblModifiers, col::kProcedureModifier1, 3},
                  {lblPlacementStatus, col::kReplacement, 1},
                  {lblQuantity, col::kQuantity, 1},
                  {lblRate, col::kRate, 1},
                  {lblCharges, col::kCharges, 1}};
    const int offset = jsDetail->x() - fraGridHeader->x();
    for (const auto& g : groups) {
        int width = 0;
        for (int c = g.first; c < g.first + g.count; ++c)
            width += jsDetail->columnWidth(c);
        g.label->setGeometry(offset + jsDetail->columnLeft(g.first), 0, width + 1,
                             fraGridHeader->height());
    }
    jsDetail->setColumnDecimals(col::kRate, qBound(0, context_.settings.numOfDecimal, 4));
}

// ---------------------------------------------------------------------------------------
// Lines in and out

void frmTabClaimDetail::LoadClaimLines()
{
    showLines(claimstore::readServiceLines(connection(), context_.claim.lngCurClaimID));
}

void frmTabClaimDetail::showLines(const claimstore::ServiceLines& lines)
{
    std::vector<QVariantList> rows;
    rows.reserve(lines.size());
    for (const auto& line : lines)
        rows.push_back(claimstore::serviceLineValues(line));
    jsDetail->setRows(std::move(rows));
    blnCancelGridUpdate = false;
    jsDetail->setColumnDecimals(col::kRate, qBound(0, context_.settings.numOfDecimal, 4));
    RecalcTotalCharge();
}

claimstore::ServiceLine frmTabClaimDetail::lineOfRow(int row) const
{
    QVariantList values;
    values.reserve(col::kCount);
    for (int c = 0; c < col::kCount; ++c) {
        QVariant v = jsDetail->value(row, c);
        // A date typed in the grid's own form counts as that date.
        if (c == col::kServiceDate || c == col::kPriorPlacementDate) {
            const QDate d = lineDate(v);
            v = d.isValid() ? QVariant(d) : QVariant();
        } else if (!holdsValue(v)) {
            v = QVariant();
        } else if ((c == col::kQuantity || c >= col::kRate) && !isNumber(v)) {
            v = QVariant(); // text that is no number was refused by the checks
        }
        values << v;
    }
    claimstore::ServiceLine line = claimstore::serviceLineOfValues(values);
    // Numbered as the claim file numbers them: 1..n in the grid's order.
    line.claimId = context_.claim.lngCurClaimID;
    line.lineId = row + 1;
    return line;
}

void frmTabClaimDetail::ClearClaimLines()
{
    jsDetail->clear();
}

bool frmTabClaimDetail::CommitClaimLines()
{
    blnCancelGridUpdate = false;
    const bool passed = jsDetail->commitRow();
    return passed && !blnCancelGridUpdate;
}

void frmTabClaimDetail::renumberLines()
{
    // The claim file numbers its service lines from the stored numbers, which must
    // therefore run 1..n without gaps.
    for (int r = 0; r < jsDetail->rowCount(); ++r) {
        const QVariant id = jsDetail->value(r, col::kLineID);
        if (!holdsValue(id) || id.toInt() != r + 1)
            jsDetail->setValue(r, col::kLineID, r + 1);
        if (!holdsValue(jsDetail->value(r, col::kClaimID)))
            jsDetail->setValue(r, col::kClaimID, context_.claim.lngCurClaimID);
    }
}

void frmTabClaimDetail::linesSaved(bool ratesLearned)
{
    renumberLines();
    if (ratesLearned)
        for (int r = 0; r < jsDetail->rowCount(); ++r)
            if (jsDetail->value(r, col::kRateID).isValid())
                jsDetail->setValue(r, col::kRateID, QVariant());
    jsDetail->model()->acceptPendingChanges();
}

void frmTabClaimDetail::RecalcTotalCharge()
{
    db::Money total;
    for (int r = 0; r < jsDetail->rowCount(); ++r)
        total += db::Money::fromVariant(isNumber(jsDetail->value(r, col::kCharges))
                                            ? jsDetail->value(r, col::kCharges)
                                            : QVariant());
    txtTotalCharge->setText(formatAmount(total, 2));
}

// ---------------------------------------------------------------------------------------
// Missing teeth and the lock

void frmTabClaimDetail::show(const claimstore::Claim& claim)
{
    txtAmountPaid->setText(claimstore::amountText(claim.amountPaid));
    txtOtherFee->setText(claimstore::amountText(claim.otherFee));
    SetPermanentMissingTeeth(claim.permanentMissingTeeth);
    SetPrimaryMissingTeeth(claim.primaryMissingTeeth);
    if (claim.lines)
        showLines(*claim.lines);
}

void frmTabClaimDetail::collect(claimstore::Claim& claim) const
{
    claim.claimTotal = claimstore::amountOfText(txtTotalCharge->text());
    claim.amountPaid = claimstore::amountOfText(txtAmountPaid->text());
    claim.otherFee = claimstore::amountOfText(txtOtherFee->text());
    claim.permanentMissingTeeth = PermanentMissingTeeth();
    claim.primaryMissingTeeth = PrimaryMissingTeeth();
    claim.entered.amountPaid = txtAmountPaid->text();
    claim.entered.otherFee = txtOtherFee->text();
    claim.entered.lines = jsDetail->rowCount();
    claimstore::ServiceLines lines;
    lines.reserve(jsDetail->rowCount());
    for (int r = 0; r < jsDetail->rowCount(); ++r)
        lines.push_back(lineOfRow(r));
    claim.lines = std::move(lines);
}

void frmTabClaimDetail::showChecked(const claimstore::Claim& claim)
{
    for (const auto& [box, text] : {std::pair{txtAmountPaid, &claim.entered.amountPaid},
                                    std::pair{txtOtherFee, &claim.entered.otherFee}})
        if (box->text() != *text)
            box->setText(*text);
}

QWidget* frmTabClaimDetail::fieldControl(const QString& field) const
{
    if (field.isEmpty())
        return nullptr;
    if (field == QLatin1String("jsDetail"))
        return jsDetail;
    return findChild<QWidget*>(field);
}

bool frmTabClaimDetail::hasLines() const
{
    return jsDetail->rowCount() > 0 || jsDetail->hasPendingChanges();
}

void frmTabClaimDetail::cancelLineChanges()
{
    jsDetail->cancelPendingChanges();
}

QString frmTabClaimDetail::PermanentMissingTeeth() const
{
    return mMissingTeeth::MissingTeethToList(QList<QCheckBox*>(std::begin(chkPermanentMissingTeeth),
                                                               std::end(chkPermanentMissingTeeth)));
}

QString frmTabClaimDetail::PrimaryMissingTeeth() const
{
    return mMissingTeeth::MissingTeethToList(
        QList<QCheckBox*>(std::begin(chkPrimaryMissingTeeth), std::end(chkPrimaryMissingTeeth)));
}

void frmTabClaimDetail::SetPermanentMissingTeeth(const QString& list)
{
    mMissingTeeth::ListToMissingTeeth(list, QList<QCheckBox*>(std::begin(chkPermanentMissingTeeth),
                                                              std::end(chkPermanentMissingTeeth)));
}

void frmTabClaimDetail::SetPrimaryMissingTeeth(const QString& list)
{
    mMissingTeeth::ListToMissingTeeth(list, QList<QCheckBox*>(std::begin(chkPrimaryMissingTeeth),
                                                              std::end(chkPrimaryMissingTeeth)));
}

void frmTabClaimDetail::LockClaimDetail(bool readOnly)
{
    for (QCheckBox* box : chkPermanentMissingTeeth)
        box->setEnabled(!readOnly);
    for (QCheckBox* box : chkPrimaryMissingTeeth)
        box->setEnabled(!readOnly);
    txtOtherFee->setReadOnly(readOnly);
    txtAmountPaid->setReadOnly(readOnly);
    jsDetail->setReadOnly(readOnly);
    jsDetail->setAllowAddNew(!readOnly);
    jsDetail->setAllowDelete(!readOnly);
}

// ---------------------------------------------------------------------------------------
// Cell styles and keys

int frmTabClaimDetail::targetRow() const
{
    const int row = jsDetail->currentRow();
    return row >= 0 ? row : jsDetail->editRow();
}

void frmTabClaimDetail::setCellStyle(int row, int column, const QString& styleName)
{
    jsDetail->setCellStyle(row, column, styleName);
}

void frmTabClaimDetail::SetLineCellStyle(int column, const QString& styleName)
{
    const int row = targetRow();
    if (row >= 0)
        setCellStyle(row, column, styleName);
}

void frmTabClaimDetail::AssignLineKeys()
{
    const int row = targetRow();
    if (row >= 0)
        assignLineKeys(row);
}

void frmTabClaimDetail::assignLineKeys(int row)
{
    if (holdsValue(jsDetail->value(row, col::kClaimID)))
        return;
    int highest = 0;
    for (int r = 0; r < jsDetail->rowCount(); ++r)
        if (r != row)
            highest = qMax(highest, jsDetail->value(r, col::kLineID).toInt());
    jsDetail->setValue(row, col::kClaimID, context_.claim.lngCurClaimID);
    jsDetail->setValue(row, col::kLineID, highest + 1);
}

// ---------------------------------------------------------------------------------------
// Cell and row checks

void frmTabClaimDetail::CheckLineCell(grid::CellUpdate& u)
{
    guardHandler(this, [&] {
        const int c = u.column;
        const bool hasKey = holdsValue(jsDetail->value(u.row, col::kClaimID));
        // The new row being typed is not one of the lines already there.
        const int lines = jsDetail->rowCount() - (hasKey ? 0 : 1);
        if (!hasKey && lines >= kMaxLines) {
            u.message = kLimitMessage;
            u.cancel = true;
            return;
        }
        assignLineKeys(u.row);

        if (u.value.typeId() == QMetaType::QString) {
            QString text = u.value.toString().trimmed();
            text.remove(QLatin1Char('\''));
            u.value = typedValue(c, text);
        }
        const QVariant& v = u.value;
        const auto mark = [&](const QString& message) {
            setCellStyle(u.row, c, kRed);
            u.message = message;
        };
        const auto clear = [&] { setCellStyle(u.row, c, QString()); };

        if (c == col::kServiceDate) {
            if (!isActualServices()) {
                if (!holdsValue(v))
                    clear();
                else
                    mark(ofDateCell(kServiceDateNotExpected, u.row));
            } else if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) {
                clear();
            } else {
                mark(ofDateCell(kServiceDateInvalid, u.row));
            }
        } else if (c == col::kToothNumber) {
            if (v.toString().size() <= kMaxToothLength)
                clear();
            else
                mark(kToothTooLong);
        } else if (c == col::kProcedureCode) {
            if (procedureCodeFound(connection(), v.toString()))
                clear();
            else
                mark(kProcedureInvalid);
        } else if (c >= col::kProcedureModifier1 &&
                   c < col::kProcedureModifier1 + col::kModifierCount) {
            const int n = c - col::kProcedureModifier1 + 1;
            const QString code = v.toString();
            if (code.isEmpty())
                return;
            if (code.size() != 2)
                mark(QStringLiteral("Invalid Length for Procedure Modifier Code#") +
                     QString::number(n));
            else if (modifierFound(connection(), code))
                clear();
            else
                mark(QStringLiteral("Please type a valid Procedure Modifier Code#") +
                     QString::number(n));
        } else if (c == col::kQuantity) {
            if (!holdsValue(v))
                mark(kQuantityMissing);
            else if (isNumber(v) && v.toDouble() >= 0)
                clear();
            else
                mark(kQuantityInvalid);
        } else if (c == col::kRate) {
            if (!holdsValue(v)) {
                mark(kRateMissing);
            } else if (isNumber(v)) {
                // A negative price would be charged and learned as the fee: refused.
                if (v.toLongLong() < 0) {
                    u.message = kRateNegative;
                    u.cancel = true;
                } else {
                    clear();
                }
            } else {
                mark(QStringLiteral("Please type a valid Rate amount for this service line."));
            }
        }
    });
}

void frmTabClaimDetail::CheckLineRow(grid::RowUpdate& u)
{
    const auto refuse = [&](const QString& message) {
        u.message = message;
        u.cancel = true;
        blnCancelGridUpdate = true;
    };
    bool failed = true;
    guardHandler(this, [&] {
        const int row = u.row;
        const auto value = [&](int c) { return jsDetail->value(row, c); };
        const auto text = [&](int c) {
            const QVariant v = value(c);
            return holdsValue(v) ? v.toString() : QString();
        };

        const bool hasKey = holdsValue(value(col::kClaimID));
        if (!hasKey && jsDetail->rowCount() - 1 >= kMaxLines)
            return refuse(kLimitMessage);
        assignLineKeys(row);

        const QVariant date = value(col::kServiceDate);
        if (isActualServices()) {
            if (!(date.typeId() == QMetaType::QDate && date.toDate().isValid()))
                return refuse(ofDateCell(kServiceDateInvalid, row));
        } else if (holdsValue(date)) {
            return refuse(ofDateCell(kServiceDateNotExpected, row));
        }

        if (text(col::kToothNumber).size() > kMaxToothLength)
            return refuse(kToothTooLong);

        QString code = text(col::kProcedureCode);
        if (code.isEmpty())
            return refuse(QStringLiteral("Please type a Procedure Code"));
        if (code.contains(QLatin1Char('\''))) {
            code.remove(QLatin1Char('\''));
            jsDetail->setValue(row, col::kProcedureCode, code);
        }
        if (!procedureCodeFound(connection(), code))
            return refuse(kProcedureInvalid);

        for (int k = 1, seenEmpty = 0; k <= col::kAreaCount; ++k) {
            if (text(col::kOralCavityArea1 + k - 1).isEmpty())
                seenEmpty = 1;
            else if (seenEmpty)
                return refuse(QStringLiteral("Area of Oral Cavity #%1 must be filled before "
                                             "using Area of Oral Cavity #%2.")
                                  .arg(k - 1)
                                  .arg(k));
        }

        bool emptyBefore = text(col::kToothNumber).isEmpty();
        for (int k = 1; k <= col::kSurfaceCount; ++k) {
            if (text(col::kToothSurface1 + k - 1).isEmpty()) {
                emptyBefore = true;
            } else if (emptyBefore) {
                return refuse(k == 1 ? QStringLiteral("Tooth Number or Letter must be selected "
                                                      "before using Tooth Surface #1.")
                                     : QStringLiteral("Tooth Surface #%1 must be filled before "
                                                      "using Tooth Surface #%2.")
                                           .arg(k - 1)
                                           .arg(k));
            }
        }

        bool modifierEmpty = false;
        for (int n = 1; n <= col::kModifierCount; ++n) {
            const QString modifier = text(col::kProcedureModifier1 + n - 1);
            if (modifier.isEmpty()) {
                modifierEmpty = true;
                continue;
            }
            if (modifierEmpty)
                return refuse(QStringLiteral("Procedure Modifier Code #%1 must be filled before "
                                             "using Procedure Modifier Code#%2.")
                                  .arg(n - 1)
                                  .arg(n));
            if (modifier.size() != 2)
                return refuse(QStringLiteral("Invalid Length for Procedure Modifier Code#") +
                              QString::number(n));
            if (!modifierFound(connection(), modifier))
                return refuse(QStringLiteral("Please type a valid Procedure Modifier Code#") +
                              QString::number(n));
        }

        const QVariant rate = value(col::kRate);
        if (!holdsValue(rate))
            return refuse(kRateMissing);
        if (!isNumber(rate))
            return refuse(QStringLiteral("Please type a a valid Rate amount for this service "
                                         "line."));
        if (rate.toLongLong() < 0)
            return refuse(kRateNegative);

        const QVariant quantity = value(col::kQuantity);
        if (!holdsValue(quantity))
            return refuse(kQuantityMissing);
        if (!isNumber(quantity) || quantity.toDouble() < 0)
            return refuse(kQuantityInvalid);

        failed = false;
        jsDetail->setRowStyle(row, QString());
        blnCancelGridUpdate = false;
        jsDetail->setCurrentColumn(col::kServiceDate);
    });
    // A check that could not run (the database failed) lets nothing half-checked through.
    if (failed && !u.cancel) {
        u.cancel = true;
        blnCancelGridUpdate = true;
    }
}

void frmTabClaimDetail::OnLineCellUpdated(int row, int column)
{
    if (jsDetail->cellStyle(row, column) == kRed)
        jsDetail->setCurrentColumn(column);
    const bool prices = (column >= col::kProcedureCode &&
                         column < col::kProcedureModifier1 + col::kModifierCount) ||
                        column == col::kQuantity || column == col::kRate;
    if (prices)
        applyProcedureRate(row);
}

// ---------------------------------------------------------------------------------------
// Pricing

void frmTabClaimDetail::ApplyProcedureRate()
{
    const int row = targetRow();
    if (row >= 0)
        applyProcedureRate(row);
}

void frmTabClaimDetail::applyProcedureRate(int row)
{
    if (blnApplyingRate)
        return;
    app::FlagScope applying(blnApplyingRate, true);
    const auto text = [&](int c) {
        const QVariant v = jsDetail->value(row, c);
        return holdsValue(v) ? v.toString() : QString("");
    };
    try {
        const QString plan = context_.claim.strCurPayerPlan;
        const qint32 planID = plan.trimmed().toInt();
        const qint32 payerID = payerIdOfPlan(plan);

        QDate serviceDate = mProcedureRates::learnedEffectiveDate();
        const QVariant date = jsDetail->value(row, col::kServiceDate);
        if (holdsValue(date)) {
            serviceDate = lineDate(date);
            if (!serviceDate.isValid())
                throw MvError(13, QString(),
                              QStringLiteral("The Procedure Date \"%1\" of line %2 is not a "
                                             "valid date.")
                                  .arg(date.toString())
                                  .arg(row + 1));
        }

        // Text that is no number was warned about by the cell check; the line waits for
        // a number before it is priced.
        const QVariant quantityCell = jsDetail->value(row, col::kQuantity);
        const QVariant rateCell = jsDetail->value(row, col::kRate);
        if ((holdsValue(quantityCell) && !isNumber(quantityCell)) ||
            (holdsValue(rateCell) && !isNumber(rateCell)))
            return;
        double quantity = holdsValue(quantityCell) ? quantityCell.toDouble() : 0.0;
        if (quantity < 1) {
            quantity = 1;
            jsDetail->setValue(row, col::kQuantity, 1);
        }
        const db::Money typed =
            db::Money::fromVariant(holdsValue(rateCell) ? rateCell : QVariant());

        QStringList modifiers;
        for (int i = 0; i < col::kModifierCount; ++i)
            modifiers << text(col::kProcedureModifier1 + i);
        const mProcedureRates::StoredRate stored = mProcedureRates::LookUpProcedureRate(
            connection(), payerID, planID, text(col::kProcedureCode), modifiers, serviceDate,
            context_.settings.numOfDecimal);

        const auto chargesOf = [&](db::Money r) {
            return r.times(quantityTenThousandths(quantity)).rounded(2);
        };
        db::Money rate = typed;
        if (stored.price > db::Money()) {
            const bool takeStored = typed.isZero();
            QVariant rateID = stored.rateID;
            if (typed > db::Money() && typed != stored.price) {
                // While the question is open the line shows the fee it was given, with
                // its own charge.
                jsDetail->setValue(row, col::kCharges, chargesOf(typed).toVariant());
                const int decimals = qBound(0, context_.settings.numOfDecimal, 4);
                const QString question =
                    QStringLiteral("The current price/rate for this procedure in the database "
                                   "is: ") +
                    currencyText(stored.price, decimals) + kCrLf +
                    QStringLiteral("Do you want to change it from: ") +
                    currencyText(stored.price, decimals) + QStringLiteral(" to: ") +
                    currencyText(typed, decimals) + QStringLiteral(" ?");
                // No keeps the stored price as it is, and this line keeps its own fee: the
                // line is marked so that the save learns nothing from it.
                if (msgbox::MsgBox(question, msgbox::vbYesNo | msgbox::vbInformation,
                                   mainWindowCaption(), this) != msgbox::vbYes)
                    rateID = mProcedureRates::kKeptTypedRate;
            }
            if (takeStored) {
                rate = stored.price;
                jsDetail->setValue(row, col::kRate, stored.price.toVariant());
            }
            jsDetail->setValue(row, col::kRateID, rateID);
        } else {
            jsDetail->setValue(row, col::kRateID, QVariant());
        }
        jsDetail->setValue(row, col::kCharges, chargesOf(rate).toVariant());
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QString(), e.description(), QString(), msgbox::vbCritical,
                                  this);
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, QString(), QString::fromLocal8Bit(e.what()), QString(),
                                  msgbox::vbCritical, this);
    }
    RecalcTotalCharge();
}

// ---------------------------------------------------------------------------------------
// Keys, the placement button and the amounts

void frmTabClaimDetail::jsDetail_KeyDown(int key)
{
    if (key != kKeyF5 || context_.claim.blnClaimReadOnly)
        return;
    const int c = jsDetail->currentColumn();
    if (c == col::kProcedureCode)
        ShowProcCodeLookup(QStringLiteral("P"));
    else if (c >= col::kProcedureModifier1 && c < col::kProcedureModifier1 + col::kModifierCount)
        ShowProcCodeLookup(QStringLiteral("M"));
}

void frmTabClaimDetail::ShowProcCodeLookup(const QString& procType)
{
    const auto& lookUp = context_.masterData.procCodesLookUp;
    const int c = jsDetail->currentColumn();
    if (!lookUp || c < 0)
        return;
    const bool onNewLine = jsDetail->isNewRowCurrent();
    const int row = onNewLine ? jsDetail->rowCount() : jsDetail->currentRow();
    if (row < 0)
        return;
    const QString stored = onNewLine ? QString() : jsDetail->text(row, c);
    // What is being typed into the cell counts, not yet committed as it is.
    QString current = stored;
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        editor && jsDetail->isAncestorOf(editor))
        current = editor->text();
    const QString chosen = lookUp(current, procType);
    if (chosen != stored)
        jsDetail->editCell(row, c, chosen);
}

void frmTabClaimDetail::jsDetail_ButtonClick(int row, int column)
{
    if (column != col::kReplacement || row < 0 || row >= jsDetail->rowCount() ||
        context_.claim.blnClaimReadOnly || jsDetail->model()->isReadOnly())
        return;
    frmPriorPlacementDate dialog(jsDetail, row, this);
    const QVariant status = jsDetail->value(row, col::kReplacement);
    dialog.PlacementStatus = holdsValue(status) ? status.toString() : QString("");
    dialog.Activate();
    context_.dialogs.run(dialog);
}

bool frmTabClaimDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == txtAmountPaid || watched == txtOtherFee)) {
        // Focus that goes to a box or a menu and comes back is no leaving of the field.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !inAmountCheck_)
            guardHandler(this, [&] {
                if (watched == txtAmountPaid)
                    txtAmountPaid_LostFocus();
                else
                    txtOtherFee_LostFocus();
            });
    }
    return QWidget::eventFilter(watched, event);
}

bool frmTabClaimDetail::amountCheck(QLineEdit* box)
{
    if (inAmountCheck_)
        return false;
    app::FlagScope checking(inAmountCheck_, true);
    const auto amount = parseAmount(box->text());
    if (!amount) {
        msgbox::MsgBox(QStringLiteral("Please type a valid number in this field."),
                       msgbox::vbOKOnly | msgbox::vbExclamation, QString(), this);
        box->setText(QStringLiteral("0"));
        box->setFocus();
        box->selectAll();
        return false;
    }
    if (*amount < db::Money()) {
        msgbox::MsgBox(QStringLiteral("Please type a positive number in this field."),
                       msgbox::vbOKOnly | msgbox::vbExclamation, QString(), this);
        box->setFocus();
        box->selectAll();
        return false;
    }
    const db::Money paid = amountOf(txtAmountPaid);
    const db::Money fee = amountOf(txtOtherFee);
    const db::Money total = amountOf(txtTotalCharge);
    txtAmountPaid->setText(formatAmount(paid, 2));
    txtOtherFee->setText(formatAmount(fee, 2));
    txtBalanceDue->setText(formatAmount(fee + (total - paid), 2));
    return true;
}

void frmTabClaimDetail::txtAmountPaid_LostFocus()
{
    amountCheck(txtAmountPaid);
}

void frmTabClaimDetail::txtOtherFee_LostFocus()
{
    amountCheck(txtOtherFee);
}
