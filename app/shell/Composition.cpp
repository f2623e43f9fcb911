// What the program is made of. Each part is installed by one call with the context it
// needs; a new part adds its library to molvara_program (app/CMakeLists.txt) and its call
// here. A part installs only what it offers; what it needs of another part it reaches
// through the context when it runs, so the order only matters where noted.
#include "app/shell/Composition.h"

#include "app/AppContext.h"
#include "app/claims/lines/ClaimLinesInstall.h"
#include "app/claims/print/ClaimPrintInstall.h"
#include "app/claims/sendrecv/mSendReceive.h"
#include "app/claims/store/ClaimStoreInstall.h"
#include "app/claims/tabs/ClaimTabsInstall.h"
#include "app/claims/tracking/TrackingRegistration.h"
#include "app/eligibility/EligibilityInstall.h"
#include "app/masterdata/memberfile/MemberFileInstall.h"
#include "app/masterdata/members/MembersInstall.h"
#include "app/masterdata/payers/PayersInstall.h"
#include "app/masterdata/providers/ProvidersInstall.h"
#include "app/masterdata/rates/RatesInstall.h"
#include "app/shell/StartupActions.h"
#include "app/shell/mCommon.h"
#include "app/shell/main/MainWindowInstall.h"
#include "app/shell/sync/mSync.h"
#include "app/shell/web/WebInstall.h"
#include "claimfile/ICUtils.h"
#include "connector/CSettings.h"
#include "errviewer/ICErrViewer.h"

void composeProgram(app::AppContext& context)
{
    // Classes the program creates by class name.
    trelkon::registerClasses(); // Trelkon.CSettings: the account and connector settings
    vasquil::registerClasses(); // Vasquil.CUtils: the send/receive run
    skelmor::registerClasses(); // Skelmor.CErrViewer: the batch file report

    // The shell: the error box of every entry point, the web pages and password windows
    // (the login's "Forgot your password?" among them), and the main window the login loads.
    mCommon::installErrorBox();
    web::install(context);
    mainwindow::install(context);

    // Claims: the tabs, the service lines (before the store, whose save writes them), the
    // store with its batches, the tracking view, send/receive and printing.
    claimtabs::install(context);
    claimlines::install(context);
    claimstore::install(context);
    tracking::install(context);
    mSendReceive::install(context);
    claimprint::install(context);

    // Master data and eligibility: the pickers, providers, paper-claim payers, the fee
    // schedule, the member files, and the eligibility view.
    members::install(context);
    providers::install(context);
    payers::install(context);
    rates::install(context);
    memberfile::install(context);
    eligibility::install(context);

    // Transfers: synchronisation, the update check and the scheduled runs, which the first
    // run's start-up checks call too.
    mSync::install(context);
    setStartupActions(std::make_shared<DefaultStartupActions>(&context.transfers));
}
