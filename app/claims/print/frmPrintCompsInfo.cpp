#include "app/claims/print/frmPrintCompsInfo.h"

#include "app/shell/mGlobals.h"
#include "app/shell/web/WebAddresses.h"
#include "app/shell/web/WebBrowser.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kBrandClaim = QStringLiteral("Marvoss Claim Dental");
const QString kBrandEdi = QStringLiteral("Marvoss EDI");

// The site's host as the settings hold it, with any scheme the server wrote left off:
// the downloads are only ever offered over https.
QString siteHost()
{
    QString host = mWeb::WebsiteAddressOrDefault().trimmed();
    for (const char* scheme : {"https://", "http://"})
        if (host.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            host = host.mid(static_cast<int>(qstrlen(scheme)));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QLabel* message(const QString& text, const QString& name, double points, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* link(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = message(text, name, 9.75, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QLabel* picture(const QString& file, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // A missing picture leaves the place empty: the message matters, not the artwork.
    const QPixmap pixmap(QDir(ProgramFolder()).filePath(file));
    if (!pixmap.isNull())
        label->setPixmap(pixmap);
    return label;
}

} // namespace

frmPrintCompsInfo::frmPrintCompsInfo(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrintCompsInfo"));
    setWindowTitle(kBrandClaim + QStringLiteral(" Printing Components Information"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    imgLogo = picture(QStringLiteral("MarvossEDI") + QStringLiteral("_logo.gif"),
                      QStringLiteral("imgLogo"), this);
    lblMessage1 = message(kBrandEdi + QStringLiteral(" Printing Components are required to ") +
                              QStringLiteral("use this feature of ") + kBrandClaim +
                              QStringLiteral(", please click the link below ") +
                              QStringLiteral("to download this software."),
                          QStringLiteral("lblMessage1"), 12.75, this);
    lblLink1 =
        link(QStringLiteral("Download ") + kBrandEdi + QStringLiteral(" Printing Components"),
             QStringLiteral("lblLink1"), this);
    lblMessage2 = message(QStringLiteral("Or"), QStringLiteral("lblMessage2"), 12.75, this);
    lblLink2 = link(QStringLiteral("Go to ") + siteHost() + QStringLiteral(" download section"),
                    QStringLiteral("lblLink2"), this);
    imgCloseThisWindow =
        picture(QStringLiteral("MarvossClaim") + QStringLiteral("_close_window.gif"),
                QStringLiteral("imgCloseThisWindow"), this);
    imgCloseThisWindow->setCursor(Qt::PointingHandCursor);
    imgCloseThisWindow->setToolTip(QStringLiteral("Close this window"));
    for (QLabel* clickable : {lblLink1, lblLink2, imgCloseThisWindow})
        clickable->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(imgLogo, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(lblMessage1);
    layout->addWidget(lblLink1);
    layout->addWidget(lblMessage2);
    layout->addWidget(lblLink2);
    layout->addWidget(imgCloseThisWindow, 0, Qt::AlignRight);
    setFixedWidth(460);
    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QUrl frmPrintCompsInfo::installerUrl()
{
    return QUrl(QStringLiteral("https://") + siteHost() +
                QStringLiteral("/downloads/MarvossClaimReportsInstall.msi"));
}

QUrl frmPrintCompsInfo::downloadsUrl()
{
    return QUrl(QStringLiteral("https://") + siteHost() + QStringLiteral("/downloads"));
}

bool frmPrintCompsInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The window stays open whether or not a browser could be started.
        if (watched == lblLink1)
            mWeb::OpenWebPage(installerUrl());
        else if (watched == lblLink2)
            mWeb::OpenWebPage(downloadsUrl());
        else if (watched == imgCloseThisWindow)
            close();
    }
    return QDialog::eventFilter(watched, event);
}
