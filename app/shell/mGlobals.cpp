#include "app/shell/mGlobals.h"

#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QDir>

const QString kAppTitle = QStringLiteral("Marvoss EDI - Marvoss Claim Dental");
const QString kAppShortName = QStringLiteral("Molvara");

namespace {

QString& executableFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString boxTitle()
{
    return kAppTitle + QStringLiteral(" v") + programVersionText();
}

QString versionText(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString programVersionText()
{
    return versionText(MV_VERSION_MAJOR, MV_VERSION_MINOR, MV_VERSION_PATCH);
}

QString programFolderOf(const QString& executableFolder)
{
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(executableFolder));
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && folder.mid(slash + 1).compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0)
        folder = slash == 0 ? QStringLiteral("/") : folder.left(slash);
    return folder;
}

QString ProgramFolder()
{
    const QString& o = executableFolderOverride();
    return programFolderOf(o.isEmpty() ? QCoreApplication::applicationDirPath() : o);
}

void setExecutableFolder(const QString& folder)
{
    executableFolderOverride() = folder;
}

QString defaultConnectionString(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=") + folder +
           QStringLiteral("Data/") + QStringLiteral("MarvossEDI") +
           QStringLiteral("DB.mdb;Persist Security Info=True");
}
