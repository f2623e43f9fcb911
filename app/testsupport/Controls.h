#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

// Tests reach a window's controls by the object names the window gives them.
namespace testsupport {

// The control named `name` below `root`, of the type asked for. A missing one ends the test
// with a failure that says which name and type were looked for.
template <class Control> Control* control(const QObject* root, const QString& name)
{
    Control* found = root ? root->findChild<Control*>(name) : nullptr;
    if (!found) {
        const std::string what =
            "no " + std::string(Control::staticMetaObject.className()) + " named \"" +
            name.toStdString() + "\" in " +
            (root ? root->objectName().toStdString() : std::string("no window"));
        // Said at once, also when the call runs inside a dialog's event loop.
        ADD_FAILURE() << what;
        throw std::logic_error(what);
    }
    return found;
}

template <class Control, class Root>
Control* control(const std::unique_ptr<Root>& root, const QString& name)
{
    return control<Control>(root.get(), name);
}

} // namespace testsupport
