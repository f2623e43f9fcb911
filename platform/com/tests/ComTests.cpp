#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"

#include <gtest/gtest.h>

namespace {

struct IGreeter
{
    virtual ~IGreeter() = default;
    virtual QString greet() const = 0;
};
struct Greeter : IGreeter
{
    QString greet() const override { return "hello"; }
};

} // namespace

TEST(MvError, BaseAndSuffixes)
{
    EXPECT_EQ(kObjectErrorBase + 10, -2147221494);
    const MvError e(kObjectErrorBase + 10, "Settings.GetMvSetting", "Setting not found: x");
    EXPECT_EQ(e.withSourceSuffix("Load").source(), "Settings.GetMvSetting->Load");
    EXPECT_EQ(e.withLineSuffix(", Line:", 20).description(), "Setting not found: x, Line:20");
    EXPECT_EQ(e.withLineSuffix(", Line:", 20).number(), e.number());
}

TEST(MvError, RethrowAppendsSource)
{
    try {
        try {
            throw MvError(5, "Inner", "bad");
        } catch (...) {
            rethrowWithSource("Outer");
        }
    } catch (const MvError& e) {
        EXPECT_EQ(e.source(), "Inner->Outer");
        EXPECT_EQ(e.number(), 5);
    }
}

TEST(ObjectRegistry, CreatesByNameAndRefusesUnknownOrWrongType)
{
    static RegisterClass<IGreeter> reg("Test.CGreeter", [] { return std::make_shared<Greeter>(); });
    EXPECT_EQ(CreateObject<IGreeter>("test.cgreeter")->greet(), "hello");
    try {
        CreateObject<IGreeter>("Test.Missing");
        FAIL();
    } catch (const MvError& e) {
        EXPECT_EQ(e.number(), kErrCannotCreateObject);
    }
    EXPECT_THROW(CreateObject<Greeter>("Test.CGreeter"), MvError);
}

TEST(HandlerGuard, ErrorsReachTheReplaceableBox)
{
    std::vector<MvError> shown;
    setErrorBoxHandler([&](QWidget*, const MvError& e) { shown.push_back(e); });
    guardHandler(nullptr, [] { throw MvError(7, "Src", "Desc"); });
    guardHandler(nullptr, [] { throw std::runtime_error("plain"); });
    guardHandler(nullptr, [] {});
    setErrorBoxHandler(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].number(), 7);
    EXPECT_EQ(shown[1].number(), 0);
    EXPECT_EQ(shown[1].description(), "plain");
}
