#include "app/claims/tracking/TrackingView.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/claims/CurrentClaim.h"
#include "app/claims/tracking/frmStatusDesc.h"
#include "app/claims/tracking/frmView.h"
#include "app/claims/tracking/frmViewError.h"
#include "app/claims/tracking/mTracking.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "errviewer/ICErrViewer.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <pugixml.hpp>

#include <optional>

namespace {

TrackingView::PopupRunner& popupRunner()
{
    static TrackingView::PopupRunner runner;
    return runner;
}

int& resendPause()
{
    static int ms = 500;
    return ms;
}

// The hourglass for the length of a scope, also when an error leaves it.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The report icon, drawn on a clear background so that it sits on either row colour.
QIcon reportIcon()
{
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(QColor(40, 70, 140));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 13);
        p.setPen(QColor(90, 120, 190));
        for (int y = 4; y <= 11; y += 2)
            p.drawLine(5, y, 11, y);
        return QIcon(pixmap);
    }();
    return icon;
}

QString letter(const QVariant& status)
{
    return status.toString().trimmed().toUpper();
}

// The claim statuses that "Mark as Saved" applies to: the locked ones and a rejected claim.
bool canMarkSaved(const QString& status)
{
    return app::claimstatus::isReadOnly(status) ||
           status.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0;
}

void showError(QWidget* parent, const QString& source, const QString& description)
{
    mCommon::ShowErrorMessage(0, source, description, QString(), msgbox::vbCritical, parent);
}

// Runs a handler's body; an error shows the standard error box with the given source.
void guarded(QWidget* parent, const QString& source, const std::function<void()>& body)
{
    try {
        body();
    } catch (const MvError& e) {
        showError(parent, source, e.description());
    } catch (const std::exception& e) {
        showError(parent, source, QString::fromLocal8Bit(e.what()));
    }
}

const QString kQuestionSave =
    QStringLiteral("Do you want to save the current claim?\r\nIf you choose NO, all changes will "
                   "be lost.");

} // namespace

namespace tracking {

db::Connection& connection(app::AppContext& context)
{
    // The main window opens it while it prepares; before that it is opened here, as the
    // preparation would.
    auto& shared = context.connection;
    if (!shared)
        shared = std::make_unique<db::Connection>();
    if (!shared->isOpen())
        shared->open(context.settings.connectionString);
    return *shared;
}

} // namespace tracking

