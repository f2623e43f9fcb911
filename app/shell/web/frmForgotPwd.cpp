#include "app/shell/web/frmForgotPwd.h"

#include "app/AppContext.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/web/WebAddresses.h"
#include "app/shell/web/WebBrowser.h"
#include "app/shell/web/frmChangePwd.h"
#include "platform/com/MvError.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* linkLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setCursor(Qt::PointingHandCursor);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    label->setPalette(p);
    return label;
}

} // namespace

frmForgotPwd::frmForgotPwd(app::AppContext& context, QWidget* parent)
    : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("frmForgotPwd"));
    setWindowTitle(QStringLiteral("Forgot your password?"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    fraForgot = new QGroupBox(QStringLiteral("Steps to reset your password:"), this);
    fraForgot->setObjectName(QStringLiteral("fraForgot"));
    lblSteps = new QLabel(
        QStringLiteral("Resetting your password consists in two simple steps: first changing "
                       "your password on our server and then setting the new password in your "
                       "local application. Please use the following links to perform these "
                       "tass:"),
        fraForgot);
    lblSteps->setObjectName(QStringLiteral("lblSteps"));
    lblSteps->setWordWrap(true);
    lblStep1 = linkLabel(QStringLiteral("1. Use this link to change your password on our website"),
                         QStringLiteral("lblStep1"), fraForgot);
    lblStep2 = linkLabel(
        QStringLiteral("2. Use this link to change your local password for this application"),
        QStringLiteral("lblStep2"), fraForgot);
    lblStep1->installEventFilter(this);
    lblStep2->installEventFilter(this);

    btnCancel = new QPushButton(QStringLiteral("&Close"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setDefault(true);

    auto* steps = new QVBoxLayout(fraForgot);
    steps->addWidget(lblSteps);
    steps->addWidget(lblStep1);
    steps->addWidget(lblStep2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(fraForgot);
    outer->addLayout(buttons);
    setMinimumWidth(420);

    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmForgotPwd::ShowReset(app::AppContext& context, QWidget* owner)
{
    frmForgotPwd window(context, owner);
    window.exec();
}

bool frmForgotPwd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblStep1) {
            lblStep1_Click();
            return true;
        }
        if (watched == lblStep2) {
            lblStep2_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmForgotPwd::lblStep1_Click()
{
    // A link the user may try again: a failure to open the browser stays silent.
    try {
        mWeb::OpenWebPage(QUrl(mWeb::HIPAAAddressOrDefault() + QStringLiteral("fpredirect.asp")));
    } catch (...) {
    }
}

void frmForgotPwd::lblStep2_Click()
{
    try {
        const auto& confirm = context_.web.confirmAccountPassword;
        const bool confirmed = confirm ? confirm(this) : frmChangePwd::Confirm(this);
        if (confirmed)
            accept();
    } catch (const MvError& e) {
        mCommon::ShowErrorMessage(0, QStringLiteral("Confirm password"), e.description(), QString(),
                                  msgbox::vbCritical, this);
    } catch (const std::exception& e) {
        mCommon::ShowErrorMessage(0, QStringLiteral("Confirm password"),
                                  QString::fromLocal8Bit(e.what()), QString(), msgbox::vbCritical,
                                  this);
    }
}
