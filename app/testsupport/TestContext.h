#pragma once

#include "app/AppContext.h"
#include "app/shell/MessageBoxService.h"
#include "app/testsupport/FakeMainWindow.h"

#include <memory>

// The one test context of the app folders: the program's context with the fake main
// window and a recorder of message boxes beside it. A fixture installs parts with it as
// the composition root does, and makes its doubles the program's own with makeCurrent().
namespace testsupport {

class TestContext : public app::AppContext
{
public:
    TestContext();
    ~TestContext();

    // The fake main window becomes app::mainWindow() and the recorder the box service.
    void makeCurrent();

    FakeMainWindow main;
    std::shared_ptr<msgbox::Recorder> boxes;
};

} // namespace testsupport
