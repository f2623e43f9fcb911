#include "app/shell/frmAccount.h"

#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "connector/CSettings.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

frmAccount::frmAccount(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccount"));
    setWindowTitle(QStringLiteral("Clearinghouse Account"));
    setModal(true);

    auto* intro = new QLabel(
        QStringLiteral("Please enter the clearinghouse account of this installation."), this);
    intro->setObjectName(QStringLiteral("lblMessage"));
    intro->setWordWrap(true);
    txtServer = new QLineEdit(this);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    chkSSL = new QCheckBox(QStringLiteral("Use a secure connection (SSL)"), this);
    chkSSL->setObjectName(QStringLiteral("chkSSL"));
    chkSSL->setChecked(true);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server:"), txtServer);
    form->addRow(QString(), chkSSL);
    form->addRow(QStringLiteral("User ID:"), txtUserName);
    form->addRow(QStringLiteral("Password:"), txtPassword);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // What is stored already, apart from the password.
    guardHandler(this, [&] {
        const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
        txtServer->setText(settings->ServerName());
        chkSSL->setChecked(settings->SSL());
        txtUserName->setText(settings->UserName());
    });

    connect(btnOK, &QPushButton::clicked, this,
            [this] { guardHandler(this, [&] { btnOK_Click(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmAccount::IsValidServerName(const QString& server)
{
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?(?::[0-9]{1,5})?$"));
    return host.match(server).hasMatch();
}

void frmAccount::btnOK_Click()
{
    const auto warn = [this](const QString& text, QLineEdit* box) {
        msgbox::MsgBox(text, msgbox::vbExclamation, QString(), this);
        box->setFocus();
        box->selectAll();
    };
    const QString server = txtServer->text().trimmed();
    if (server.isEmpty())
        return warn(QStringLiteral("Please enter the server name."), txtServer);
    if (!IsValidServerName(server))
        return warn(QStringLiteral("The server name may hold only a host name or address, "
                                   "optionally followed by \":\" and a port."),
                    txtServer);
    if (txtUserName->text().trimmed().isEmpty())
        return warn(QStringLiteral("Please enter the User ID."), txtUserName);
    if (txtPassword->text().isEmpty())
        return warn(QStringLiteral("Please enter the Password."), txtPassword);
    if (save())
        accept();
}

bool frmAccount::save()
{
    try {
        const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
        settings->setServerName(txtServer->text().trimmed());
        settings->setSSL(chkSSL->isChecked());
        settings->setUserName(txtUserName->text().trimmed());
        settings->setPassword(txtPassword->text());
        return true;
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(e.number(), e.source(), e.description(),
                                  QStringLiteral("The account was not saved."), msgbox::vbCritical,
                                  this);
        return false;
    }
}