TrackingView::TrackingView(app::AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context), jsBatches(new grid::DataGrid(this))
{
    setObjectName(QStringLiteral("TrackingView"));
    jsBatches->setObjectName(QStringLiteral("jsBatches"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(jsBatches);
    setUpGrid();
}

TrackingView::~TrackingView()
{
    // The grid outlives this body by a moment and may lay itself out again while the
    // view is half destroyed; it must not call back into it then.
    jsBatches->setGroupCaption({});
}

void TrackingView::setPopupRunner(PopupRunner runner)
{
    popupRunner() = std::move(runner);
}

void TrackingView::setResendPause(int milliseconds)
{
    resendPause() = milliseconds;
}

void TrackingView::setUpGrid()
{
    using grid::Column;
    using grid::ColumnKind;
    QList<Column> columns(colCount);
    columns[colBatchID] = Column{.key = QStringLiteral("BatchID"),
                                 .caption = QStringLiteral("BatchID"),
                                 .kind = ColumnKind::Number,
                                 .visible = false};
    columns[colClaimID] = Column{.key = QStringLiteral("ClaimID"),
                                 .caption = QStringLiteral("ClaimID"),
                                 .kind = ColumnKind::Number,
                                 .visible = false};
    columns[colBatchNumber] = Column{
        .key = QStringLiteral("BatchNumber"), .caption = QStringLiteral("Batch"), .width = 110};
    columns[colInterchange] = Column{.key = QStringLiteral("Interchange"),
                                     .caption = QStringLiteral("Int. Ctrl. Num."),
                                     .width = 95};
    columns[colClaimNumber] = Column{
        .key = QStringLiteral("ClaimNumber"), .caption = QStringLiteral("Claim"), .width = 95};
    columns[colCreationDate] = Column{.key = QStringLiteral("CreationDate"),
                                      .caption = QStringLiteral("Date"),
                                      .kind = ColumnKind::Date,
                                      .width = 75};
    columns[colPayerName] = Column{
        .key = QStringLiteral("PayerName"), .caption = QStringLiteral("Payer"), .width = 150};
    columns[colPatientName] = Column{
        .key = QStringLiteral("PatientName"), .caption = QStringLiteral("Patient"), .width = 150};
    columns[colClaimTotal] =
        Column{.key = QStringLiteral("ClaimTotal"),
               .caption = QStringLiteral("Charges"),
               .kind = ColumnKind::Money,
               .width = 75,
               .format = [](const QVariant& v) {
                   return QLocale().toString(db::Money::fromVariant(v).toDouble(), 'f', 2);
               }};
    columns[colUsername] = Column{
        .key = QStringLiteral("Username"), .caption = QStringLiteral("User ID"), .width = 70};
    grid::ValueList statuses;
    for (const char* s : {"E", "S", "O", "N", "P", "W", "X", "V", "M", "K", "D"}) {
        const QString code = QString::fromLatin1(s);
        statuses.append(grid::ValueItem{code, mTracking::StatusText(code)});
    }
    columns[colStatus] = Column{.key = QStringLiteral("Status"),
                                .caption = QStringLiteral("Status"),
                                .width = 100,
                                .valueList = statuses,
                                .rowFormat = [this](int row, const QVariant& v) {
                                    const QString text = mTracking::StatusText(shownStatus(row, v));
                                    return text.isEmpty() ? v.toString() : text;
                                }};
    columns[colErrors] = Column{.key = QStringLiteral("Errors"),
                                .caption = QStringLiteral("Errors"),
                                .kind = ColumnKind::Number,
                                .width = 45};
    columns[colHasFileReport] = Column{
        .key = QStringLiteral("HasFileReport"),
        .caption = QString(),
        .kind = ColumnKind::Icon,
        .width = 22,
        .icon = [](int, const QVariant& v) { return v.toInt() != 0 ? reportIcon() : QIcon(); }};
    columns[colQueued] = Column{.key = QStringLiteral("Queued"),
                                .caption = QStringLiteral("Queued"),
                                .kind = ColumnKind::Number,
                                .visible = false};
    for (Column& c : columns)
        c.readOnly = true;

    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    jsBatches->setFont(font);
    jsBatches->setColumns(columns);
    jsBatches->setKeyColumn(colClaimID);
    jsBatches->setReadOnly(true);
    jsBatches->setAllowAddNew(false);
    jsBatches->setAllowDelete(false); // the Delete key asks first, below
    jsBatches->setSortable(true);
    jsBatches->setFitColumns(true);

    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(jsBatches->tableView()),
                                 static_cast<QAbstractItemView*>(jsBatches->treeView())}) {
        QPalette p = v->palette();
        p.setColor(QPalette::AlternateBase, QColor(231, 244, 253));
        v->setPalette(p);
        v->setAlternatingRowColors(true);
    }
    jsBatches->setGroupRowColor(QColor(236, 236, 236));
    jsBatches->setGroupBy(colBatchNumber, Qt::DescendingOrder);
    jsBatches->setGroupCaption(
        [this](const grid::GroupInfo& g) { return groupCaption(g.caption, g.rows); });

    const grid::CellStyle blue{.foreground = QColor(0, 0, 255)};
    const grid::CellStyle red{.foreground = QColor(255, 0, 0)};
    const grid::CellStyle green{.foreground = QColor(0, 128, 0)};
    const std::pair<const char*, grid::CellStyle> styles[] = {
        {"Errors", red},       {"Processed", blue}, {"Processing", green},   {"Printed", blue},
        {"NotPrinted", green}, {"Duplicate", blue}, {"", grid::CellStyle{}},
    };
    for (const auto& [name, style] : styles) {
        const QString key = QString::fromLatin1(name);
        if (!key.isEmpty())
            jsBatches->addStyle(key, style);
        grid::CellStyle underlined = style;
        underlined.underline = true;
        jsBatches->addStyle(key.isEmpty() ? QStringLiteral("UnderLine")
                                          : key + QStringLiteral(".UnderLine"),
                            underlined);
    }
    jsBatches->setStyleRule([this](int row, int column) { return styleOf(row, column); });

    jsBatches->setHandCursorRule([this](int row, int column) {
        if (column != colStatus && column != colHasFileReport)
            return false;
        return !jsBatches->value(row, colStatus).toString().isEmpty() ||
               jsBatches->value(row, colHasFileReport).toInt() != 0;
    });

    connect(jsBatches, &grid::DataGrid::rowDoubleClicked, this, [this](int row, const QVariant&) {
        guardHandler(this, [&] { openClaim(claimIdAt(row)); });
    });
    connect(jsBatches, &grid::DataGrid::rowRightClicked, this,
            [this](int row, const QVariant&, const QPoint& pos) {
                guardHandler(this, [&] { showPopup(row, pos); });
            });
    connect(jsBatches, &grid::DataGrid::cellClicked, this, [this](int row, int column) {
        guardHandler(this, [&] { onCellClicked(row, column); });
    });
    connect(jsBatches, &grid::DataGrid::keyDown, this,
            [this](int key, Qt::KeyboardModifiers modifiers, const QString&) {
                if (key == Qt::Key_Delete && modifiers == Qt::NoModifier)
                    guardHandler(this, [&] { DeleteTrackedClaim(); });
            });
}

