#include "errviewer/frmErrReports.h"

#include "errviewer/ReportXml.h"
#include "errviewer/ViewerUi.h"
#include "errviewer/frmReport.h"
#include "errviewer/mErrViewer.h"
#include "platform/com/HandlerGuard.h"
#include "platform/text/Latin1.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

namespace {

constexpr int px(int twips)
{
    return (twips + 7) / 15;
}
constexpr int kPathRole = Qt::UserRole;

} // namespace

frmErrReports::frmErrReports(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmErrReports"));
    setWindowTitle(QStringLiteral("Submitted Files Reports"));
    setFixedSize(px(6765), px(3570));

    lvErrors = new QTreeWidget(this);
    lvErrors->setObjectName(QStringLiteral("lvErrors"));
    lvErrors->setGeometry(0, px(240), px(6735), px(2655));
    lvErrors->setRootIsDecorated(false);
    lvErrors->setUniformRowHeights(true);
    lvErrors->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Date"),
                               QStringLiteral("Error Notification Date")});

    auto makeButton = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(px(left), px(3120), px(1335), px(375));
        b->setAutoDefault(false);
        return b;
    };
    cmdSelectAll = makeButton("cmdSelectAll", QStringLiteral("&Select All"), 2160);
    cmdViewReport = makeButton("cmdViewReport", QStringLiteral("&View Report"), 3840);
    cmdClose = makeButton("cmdClose", QStringLiteral("&Close"), 5280);
    cmdViewReport->setDefault(true);

    connect(cmdSelectAll, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { selectAll(); }); });
    connect(cmdViewReport, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { viewReport(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { hide(); });

    guardHandler(this, [&] {
        mErrViewer::SetViewerIcon(*this);
        const int column = static_cast<int>(std::lround(lvErrors->width() / 3.0)) - px(120);
        for (int i = 0; i < 3; ++i)
            lvErrors->setColumnWidth(i, column);
        loadIndex();
    });
}

void frmErrReports::keyPressEvent(QKeyEvent* event)
{
    // Esc is the Select All button here, not a way to close the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdSelectAll->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmErrReports::loadIndex()
{
    pugi::xml_document index;
    if (!reportxml::loadFile(index, mErrViewer::ReportFolder() + QStringLiteral("NotifFiles.xml")))
        return;
    for (auto notif = index.document_element().first_child(); notif; notif = notif.next_sibling()) {
        if (notif.type() != pugi::node_element)
            continue;
        auto* row = new QTreeWidgetItem(lvErrors);
        row->setText(0, reportxml::attr(notif, "RefFileName"));
        row->setText(1, reportxml::attr(notif, "RefFileDate"));
        row->setText(2, reportxml::attr(notif, "Date"));
        row->setData(0, kPathRole, reportxml::attr(notif, "File"));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
    }
}

void frmErrReports::selectAll()
{
    selectAllState_ = !selectAllState_;
    for (int i = 0; i < lvErrors->topLevelItemCount(); ++i)
        lvErrors->topLevelItem(i)->setCheckState(0, selectAllState_ ? Qt::Checked : Qt::Unchecked);
    cmdSelectAll->setText(selectAllState_ ? QStringLiteral("&Unselect All")
                                          : QStringLiteral("&Select All"));
}

void frmErrReports::viewReport()
{
    // The page is built whole before the page file is replaced, so a report that fails to
    // render leaves the last page as it was.
    QString page = mErrViewer::ReportHeadHtml();
    int shown = 0;
    for (int i = 0; i < lvErrors->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvErrors->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked)
            continue;
        if (shown++ > 0)
            page += mErrViewer::PageBreakHtml();
        page += mErrViewer::RenderReportFile(row->data(0, kPathRole).toString());
    }
    const QString pageFile = mErrViewer::PageFilePath();
    QDir().mkpath(mErrViewer::ReportFolder());
    reportxml::writeFile(pageFile, text::toLatin1(page));

    frmReport report(this);
    report.ViewReport(pageFile);
    ViewerUi::showModal(report);
}
