#pragma once

#include "platform/com/MvError.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>

// Creation of objects by class name ("Trelkon.CSettings"). Each library registers its
// creatable classes under the interface type its callers use; CreateObject<T> checks that
// the registered type is T.
class ObjectRegistry
{
public:
    using Factory = std::function<std::shared_ptr<void>()>;

    static ObjectRegistry& instance();

    void add(const QString& className, std::type_index type, Factory factory);
    void remove(const QString& className);
    bool contains(const QString& className) const;

    template <class T> std::shared_ptr<T> create(const QString& className) const
    {
        const auto& entry = find(className, typeid(T));
        return std::static_pointer_cast<T>(entry.factory());
    }

private:
    struct Entry
    {
        std::type_index type;
        Factory factory;
    };
    const Entry& find(const QString& className, std::type_index type) const;

    std::map<QString, Entry> entries_;
};

// "ActiveX component can't create object" when the class is not registered.
constexpr int kErrCannotCreateObject = 429;

template <class T> std::shared_ptr<T> CreateObject(const QString& className)
{
    return ObjectRegistry::instance().create<T>(className);
}

// Registers a class at load time of the library that defines it:
//   static RegisterClass<ICUtils> reg("Vasquil.CUtils", [] { return std::make_shared<CUtils>(); });
template <class Interface> struct RegisterClass
{
    template <class F> RegisterClass(const QString& className, F factory)
    {
        ObjectRegistry::instance().add(className, typeid(Interface),
                                       [factory] { return std::shared_ptr<void>(factory()); });
    }
};