QString TrackingView::styleOf(int row, int column) const
{
    QString name;
    const QString status = letter(jsBatches->value(row, colStatus));
    switch (status.isEmpty() ? u'\0' : status.at(0).unicode()) {
    case 'X':
        name = QStringLiteral("Errors");
        break;
    case 'P':
        name = QStringLiteral("Processed");
        break;
    case 'V':
        name = QStringLiteral("Processing");
        break;
    case 'M':
        name = QStringLiteral("Printed");
        break;
    case 'K':
        name = QStringLiteral("NotPrinted");
        break;
    case 'D':
        name = QStringLiteral("Duplicate");
        break;
    default:
        break;
    }
    if (column == colStatus && !jsBatches->value(row, colStatus).toString().isEmpty())
        return name.isEmpty() ? QStringLiteral("UnderLine") : name + QStringLiteral(".UnderLine");
    return name;
}

QString TrackingView::groupCaption(const QString& own, const QList<int>& rows) const
{
    db::Money amount;
    qint64 errors = 0;
    for (int row : rows) {
        amount += db::Money::fromVariant(jsBatches->value(row, colClaimTotal));
        errors += jsBatches->value(row, colErrors).toLongLong();
    }
    const QLocale locale;
    return own + QStringLiteral(", Claims: ") + QString::number(rows.size()) +
           QStringLiteral(", Amount: ") +
           locale.toCurrencyString(amount.toDouble(), locale.currencySymbol(), 2) +
           QStringLiteral(", Errors: ") + QString::number(errors);
}

qint32 TrackingView::claimIdAt(int row) const
{
    return row >= 0 && row < jsBatches->rowCount() ? jsBatches->value(row, colClaimID).toInt() : 0;
}

qint32 TrackingView::batchIdAt(int row) const
{
    return row >= 0 && row < jsBatches->rowCount() ? jsBatches->value(row, colBatchID).toInt() : 0;
}

void TrackingView::LoadTrackingGrid()
{
    std::optional<WaitCursor> wait(std::in_place);
    try {
        const db::Recordset rs = mTracking::LoadTrackingRows(tracking::connection(context_));
        // Query fields in the grid's column order.
        static const char* const fields[colCount] = {
            "BatchID",       "ClaimID",      "BatchNumber", "InterchangeControlNumber",
            "ClaimNumber",   "CreationDate", "PayerName",   "PatientName",
            "ClaimTotal",    "Username",     "Status",      "Errors",
            "HasFileReport", "Queued"};
        int map[colCount];
        for (int c = 0; c < colCount; ++c)
            map[c] = rs.fieldIndex(QString::fromLatin1(fields[c]));
        std::vector<QVariantList> rows;
        rows.reserve(rs.rows().size());
        for (const QVariantList& source : rs.rows()) {
            QVariantList row;
            row.reserve(colCount);
            for (int c = 0; c < colCount; ++c)
                row.append(map[c] >= 0 ? source.at(map[c]) : QVariant());
            rows.push_back(std::move(row));
        }
        jsBatches->setRows(std::move(rows));
        openGroupsOfNews();
        if (app::IMainWindow* main = app::mainWindow())
            main->SetStatusPaneText(
                app::pane::kClaimCount,
                QStringLiteral("Claims count: ") + QString::number(rs.recordCount()) + u' ' +
                    (main->blnFiltered ? QStringLiteral("(filter is applied)") : QString()));
    } catch (const MvError& e) {
        wait.reset();
        showError(this, QStringLiteral("Preparing Batches"), e.description());
    } catch (const std::exception& e) {
        wait.reset();
        showError(this, QStringLiteral("Preparing Batches"), QString::fromLocal8Bit(e.what()));
    }
}

