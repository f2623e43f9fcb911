#include "services/SettingsBracket.h"

#include "platform/com/MvError.h"
#include "settings/CArdlow.h"

#include <memory>

namespace services {

namespace {

// One user-interface thread uses the bracket.
struct Bracket
{
    std::unique_ptr<CArdlow> object;
    int depth = 0;
};

Bracket& bracket()
{
    static Bracket b;
    return b;
}

} // namespace

void OpenSettings()
{
    auto& b = bracket();
    if (!b.object)
        b.object = std::make_unique<CArdlow>();
    ++b.depth;
}

void CloseSettings()
{
    auto& b = bracket();
    if (b.depth > 0 && --b.depth == 0)
        b.object.reset();
}

bool SettingsOpen()
{
    return bracket().object != nullptr;
}

CArdlow& SettingsObject()
{
    auto& b = bracket();
    if (!b.object)
        throw MvError(91, QStringLiteral("Settings"),
                      QStringLiteral("Object variable or With block variable not set"));
    return *b.object;
}

QString ReadSetting(const QString& key)
{
    return SettingsObject().GetMvSetting(key);
}

void WriteSetting(const QString& key, const QString& value)
{
    SettingsObject().SetMvSetting(key, value);
}

void DeleteSetting(const QString& key)
{
    SettingsObject().DelMvSetting(key);
}

bool isMissingKey(int number)
{
    return number == kObjectErrorBase + 10;
}

} // namespace services
