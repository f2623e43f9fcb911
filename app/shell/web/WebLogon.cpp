#include "app/shell/web/WebLogon.h"

#include "app/AppContext.h"
#include "app/IMainWindow.h"
#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/web/AccountTransport.h"
#include "app/shell/web/WebAddresses.h"
#include "app/shell/web/WebBrowser.h"
#include "app/shell/web/frmChangePwd.h"
#include "connector/CSettings.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "services/SharedServices.h"

#include <QWidget>

namespace mWeb {

namespace {

const QString kLogonFailed = QStringLiteral("Could not logon to the website");

class WaitCursor
{
public:
    explicit WaitCursor(QWidget* form) : form_(form)
    {
        if (form_)
            form_->setCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (form_)
            form_->unsetCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    QWidget* form_;
};

bool confirmPassword(app::AppContext& context, QWidget* owner)
{
    const auto& confirm = context.web.confirmAccountPassword;
    return confirm ? confirm(owner) : frmChangePwd::Confirm(owner);
}

void critical(const QString& description, QWidget* parent)
{
    mCommon::ShowErrorMessage(0, QString(), description, QString(), msgbox::vbCritical, parent);
}

} // namespace

void LogonToWebSite(app::AppContext& context, const QString& page, QWidget* form)
{
    WaitCursor wait(form);
    try {
        QString user, server;
        bool ssl = true;
        {
            const auto settings = CreateObject<CSettings>(QStringLiteral("Trelkon.CSettings"));
            user = settings->Username();
            server = settings->ServerName();
            ssl = settings->SSL();
        }
        QString token;
        for (;;) {
            // Only the password is read again: the confirmation window may have changed it.
            const auto transport =
                makeTransport(ssl, server, user, services::GetAccountPassword(), kAccessTokenPage);
            QString data;
            bool errorFlag = false;
            const bool sent = transport->Send(1, data, errorFlag);
            if (sent && !errorFlag) {
                if (data.size() != 38) {
                    critical(kLogonFailed, form);
                    return;
                }
                token = data;
                token.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
                break;
            }
            if (CWebTransport::IsRefusedAccount(data)) {
                if (confirmPassword(context, form))
                    continue;
                mCommon::ShowErrorMessage(0, QStringLiteral("Server authentication"),
                                          QStringLiteral("Invalid password"), QString(),
                                          msgbox::vbExclamation, form);
                return;
            }
            critical(kLogonFailed, form);
            return;
        }
        // The browser's troubles are its own: the log-on has done its part.
        try {
            OpenWebPage(AccessTokenUrl(HIPAAAddressOrDefault(), user, token, page));
        } catch (...) {
        }
    } catch (const MvError& e) {
        critical(e.description(), form);
    } catch (const std::exception& e) {
        critical(QString::fromLocal8Bit(e.what()), form);
    }
}

void GotoWebSite(app::AppContext& context)
{
    try {
        app::IMainWindow* main = app::mainWindow();
        LogonToWebSite(context, QStringLiteral("homep.asp"), main ? main->widget() : nullptr);
    } catch (...) {
    }
}

} // namespace mWeb