void TrackingView::openGroupsOfNews()
{
    QHash<qint32, QString> now;
    QSet<QString> open;
    for (int row = 0; row < jsBatches->rowCount(); ++row) {
        const qint32 claimId = claimIdAt(row);
        const QString status = letter(jsBatches->value(row, colStatus));
        now.insert(claimId, status);
        const auto seen = seenStatus_.constFind(claimId);
        // Processed claims (P, M, D) need nothing more of the user.
        const bool needsUser = status.isEmpty() || !QStringLiteral("PMD").contains(status);
        if (seen == seenStatus_.constEnd() ? needsUser : *seen != status)
            open.insert(jsBatches->value(row, colBatchNumber).toString());
    }
    seenStatus_ = std::move(now);
    for (const QString& batch : open)
        jsBatches->setGroupExpanded(batch, true);
}

void TrackingView::ClearTrackingGrid()
{
    jsBatches->clear();
}

void TrackingView::SaveExpandedGroups()
{
    if (jsBatches->groupColumn() < 0)
        return;
    rememberedKey_ = jsBatches->currentKey();
    rememberedGroups_ = jsBatches->expandedGroups();
    remembered_ = true;
}

void TrackingView::RestoreExpandedGroups()
{
    if (jsBatches->groupColumn() < 0 || !remembered_)
        return;
    for (const QVariant& value : rememberedGroups_)
        jsBatches->setGroupExpanded(value, true);
    if (rememberedKey_.isValid()) {
        const int row = jsBatches->findRow(colClaimID, rememberedKey_);
        // Inside a group the user closed, the group's own row becomes current: making the
        // claim's row current would open the group again.
        if (row >= 0 &&
            !jsBatches->isGroupExpanded(jsBatches->value(row, jsBatches->groupColumn())))
            jsBatches->setCurrentGroupOf(row);
        else if (row >= 0)
            jsBatches->setCurrentCell(row, qMax(jsBatches->currentColumn(), int(colBatchNumber)));
    }
    ClearExpandedGroups();
}

void TrackingView::ClearExpandedGroups()
{
    rememberedGroups_.clear();
    rememberedKey_ = QVariant();
    remembered_ = false;
}

void TrackingView::OpenTrackedClaim()
{
    openClaim(claimIdAt(jsBatches->currentRow()));
}

void TrackingView::DeleteTrackedClaim()
{
    deleteClaim(claimIdAt(jsBatches->currentRow()));
}

void TrackingView::ShowClaimErrors()
{
    const int row = jsBatches->currentRow();
    if (claimIdAt(row) != 0 && jsBatches->value(row, colErrors).toLongLong() <= 0) {
        // The menu offers the command on every claim; a clean one says so rather than
        // opening an empty window.
        msgbox::MsgBox(QStringLiteral("The clearinghouse reported no errors for claim ") +
                           jsBatches->text(row, colClaimNumber) + QStringLiteral("."),
                       msgbox::vbInformation, QString(), window());
        return;
    }
    showClaimErrors(claimIdAt(row));
}

void TrackingView::MarkClaimSaved()
{
    markClaimSaved(claimIdAt(jsBatches->currentRow()));
}

void TrackingView::ShowBatchProperties()
{
    int row = jsBatches->currentRow();
    // On a "Batch: ..." row the command is about that batch; any of its claims names it.
    if (const int g = jsBatches->currentGroup(); row < 0 && g >= 0) {
        const QList<int> rows = jsBatches->group(g).rows;
        row = rows.isEmpty() ? -1 : rows.front();
    }
    showBatchProperties(batchIdAt(row));
}

