#include "app/shell/web/WebInstall.h"

#include "app/AppContext.h"
#include "app/shell/frmLogin.h"
#include "app/shell/web/InfoBar.h"
#include "app/shell/web/InternetConnection.h"
#include "app/shell/web/WebAddresses.h"
#include "app/shell/web/WebLogon.h"
#include "app/shell/web/frmChangePwd.h"
#include "app/shell/web/frmForgotPwd.h"

namespace web {

void install(app::AppContext& context)
{
    app::WebPages& views = context.web;
    views.showInfoBar = [&context] { mWeb::ShowInfoBar(context); };
    views.gotoWebSite = [&context] { mWeb::GotoWebSite(context); };
    views.logonToWebSite = [&context](const QString& page, QWidget* form) {
        mWeb::LogonToWebSite(context, page, form);
    };
    views.websiteAddressOrDefault = [] { return mWeb::WebsiteAddressOrDefault(); };
    views.hipaaAddressOrDefault = [] { return mWeb::HIPAAAddressOrDefault(); };
    views.confirmAccountPassword = [](QWidget* owner) { return frmChangePwd::Confirm(owner); };
    views.ensureInternetConnection = [](QWidget* owner) {
        return mWeb::EnsureInternetConnection(owner);
    };
    frmLogin::setForgotPasswordAction(
        [&context](QWidget* owner) { frmForgotPwd::ShowReset(context, owner); });
}

} // namespace web
