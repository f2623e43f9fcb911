// Molvara: the dental claims program. Its first window is the splash, whose load decides
// the first run; the login follows when the splash closes.
#include "app/AppContext.h"
#include "app/shell/AccountFile.h"
#include "app/shell/Composition.h"
#include "app/shell/frmAboutSvc.h"
#include "app/shell/mGlobals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app::AppContext context;
    composeProgram(context);
    QCoreApplication::setOrganizationName(QStringLiteral("Marvoss EDI"));
    QCoreApplication::setApplicationName(kAppShortName);
    QCoreApplication::setApplicationVersion(programVersionText());

    // A script that starts a local installation hands over the account this way.
    const QString accountFile = qEnvironmentVariable("MV_ACCOUNT_FILE");
    if (!accountFile.isEmpty()) {
        QString error;
        if (!applyAccountFile(accountFile, &error))
            std::fprintf(stderr, "molvara: %s\n", qPrintable(error));
    }

    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    if (!splash->Form_Load()) {
        delete splash;
        return 1;
    }
    return app.exec();
}
