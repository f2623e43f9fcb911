#include "ui/wexlan/frmMsgBox.h"

#include "platform/com/MvError.h"
#include "ui/wexlan/IconQualifier.h"
#include "ui/wexlan/WexlanProtocol.h"
#include "ui/wexlan/frmText.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kSource = QStringLiteral("Wexlan");
const QString kDesignCaption = QStringLiteral("Korvane Status");
constexpr int kQualifierRole = Qt::UserRole;
constexpr int kTwipsPerPixel = 15;

void nonBlockingInfoBox(QWidget* parent, const QString& title, const QString& text, int qualifier)
{
    const QMessageBox::Icon icon = qualifier == icqStop   ? QMessageBox::Critical
                                   : qualifier == icqWarn ? QMessageBox::Warning
                                                          : QMessageBox::Information;
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

frmMsgBox::InfoBoxHandler& infoBoxHandler()
{
    static frmMsgBox::InfoBoxHandler handler = nonBlockingInfoBox;
    return handler;
}

QIcon styleIcon(QStyle* style, int qualifier)
{
    switch (qualifier) {
    case icqOK:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case icqRun:
        return style->standardIcon(QStyle::SP_MediaPlay);
    case icqWarn:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case icqStop:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case icqTime:
        return style->standardIcon(QStyle::SP_BrowserReload);
    default:
        return {};
    }
}

// Looked up once per kind: the style builds a new icon on every call.
QIcon qualifierIcon(QStyle* style, int qualifier)
{
    static QHash<int, QIcon> icons;
    auto it = icons.find(qualifier);
    if (it == icons.end())
        it = icons.insert(qualifier, styleIcon(style, qualifier));
    return *it;
}

} // namespace

void frmMsgBox::setInfoBoxHandler(InfoBoxHandler handler)
{
    infoBoxHandler() = handler ? std::move(handler) : InfoBoxHandler(nonBlockingInfoBox);
}