void TrackingView::ShowViewOptions()
{
    frmView dialog(context_, window());
    dialog.Form_Load();
    context_.dialogs.run(dialog);
}

void TrackingView::openClaim(qint32 claimId)
{
    if (claimId == 0)
        return;
    app::CurrentClaim& state = context_.claim;
    app::IMainWindow* main = app::mainWindow();
    if (claimId == state.lngCurClaimID) {
        app::FlagScope skip(state.blnSkipClaimReload);
        if (main)
            main->SetItemType(app::kViewClaimForm);
        return;
    }
    if (state.blnClaimChanged) {
        const int answer = msgbox::MsgBox(kQuestionSave, msgbox::vbYesNoCancel | msgbox::vbQuestion,
                                          QString(), window());
        if (answer == msgbox::vbCancel)
            return;
        if (answer == msgbox::vbYes && (!main || !main->SaveClaim()))
            return;
    }
    // The save reloads the grid; the claim is the one clicked, whatever row it is on now.
    const std::optional<qint32> batchId =
        mTracking::OpenClaimStatuses(tracking::connection(context_), claimId);
    if (!batchId) {
        LoadTrackingGrid();
        return;
    }
    state.lngCurBatchID = *batchId;
    state.lngCurClaimID = claimId;
    state.blnClaimChanged = false;
    if (main)
        main->SetItemType(app::kViewClaimForm);
}

void TrackingView::deleteClaim(qint32 claimId)
{
    if (claimId == 0)
        return;
    db::Connection& connection = tracking::connection(context_);
    const QVariant status =
        connection.scalar(QStringLiteral("SELECT Status FROM Claims WHERE ClaimID = ?"), {claimId});
    if (status.isValid() && !mTracking::CanDeleteStatus(status.toString())) {
        msgbox::MsgBox(
            QStringLiteral("This claim has been sent to the clearinghouse and is waiting "
                           "for its answer; it cannot be deleted."),
            msgbox::vbExclamation, QString(), window());
        return;
    }
    if (msgbox::MsgBox(QStringLiteral("Are you sure you want to delete this Claim?"),
                       msgbox::vbYesNo | msgbox::vbQuestion, QString(), window()) != msgbox::vbYes)
        return;
    const mTracking::DeleteResult result = mTracking::DeleteClaim(connection, claimId);
    if (result.refused) {
        msgbox::MsgBox(
            QStringLiteral("This claim has been sent to the clearinghouse and is waiting "
                           "for its answer; it cannot be deleted."),
            msgbox::vbExclamation, QString(), window());
        return;
    }
    if (result.batchRemoved)
        msgbox::MsgBox(QStringLiteral("Batch Number: '") + result.batchNumber +
                           QStringLiteral("' became empty and was removed."),
                       msgbox::vbInformation, QString(), window());
    SaveExpandedGroups();
    LoadTrackingGrid();
    RestoreExpandedGroups();
    if (result.deleted && claimId == context_.claim.lngCurClaimID)
        context_.claim.blnClaimChanged = false;
}

void TrackingView::showClaimErrors(qint32 claimId)
{
    if (claimId == 0)
        return;
    frmViewError dialog(context_, window());
    dialog.ErrorClaimID = claimId;
    dialog.Form_Load();
    context_.dialogs.run(dialog);
}

void TrackingView::markClaimSaved(qint32 claimId)
{
    if (claimId == 0)
        return;
    // The rule belongs to the claim store; without it in the build there is nothing to do.
    const auto& resend = context_.batches.markClaimForResend;
    if (!resend)
        return;
    resend(claimId);
    {
        // A short pause, so that the user sees the change happen.
        WaitCursor wait;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < resendPause())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (app::IMainWindow* main = app::mainWindow())
        main->SetItemType(main->CurItemType);
    else
        LoadTrackingGrid();
    // The claim's row, in its open group, shows the new status.
    if (const int row = jsBatches->findRow(colClaimID, claimId); row >= 0)
        jsBatches->setCurrentCell(row, qMax(jsBatches->currentColumn(), int(colBatchNumber)));
}

void TrackingView::showBatchProperties(qint32 batchId)
{
    if (batchId == 0)
        return;
    const QString text = mTracking::BatchPropertiesText(tracking::connection(context_), batchId);
    msgbox::MsgBox(text, msgbox::vbInformation, QStringLiteral("Batch Properties:"), window());
}

