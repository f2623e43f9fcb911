#include "app/shell/frmLogin.h"

#include "app/shell/AppControl.h"
#include "app/shell/MainWindowLoader.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"
#include "services/SharedServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kErrValidateLogin = static_cast<int>(0x80040000u) + 0x30;
constexpr int kErrUnloadedWhileLoading = 364;

std::function<void(QWidget*)>& forgotAction()
{
    static std::function<void(QWidget*)> a = [](QWidget* parent) {
        msgbox::MsgBox(QStringLiteral("The password reset is not available in this version. "
                                      "Please contact technical support."),
                       msgbox::vbInformation, QString(), parent);
    };
    return a;
}

} // namespace

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setStyleSheet(QStringLiteral("frmLogin { background: white; }"));

    picTitle = new QLabel(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setProperty("Tag", QStringLiteral("LOGINH"));
    picTitle->setScaledContents(true);
    picTitle->setMinimumSize(420, 260);

    lblMessage = new QLabel(QStringLiteral("Please enter your User ID and Password. Note that "
                                           "Password is case sensitive."),
                            picTitle);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblLogin = new QLabel(QStringLiteral("User ID:"), picTitle);
    lblLogin->setObjectName(QStringLiteral("lblLogin"));
    txtUsername = new QLineEdit(picTitle);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    lblLogin->setBuddy(txtUsername);
    lblPassword = new QLabel(QStringLiteral("Password:"), picTitle);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(picTitle);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(txtPassword);
    lblForgotPwd = new QLabel(QStringLiteral("<u>Forgot your password?</u>"), picTitle);
    lblForgotPwd->setObjectName(QStringLiteral("lblForgotPwd"));
    lblForgotPwd->setCursor(Qt::PointingHandCursor);
    lblForgotPwd->installEventFilter(this);
    btnLogin = new QPushButton(QStringLiteral("&Login"), picTitle);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setDefault(true);
    btnLogin->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), picTitle);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    lblCHName = new QLabel(picTitle);
    lblCHName->setObjectName(QStringLiteral("lblCHName"));
    lblAllRightReserved = new QLabel(picTitle);
    lblAllRightReserved->setObjectName(QStringLiteral("lblAllRightReserved"));

    auto* fields = new QGridLayout;
    fields->addWidget(lblLogin, 0, 0);
    fields->addWidget(txtUsername, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    fields->addWidget(lblForgotPwd, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    auto* inner = new QVBoxLayout(picTitle);
    inner->addStretch();
    inner->addWidget(lblMessage);
    inner->addLayout(fields);
    inner->addLayout(buttons);
    inner->addWidget(lblCHName);
    inner->addWidget(lblAllRightReserved);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(picTitle);
    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, btnLogin);
    setTabOrder(btnLogin, btnCancel);

    try {
        mCommon::LoadBrandPicture(picTitle);
    } catch (...) {
        // The window works without its picture.
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnLogin, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { btnLogin_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { btnCancel_Click(); }); });
}

void frmLogin::setForgotPasswordAction(std::function<void(QWidget*)> action)
{
    if (action)
        forgotAction() = std::move(action);
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblForgotPwd && event->type() == QEvent::MouseButtonRelease) {
        guardHandler(this, [&] { forgotAction()(this); });
        Form_Activate();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    Form_Activate();
}

void frmLogin::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmLogin::Form_Activate()
{
    txtUsername->setFocus();
    lblCHName->setText(QStringLiteral("Marvoss EDI Health Group Corp."));
    setWindowIcon(QApplication::windowIcon());
    lblAllRightReserved->setText(
        QStringLiteral("Copyright %1 Marvoss EDI Health Group Corp. All rights reserved.")
            .arg(QDate::currentDate().year()));
}

bool frmLogin::ValidateLogin(const QString& user, const QString& password)
{
    try {
        const QString connectionString = services::GetConnectionString();
        db::Connection connection;
        connection.open(connectionString);
        const db::Recordset rows = connection.query(
            QStringLiteral("SELECT Password FROM Users WHERE Username = ? ORDER BY rowid"), {user});
        if (rows.isEmpty())
            return false;
        if (rows.isNull(QStringLiteral("Password")))
            throw MvError(94, QStringLiteral("frmLogin"), QStringLiteral("Invalid use of Null"));
        return services::VerifyPassword(password, rows.text(QStringLiteral("Password")));
    } catch (const MvError& e) {
        throw MvError(kErrValidateLogin, QStringLiteral("frmLogin.ValidateLogin"), e.description());
    } catch (const std::exception& e) {
        throw MvError(kErrValidateLogin, QStringLiteral("frmLogin.ValidateLogin"),
                      QString::fromLocal8Bit(e.what()));
    }
}

void frmLogin::btnLogin_Click()
{
    const auto failed = [this](const MvError& e) {
        mCommon::ShowErrorMessage(e.number(), e.source(), e.description(),
                                  QStringLiteral("Application could not be started"),
                                  msgbox::vbCritical, this);
    };
    const QString user = txtUsername->text();
    bool valid = false;
    try {
        valid = ValidateLogin(user, txtPassword->text());
    } catch (const MvError& e) {
        failed(e);
        return;
    }
    if (!valid) {
        msgbox::MsgBox(QStringLiteral("Incorrect User ID or Password"), msgbox::vbCritical,
                       QStringLiteral("Validation Error"), this);
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    hide();
    try {
        mainWindowLoader().LoadMainWindow(user);
    } catch (const MvError& e) {
        // The program never stays without a window: the login comes back.
        if (e.number() != kErrUnloadedWhileLoading)
            failed(e);
        show();
        activateWindow();
        return;
    }
    signedIn_ = true;
    close();
}

void frmLogin::btnCancel_Click()
{
    signedIn_ = false;
    hide();
    appcontrol::EndProgram();
    close();
}

void frmLogin::reject()
{
    btnCancel_Click();
}

void frmLogin::closeEvent(QCloseEvent* event)
{
    // The close box ends the program as Cancel does; after a sign-in it only unloads.
    if (!signedIn_ && isVisible()) {
        event->accept();
        hide();
        appcontrol::EndProgram();
        return;
    }
    QDialog::closeEvent(event);
}
