#include "app/testsupport/TestContext.h"

namespace testsupport {

TestContext::TestContext() : boxes(std::make_shared<msgbox::Recorder>())
{
    main.claim = &claim;
}

TestContext::~TestContext()
{
    if (app::mainWindow() == &main)
        app::setMainWindow(nullptr);
}

void TestContext::makeCurrent()
{
    msgbox::setService(boxes);
    app::setMainWindow(&main);
}

} // namespace testsupport
