#include "app/shell/web/frmChangePwd.h"

#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/web/AccountTransport.h"
#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/db/Connection.h"
#include "services/SharedServices.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Confirm password");
const QString kPasswordCheckPage = QStringLiteral("/QlvHIPAAEng/QlvPasswordChkWS.asp");

QString describe(const std::exception& e)
{
    if (const auto* mv = dynamic_cast<const MvError*>(&e))
        return mv->description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

frmChangePwd::frmChangePwd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePwd"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    setPalette(p);

    fraConfirmPwd = new QGroupBox(this);
    fraConfirmPwd->setObjectName(QStringLiteral("fraConfirmPwd"));
    lblConfirmPwd = new QLabel(QStringLiteral("Please confirm your new password."), fraConfirmPwd);
    lblConfirmPwd->setObjectName(QStringLiteral("lblConfirmPwd"));
    lblLogin = new QLabel(QStringLiteral("User ID:"), fraConfirmPwd);
    lblLogin->setObjectName(QStringLiteral("lblLogin"));
    txtUsername = new QLineEdit(fraConfirmPwd);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    lblPassword = new QLabel(QStringLiteral("Password:"), fraConfirmPwd);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    txtPassword = new QLineEdit(fraConfirmPwd);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblLogin->setBuddy(txtUsername);
    lblPassword->setBuddy(txtPassword);

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* fields = new QGridLayout(fraConfirmPwd);
    fields->addWidget(lblConfirmPwd, 0, 0, 1, 2);
    fields->addWidget(lblLogin, 1, 0);
    fields->addWidget(txtUsername, 1, 1);
    fields->addWidget(lblPassword, 2, 0);
    fields->addWidget(txtPassword, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(fraConfirmPwd);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, btnOk);
    setTabOrder(btnOk, btnCancel);

    connect(btnOk, &QPushButton::clicked, this, [this] {
        // The handler shows its own box; nothing may escape into the event loop.
        try {
            btnOk_Click();
        } catch (const std::exception& e) {
            mCommon::ShowErrorMessage(0, kCaption, describe(e), QString(), msgbox::vbCritical,
                                      this);
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmChangePwd::Form_Load()
{
    blnResult = false;
    try {
        db::Connection connection;
        connection.open(services::GetConnectionString());
        const qint64 users =
            connection.scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toLongLong();
        connection.close();
        if (users == 1) {
            const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
            txtUsername->setText(settings->UserName());
            txtUsername->setEnabled(false);
        } else {
            txtUsername->clear();
            txtUsername->setEnabled(true);
        }
        return true;
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, kCaption, describe(e), QString(), msgbox::vbCritical, this);
        return false;
    }
}

bool frmChangePwd::Confirm(QWidget* owner)
{
    frmChangePwd window(owner);
    if (!window.Form_Load())
        return false;
    window.exec();
    return window.blnResult;
}

void frmChangePwd::btnOk_Click()
{
    // Taken exactly as typed: apostrophes are part of a password, and every value reaches
    // the database as a bound parameter.
    const QString user = txtUsername->text();
    const QString password = txtPassword->text();
    if (user.trimmed().isEmpty() || password.trimmed().isEmpty()) {
        mCommon::ShowErrorMessage(0, kCaption,
                                  QStringLiteral("User ID and password fields are required."),
                                  QString(), msgbox::vbExclamation, this);
        return;
    }

    db::Connection connection;
    connection.open(services::GetConnectionString());
    if (!txtUsername->isEnabled()) {
        const qint64 rows = connection
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE "
                                                       "Username = ?"),
                                        {user})
                                .toLongLong();
        if (rows == 0) {
            mCommon::ShowErrorMessage(
                0, kCaption, QStringLiteral("User ID not registered in local application."),
                QString(), msgbox::vbExclamation, this);
            return;
        }
    }

    if (!CheckServerPassword(user, password))
        return;

    // The login row and the account change together: a settings file that cannot be
    // written leaves the old login in place as well.
    const QString hash = services::EncodePassword(password);
    int written = 0;
    {
        db::Transaction transaction(connection);
        written = connection.execute(
            QStringLiteral("UPDATE Users SET Password = ? WHERE Username = ?"), {hash, user});
        const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
        settings->setUserName(user);
        settings->setPassword(password);
        transaction.commit();
    }
    connection.close();

    if (written > 0)
        msgbox::MsgBox(QStringLiteral("Password saved successfully."), msgbox::vbInformation,
                       kCaption, this);
    else
        msgbox::MsgBox(QStringLiteral("The password was saved for the clearinghouse account. "
                                      "No local login uses this User ID, so the local "
                                      "password was not changed."),
                       msgbox::vbExclamation, kCaption, this);
    blnResult = true;
    accept();
}

bool frmChangePwd::CheckServerPassword(const QString& user, const QString& password)
{
    const auto warn = [this](const QString& text) {
        mCommon::ShowErrorMessage(0, QString(), text, QString(), msgbox::vbExclamation, this);
    };
    try {
        QString server;
        bool ssl = true;
        {
            const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
            server = settings->ServerName();
            ssl = settings->SSL();
        }
        const auto transport = mWeb::makeTransport(ssl, server, user, password, kPasswordCheckPage);
        const QString request = QStringLiteral("<p>") + password + QStringLiteral("</p>");
        QString data = request;
        bool errorFlag = false;
        const bool sent = transport->Send(1, data, errorFlag);
        if (!sent || errorFlag) {
            if (CWebTransport::IsRefusedAccount(data))
                warn(QStringLiteral("This password does not match the password on our server."));
            else
                warn(data == request ? QStringLiteral("The server did not answer.") : data);
            return false;
        }
        if (data != QLatin1String("PASSWORD-OK")) {
            warn(QStringLiteral("Password out of sync. Please contact Customer Service."));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // Stopped before the server answered: its reason, never the request.
        warn(describe(e));
        return false;
    }
}