void TrackingView::ShowBatchFileReport(qint32 batchId)
{
    guarded(this, QString(), [&] {
        const auto viewer = CreateObject<ICErrViewer>(QStringLiteral("Skelmor.CErrViewer"));
        const std::optional<QString> report =
            mTracking::BatchFileReport(tracking::connection(context_), batchId);
        if (!report)
            return;
        pugi::xml_document document;
        const QByteArray text = report->toUtf8();
        if (text.isEmpty() || !document.load_buffer(text.constData(), size_t(text.size()),
                                                    pugi::parse_default, pugi::encoding_utf8)) {
            showError(this, QString(), QStringLiteral("Invalid File Report Text"));
            return;
        }
        viewer->ViewErrorFile(document.select_node("//FileReport").node(), true);
    });
}

void TrackingView::ShowStatusDescription(const QString& status)
{
    frmStatusDesc dialog(window());
    dialog.Status = status;
    dialog.Form_Load();
    context_.dialogs.run(dialog);
}

QString TrackingView::shownStatus(int row, const QVariant& status) const
{
    // Claims wait for the acknowledgement only once their document was accepted; before
    // that (a failed post) they are queued for the next Send/Receive.
    if (letter(status) == QLatin1String("W") && jsBatches &&
        jsBatches->value(row, colQueued).toInt() != 0)
        return QString(QLatin1Char(mTracking::kQueuedStatus));
    return status.toString();
}

void TrackingView::onCellClicked(int row, int column)
{
    if (column == colStatus) {
        const QString status = jsBatches->value(row, colStatus).toString();
        if (!status.isEmpty())
            ShowStatusDescription(shownStatus(row, status));
    } else if (column == colHasFileReport) {
        if (jsBatches->value(row, colHasFileReport).toInt() != 0)
            ShowBatchFileReport(batchIdAt(row));
    }
}

void TrackingView::showPopup(int row, const QPoint& globalPos)
{
    const qint32 claimId = claimIdAt(row);
    const qint32 batchId = batchIdAt(row);
    if (batchId == 0 && claimId == 0)
        return;
    // The row that was clicked becomes the current one, so that printing (which reads the
    // current row) takes the same claim.
    jsBatches->setCurrentCell(row, qMax(jsBatches->currentColumn(), int(colBatchNumber)));

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("BatchPopup"));
    auto add = [&](int id, const QString& caption, bool enabled) {
        QAction* action = menu.addAction(caption);
        action->setObjectName(QString::number(id));
        action->setData(id);
        action->setEnabled(enabled);
        return action;
    };
    add(app::cmd::kOpenTrackedClaim, QStringLiteral("&Open"), true);
    add(app::cmd::kDeleteTrackedClaim, QStringLiteral("&Delete"), true);
    add(app::cmd::kPrintTrackedClaim, QStringLiteral("&Print Claim"), true);
    add(app::cmd::kClaimErrors, QStringLiteral("&View Errors"),
        jsBatches->value(row, colErrors).toLongLong() > 0);
    add(app::cmd::kMarkClaimSaved, QStringLiteral("&Mark as Saved"),
        canMarkSaved(jsBatches->value(row, colStatus).toString()));
    add(app::cmd::kBatchProperties, QStringLiteral("&Batch Properties"), true);

    QAction* chosen = popupRunner() ? popupRunner()(menu, globalPos) : menu.exec(globalPos);
    if (!chosen || !chosen->isEnabled())
        return;
    switch (chosen->data().toInt()) {
    case app::cmd::kOpenTrackedClaim:
        openClaim(claimId);
        break;
    case app::cmd::kDeleteTrackedClaim:
        deleteClaim(claimId);
        break;
    case app::cmd::kPrintTrackedClaim:
        if (app::IMainWindow* main = app::mainWindow())
            main->PrintClaim(0);
        break;
    case app::cmd::kClaimErrors:
        showClaimErrors(claimId);
        break;
    case app::cmd::kMarkClaimSaved:
        markClaimSaved(claimId);
        break;
    case app::cmd::kBatchProperties:
        showBatchProperties(batchId);
        break;
    default:
        break;
    }
}
