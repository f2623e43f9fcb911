#include "app/shell/UpdateManager.h"

IUpdateManager::Result NoUpdateManager::CheckForUpdates(const QString&, const QString&)
{
    return NoUpdate;
}

void NoUpdateManager::ShowUpdates(bool) {}

namespace {

std::function<std::unique_ptr<IUpdateManager>()>& factory()
{
    static std::function<std::unique_ptr<IUpdateManager>()> f;
    return f;
}

} // namespace

std::unique_ptr<IUpdateManager> createUpdateManager()
{
    if (factory())
        return factory()();
    return std::make_unique<NoUpdateManager>();
}

void setUpdateManagerFactory(std::function<std::unique_ptr<IUpdateManager>()> f)
{
    factory() = std::move(f);
}
