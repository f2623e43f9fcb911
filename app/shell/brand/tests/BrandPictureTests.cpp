#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "platform/testsupport/TestPaths.h"

#include <QLabel>
#include <gtest/gtest.h>

// The build puts the pictures where the program in build/bin looks for them.
TEST(BrandPictures, LoadFromTheBuildTreesProgramFolder)
{
    setExecutableFolder(testsupport::binaryDir() + "/bin");
    struct Case
    {
        const char* tag;
        QSize size;
    } cases[] = {
        {"HEADER", {900, 60}}, // the header band is 60 high
        {"LOGINH", {420, 260}}, {"SPLASH", {503, 406}},
        {"POWERED", {142, 73}}, {"TITLE", {200, 60}},
    };
    for (const auto& c : cases) {
        QLabel box;
        box.setProperty("Tag", QString::fromLatin1(c.tag));
        EXPECT_NO_THROW(mCommon::LoadBrandPicture(&box)) << c.tag;
        EXPECT_EQ(box.pixmap().size(), c.size) << c.tag;
    }
    setExecutableFolder(QString());
}
