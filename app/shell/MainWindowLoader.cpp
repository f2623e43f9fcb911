#include "app/shell/MainWindowLoader.h"

#include "platform/com/MvError.h"

namespace {

class MissingMainWindow : public IMainWindowLoader
{
public:
    void LoadMainWindow(const QString&) override
    {
        throw MvError(kObjectErrorBase, QStringLiteral("frmMain"),
                      QStringLiteral("Could not load application: the main window is not "
                                     "available in this version yet."));
    }
};

std::shared_ptr<IMainWindowLoader>& current()
{
    static std::shared_ptr<IMainWindowLoader> l = std::make_shared<MissingMainWindow>();
    return l;
}

} // namespace

void setMainWindowLoader(std::shared_ptr<IMainWindowLoader> loader)
{
    current() = loader ? std::move(loader) : std::make_shared<MissingMainWindow>();
}

IMainWindowLoader& mainWindowLoader()
{
    return *current();
}
