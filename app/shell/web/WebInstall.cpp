#include "app/shell/web/WebInstall.h"

#include "app/AppContext.h"
#include "app/MainViews.h"
#include "app/shell/frmLogin.h"
#include "app/shell/web/InfoBar.h"
#include "app/shell/web/InternetConnection.h"
#include "app/shell/web/WebAddresses.h"
#include "app/shell/web/WebLogon.h"
#include "app/shell/web/frmChangePwd.h"
#include "app/shell/web/frmForgotPwd.h"

void installWebServices()
{
    auto& views = app::mainViews();
    views.showInfoBar = [] { mWeb::ShowInfoBar(); };
    views.gotoWebSite = [] { mWeb::GotoWebSite(); };
    views.logonToWebSite = [](const QString& page, QWidget* form) {
        mWeb::LogonToWebSite(page, form);
    };
    views.websiteAddressOrDefault = [] { return mWeb::WebsiteAddressOrDefault(); };
    views.hipaaAddressOrDefault = [] { return mWeb::HIPAAAddressOrDefault(); };
    views.confirmAccountPassword = [](QWidget* owner) { return frmChangePwd::Confirm(owner); };
    views.ensureInternetConnection = [](QWidget* owner) {
        return mWeb::EnsureInternetConnection(owner);
    };
    frmLogin::setForgotPasswordAction([](QWidget* owner) { frmForgotPwd::ShowReset(owner); });
}

namespace web {

void install(app::AppContext& /*context*/)
{
    installWebServices();
}

} // namespace web