frmMsgBox::frmMsgBox(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      lvMsgBox(new QListWidget(this)), pbStatus(new QProgressBar(this)),
      btnClose(new QPushButton(this)), btnDetails(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmMsgBox"));
    lvMsgBox->setObjectName(QStringLiteral("lvMsgBox"));
    pbStatus->setObjectName(QStringLiteral("pbStatus"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnDetails->setObjectName(QStringLiteral("btnDetails"));

    setSizeGripEnabled(true);
    setMinimumSize(3420 / kTwipsPerPixel, 2580 / kTwipsPerPixel);
    resize(3495 / kTwipsPerPixel, 4695 / kTwipsPerPixel);
    setStyleSheet(QStringLiteral("frmMsgBox, QListWidget { background-color: #ECECEC; }"
                                 "QPushButton { background-color: #C7D1DE; }"));
    lvMsgBox->setFrameShape(QFrame::NoFrame);
    lvMsgBox->setSelectionMode(QAbstractItemView::NoSelection);
    lvMsgBox->setFocusPolicy(Qt::NoFocus);
    // Every line has the height of the one before: the list need not measure each one.
    lvMsgBox->setUniformItemSizes(true);
    pbStatus->setRange(0, 100);
    pbStatus->setTextVisible(true);
    pbStatus->setFormat(QStringLiteral("%p%"));
    pbStatus->setAlignment(Qt::AlignCenter);
    btnClose->setDefault(true);
    btnClose->setAutoDefault(true);
    btnDetails->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    buttons->addSpacing(200 / kTwipsPerPixel);
    buttons->addWidget(btnDetails);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(lvMsgBox, 1);
    layout->addWidget(pbStatus);
    layout->addLayout(buttons);

    connect(btnClose, &QPushButton::clicked, this, [this] { requestClose(); });
    connect(btnDetails, &QPushButton::clicked, this, [this] { showDetails(); });
    resetControls();
}

frmMsgBox::~frmMsgBox()
{
    delete text_;
}

void frmMsgBox::load()
{
    loaded_ = true;
}

int frmMsgBox::AddMsg(const QString& message, int qualifier, int position)
{
    if (position < 0)
        throw MvError(35600, kSource, QStringLiteral("Index out of bounds"));
    load();
    if (!isVisible()) {
        if (!placed_) {
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
            placed_ = true;
        }
        show();
    }
    int result;
    if (position >= 1 && position <= lvMsgBox->count()) {
        QListWidgetItem* item = lvMsgBox->item(position - 1);
        item->setText(wexlan::cutText(message));
        item->setIcon(qualifierIcon(style(), qualifier));
        item->setData(kQualifierRole, qualifier);
        widenToLine(item);
        result = position;
    } else {
        auto* item =
            new QListWidgetItem(qualifierIcon(style(), qualifier), wexlan::cutText(message));
        item->setData(kQualifierRole, qualifier);
        QFont font = item->font();
        font.setBold(qualifier == icqNone);
        item->setFont(font);
        lvMsgBox->addItem(item);
        widenToLine(item);
        lvMsgBox->scrollToItem(item);
        result = lvMsgBox->count();
    }
    if (!manualProgressBar_)
        setBarByQualifier(qualifier);
    // Painted once the server is back in its event loop: a synchronous paint of the whole
    // list for every line made long runs crawl.
    update();
    if (btnClose->isEnabled())
        btnClose->setFocus();
    return result;
}

void frmMsgBox::widenToLine(const QListWidgetItem* item)
{
    // The window grows to its longest line (up to most of the screen), so a step is read
    // without scrolling sideways; it never shrinks while it is open.
    const QFontMetrics metrics(item->font());
    const int iconWidth = lvMsgBox->iconSize().width() > 0 ? lvMsgBox->iconSize().width() : 16;
    const int needed = metrics.horizontalAdvance(item->text()) + iconWidth + 16 +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                       2 * lvMsgBox->frameWidth() + layout()->contentsMargins().left() +
                       layout()->contentsMargins().right();
    int most = 1000;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        most = screen->availableGeometry().width() * 4 / 5;
    const int wanted = qMin(needed, most);
    if (wanted <= width())
        return;
    const int grown = wanted - width();
    resize(wanted, height());
    if (isVisible())
        move(x() - grown / 2, y()); // it stays centred where it was placed
}

void frmMsgBox::AddDetail(const QString& details, bool heading, int qualifier)
{
    load();
    // An error among the details makes their box an error box, not an information.
    if (qualifier == icqStop || (qualifier == icqWarn && detailsQualifier_ != icqStop))
        detailsQualifier_ = qualifier;
    btnDetails->setEnabled(true);
    details_ += (heading ? QString() : QStringLiteral("  ")) + wexlan::cutText(details) +
                QStringLiteral("\r\n");
    // The newest details are the ones that explain the end of a run.
    if (details_.size() > wexlan::kMaxDetailsChars) {
        const qsizetype drop = details_.size() - wexlan::kMaxDetailsChars;
        const qsizetype lineEnd = details_.indexOf(QLatin1Char('\n'), drop);
        details_.remove(0, lineEnd < 0 ? drop : lineEnd + 1);
        details_.prepend(QStringLiteral("(earlier details left out)\r\n"));
    }
}

void frmMsgBox::Clear(bool disableClose)
{
    load();
    lvMsgBox->clear();
    setBar(0);
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Changing the flags hides a shown window.
        if (visible)
            show();
    }
    if (disableClose)
        DisableClose();
}

void frmMsgBox::ChangeLastTo(int qualifier)
{
    load();
    if (lvMsgBox->count() == 0)
        return;
    QListWidgetItem* item = lvMsgBox->item(lvMsgBox->count() - 1);
    item->setIcon(qualifierIcon(style(), qualifier));
    item->setData(kQualifierRole, qualifier);
    setBarByQualifier(qualifier);
}

void frmMsgBox::EnableClose()
{
    load();
    btnClose->setText(QStringLiteral("&Close"));
    btnClose->setEnabled(true);
    closeAllowed_ = true;
}

void frmMsgBox::DisableClose()
{
    load();
    btnClose->setEnabled(false);
}

void frmMsgBox::ChangeProgressBar(double percent)
{
    if (!(percent >= 0 && percent <= 100))
        throw MvError(380, kSource, QStringLiteral("Invalid property value"));
    load();
    setBar(static_cast<float>(percent));
}

void frmMsgBox::setManualProgressBar(bool value)
{
    load();
    manualProgressBar_ = value;
}

void frmMsgBox::setDetailsAsMsgBox(bool value)
{
    load();
    detailsAsMsgBox_ = value;
}

void frmMsgBox::setFormTitle(const QString& title)
{
    load();
    setWindowTitle(title);
}

QString frmMsgBox::FormTitle() const
{
    return windowTitle();
}

bool frmMsgBox::requestClose()
{
    emit cancelRequested(1);
    if (!closeAllowed_ && !orphaned_)
        return false;
    hide();
    if (text_)
        text_->hide();
    resetControls();
    loaded_ = false;
    emit unloaded();
    return true;
}

void frmMsgBox::closeEvent(QCloseEvent* event)
{
    // The close box goes the same way as the button; requestClose hides when allowed.
    event->ignore();
    requestClose();
}

void frmMsgBox::reject()
{
    // Escape is no close request: only the button and the close box ask the clients.
}

void frmMsgBox::setBarByQualifier(int qualifier)
{
    switch (qualifier) {
    case icqNone:
    case icqTime:
        setBar(0);
        break;
    case icqOK:
        setBar(100);
        break;
    case icqRun:
    case icqWarn:
    case icqStop:
        setBar(5);
        break;
    default:
        break;
    }
}

void frmMsgBox::setBar(float value)
{
    bar_ = value;
    pbStatus->setValue(qRound(value));
}

void frmMsgBox::showDetails()
{
    if (detailsAsMsgBox_) {
        infoBoxHandler()(this, windowTitle(), details_, detailsQualifier_);
        return;
    }
    if (!text_)
        text_ = new frmText;
    text_->setText(details_);
    text_->show();
    text_->raise();
}

void frmMsgBox::resetControls()
{
    lvMsgBox->clear();
    setBar(0);
    btnClose->setText(QStringLiteral("&Cancel"));
    btnClose->setEnabled(true);
    btnDetails->setText(QStringLiteral("&View Detail..."));
    btnDetails->setEnabled(false);
    setWindowTitle(kDesignCaption);
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
}
