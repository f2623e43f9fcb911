#include "errviewer/frmReport.h"

#include "errviewer/ViewerUi.h"
#include "errviewer/mErrViewer.h"
#include "platform/com/HandlerGuard.h"
#include "platform/text/Latin1.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>

namespace {

// Positions of the window's layout are kept in twips; 15 twips to a pixel.
constexpr int px(int twips)
{
    return (twips + 7) / 15;
}

constexpr int kBrowserTop = px(720);

} // namespace

frmReport::frmReport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Submitted File Report"));
    resize(px(10590), px(5520));

    QPalette back = palette();
    back.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(back);
    setAutoFillBackground(true);

    tbReport = new QToolBar(this);
    tbReport->setObjectName(QStringLiteral("tbReport"));
    tbReport->setGeometry(0, 0, width(), px(630));
    QAction* printAction = tbReport->addAction(QStringLiteral("Print"));
    printAction->setObjectName(QStringLiteral("Print"));
    tbReport->addSeparator();
    QAction* exitAction = tbReport->addAction(QStringLiteral("      Exit      "));
    exitAction->setObjectName(QStringLiteral("Exit"));
    connect(printAction, &QAction::triggered, this,
            [this] { buttonAction(QStringLiteral("Print")); });
    connect(exitAction, &QAction::triggered, this,
            [this] { buttonAction(QStringLiteral("Exit")); });

    auto makeButton = [this](const char* objectName, const QString& caption,
                             QStyle::StandardPixmap pic) {
        auto* b = new QPushButton(style()->standardIcon(pic), caption, this);
        b->setObjectName(QLatin1String(objectName));
        b->setAutoDefault(false);
        QPalette p = b->palette();
        p.setColor(QPalette::Button, QColor(199, 209, 222));
        b->setPalette(p);
        b->hide();
        return b;
    };
    btnPrintDorvique =
        makeButton("btnPrintDorvique", QStringLiteral("&Print"), QStyle::SP_FileDialogDetailedView);
    btnExitDorvique =
        makeButton("btnExitDorvique", QStringLiteral("&Exit"), QStyle::SP_DialogCloseButton);
    connect(btnPrintDorvique, &QPushButton::clicked, this,
            [this] { buttonAction(QStringLiteral("Print")); });
    connect(btnExitDorvique, &QPushButton::clicked, this,
            [this] { buttonAction(QStringLiteral("Exit")); });

    wbReport = new QTextBrowser(this);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    wbReport->setOpenLinks(false);

    // What the window does when it loads.
    tbReport->hide();
    btnPrintDorvique->setGeometry(px(240), px(80), px(975), px(540));
    btnPrintDorvique->show();
    btnExitDorvique->setGeometry(btnPrintDorvique->x() + btnPrintDorvique->width() + px(100),
                                 px(80), px(975), px(540));
    btnExitDorvique->show();
    mErrViewer::SetViewerIcon(*this);
    wbReport->setGeometry(0, kBrowserTop, width(), std::abs(height() - kBrowserTop));
}

void frmReport::ViewReport(const QString& FileName)
{
    try {
        QString page;
        if (text::readLatin1File(FileName, page)) {
            // Pictures are named relative to the page's folder.
            wbReport->setSearchPaths({QFileInfo(FileName).absolutePath()});
            wbReport->setHtml(page);
        } else {
            wbReport->clear();
        }
    } catch (...) {
        wbReport->clear();
    }
}

void frmReport::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    wbReport->setGeometry(0, kBrowserTop, width(), std::abs(height() - kBrowserTop));
}

void frmReport::buttonAction(const QString& key)
{
    guardHandler(this, [&] {
        if (key == QLatin1String("Exit"))
            hide();
        else if (key == QLatin1String("Print"))
            printPage();
    });
}

void frmReport::printPage()
{
    wbReport->setFocus();
    QPrinter printer(QPrinter::HighResolution);
    if (ViewerUi::choosePrinter(printer, this))
        wbReport->print(&printer);
}
