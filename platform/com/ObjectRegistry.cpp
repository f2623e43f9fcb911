#include "platform/com/ObjectRegistry.h"

ObjectRegistry& ObjectRegistry::instance()
{
    static ObjectRegistry registry;
    return registry;
}

void ObjectRegistry::add(const QString& className, std::type_index type, Factory factory)
{
    entries_.insert_or_assign(className.toLower(), Entry{type, std::move(factory)});
}

void ObjectRegistry::remove(const QString& className)
{
    entries_.erase(className.toLower());
}

bool ObjectRegistry::contains(const QString& className) const
{
    return entries_.count(className.toLower()) != 0;
}

const ObjectRegistry::Entry& ObjectRegistry::find(const QString& className,
                                                  std::type_index type) const
{
    const auto it = entries_.find(className.toLower());
    if (it == entries_.end() || it->second.type != type)
        throw MvError(kErrCannotCreateObject, className,
                      QStringLiteral("ActiveX component can't create object"));
    return it->second;
}
