#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

// Tests reach a window's controls as the user and the Parts name them: by object name.
namespace testsupport {

// The control named `name` below `root`, of the type asked for. A missing one ends the test
// with a failure that says which name and type were looked for.
template <class Control> Control* control(const QObject* root, const QString& name)
{
    Control* found = root ? root->findChild<Control*>(name) : nullptr;
    if (!found)
        throw std::logic_error("no " + std::string(Control::staticMetaObject.className()) +
                               " named \"" + name.toStdString() + "\" in " +
                               (root ? root->objectName().toStdString() : std::string("null")));
    return found;
}

template <class Control, class Root>
Control* control(const std::unique_ptr<Root>& root, const QString& name)
{
    return control<Control>(root.get(), name);
}

} // namespace testsupport
