#include "app/shell/frmAboutSvc.h"

#include "app/shell/StartupChecks.h"
#include "app/shell/frmLogin.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"

#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

// Window sizes keep the original's twips at 15 twips a pixel.
constexpr int kWidth = 7545 / 15;
constexpr int kHeight = 6090 / 15;

} // namespace

frmAboutSvc::frmAboutSvc(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmAboutSvc"));
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QStringLiteral("frmAboutSvc { background: white; }"));

    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setProperty("Tag", QStringLiteral("SPLASH"));
    picLogo->setGeometry(0, 0, kWidth, kHeight);
    picLogo->setScaledContents(true);
    picLogo->setFocusPolicy(Qt::StrongFocus);
    picLogo->installEventFilter(this);

    picPowered = new QLabel(this);
    picPowered->setObjectName(QStringLiteral("picPowered"));
    picPowered->setProperty("Tag", QStringLiteral("POWERED"));
    picPowered->setGeometry(8, kHeight - 1095 / 15 - 8, 2130 / 15, 1095 / 15);
    picPowered->setScaledContents(true);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(kWidth - 200, kHeight - 60, 190, 20);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    lblDisclaimer = new QLabel(this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setGeometry(2130 / 15 + 16, kHeight - 40, kWidth - 2130 / 15 - 24, 36);
    lblDisclaimer->setWordWrap(true);
    QFont small = lblDisclaimer->font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    lblDisclaimer->setFont(small);

    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    tmrSplash->setInterval(3000);
    tmrSplash->setSingleShot(true);
    connect(tmrSplash, &QTimer::timeout, this, &frmAboutSvc::unload);
}

bool frmAboutSvc::Form_Load()
{
    if (!SplashAsAbout && !startup::RunStartup(this))
        return false;

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Without its picture the window still works; the picture is only decoration.
    for (QLabel* box : {picLogo, picPowered}) {
        try {
            mCommon::LoadBrandPicture(box);
        } catch (...) {
        }
    }
    setWindowTitle(kAppTitle);
    lblVersion->setText(QStringLiteral("Version ") + programVersionText());
    lblDisclaimer->setText(
        QStringLiteral("Warning: this program is protected by copyright law and international "
                       "treaties. Copyright %1 Marvoss EDI Health Group Corp.")
            .arg(QDate::currentDate().year()));
    if (SplashAsAbout) {
        tmrSplash->stop();
    } else {
        tmrSplash->start();
        show();
        picLogo->setFocus();
    }
    return true;
}

void frmAboutSvc::ShowAbout(QWidget* parent)
{
    frmAboutSvc about(parent);
    about.SplashAsAbout = true;
    about.Form_Load();
    about.exec();
}

bool frmAboutSvc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picLogo &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        unload();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAboutSvc::keyPressEvent(QKeyEvent*)
{
    unload();
}

void frmAboutSvc::done(int result)
{
    tmrSplash->stop();
    if (!SplashAsAbout && !unloaded_) {
        unloaded_ = true;
        // The login opens before the splash goes, so the program always has a window.
        auto* login = new frmLogin;
        login->setAttribute(Qt::WA_DeleteOnClose);
        login->show();
        QDialog::done(result);
        return;
    }
    QDialog::done(result);
}

void frmAboutSvc::unload()
{
    done(QDialog::Accepted);
}
