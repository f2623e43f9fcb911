#include "settings/LibraryFolder.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>
#include <optional>

namespace ardlow {

namespace {

std::mutex rootsMutex;
std::optional<QString> injectedLibraryFolder;
std::optional<QString> injectedPerUserRoot;

} // namespace

QString libraryFolder()
{
    {
        std::lock_guard lock(rootsMutex);
        if (injectedLibraryFolder)
            return *injectedLibraryFolder;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

QString perUserRoot()
{
    {
        std::lock_guard lock(rootsMutex);
        if (injectedPerUserRoot)
            return *injectedPerUserRoot;
    }
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/VirtualStore");
}

void setRoots(const QString& libraryFolder, const QString& perUserRoot)
{
    std::lock_guard lock(rootsMutex);
    injectedLibraryFolder = libraryFolder;
    injectedPerUserRoot = perUserRoot;
}

void resetRoots()
{
    std::lock_guard lock(rootsMutex);
    injectedLibraryFolder.reset();
    injectedPerUserRoot.reset();
}

} // namespace ardlow
