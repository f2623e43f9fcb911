#include "settings/CArdlow.h"
#include "settings/CMvCodes.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

template <class F> MvError codesError(F&& body)
{
    try {
        body();
    } catch (const MvError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return MvError(0, {}, {});
}

// The fixture code table copied into an injected library folder.
class Codes : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    void SetUp() override
    {
        CArdlow::setDefaultRoots(tmp.path(), tmp.filePath("VirtualStore"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(MV_SOURCE_DIR "/settings/tests/data/KorvaneCodes.xml"),
                        tmp.filePath("KorvaneCodes.xml")));
    }
    void TearDown() override { CArdlow::resetDefaultRoots(); }
    CMvCodes codes;
};

} // namespace

TEST_F(Codes, LooksCodesUpByOrganisationPathAndCondition)
{
    struct Case
    {
        const char *org, *parent, *location, *condition, *value, *code;
    } cases[] = {
        {"ACME", "PayerCode", "", "", "", "A-100"},          // the element's own text
        {"ACME", "Plans/Plan", "Code", "", "", "P1"},        // the first entry
        {"ACME", "Plans/Plan", "Code", "Kind", "HMO", "H1"}, // the entry the condition picks
        {"ACME", "Plans/Plan", "Code", "Kind", "POS", ""},   // no entry matches: empty
        {"ACME", "Plans/Plan", "Code", "Kind", "hmo", ""},   // compared exactly
        {"O'NEIL", "PayerCode", "", "", "", "ONL-7"},        // an apostrophe is only a value
        {"O'NEIL", "Plans/Plan", "Code", "Kind", "PPO",
         "\xc3\x87"
         "9"}, // Latin-1 file
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes.GetMvCode(c.org, c.parent, c.location, c.condition, c.value),
                  QString::fromUtf8(c.code))
            << c.org << ' ' << c.parent << ' ' << c.value;
}

TEST_F(Codes, UnknownOrganisationAndShapesTheFileLacksRaise)
{
    struct Case
    {
        const char *org, *parent, *location, *condition, *description;
    } cases[] = {
        {"O'BRIEN", "PayerCode", "", "", "Organization 'O'BRIEN' not found"},
        {"ACME') or ('1'='1", "PayerCode", "", "", "Organization 'ACME') or ('1'='1' not found"},
        {"acme", "PayerCode", "", "", "Organization 'acme' not found"},
        {"ACME", "NoSuchNode", "", "", "Korvane Codes is not well formed"},
        {"ACME", "Plans/Plan", "NoCode", "", "Korvane Codes is not well formed"},
        {"ACME", "Plans/Plan[", "", "", "Korvane Codes is not well formed"}, // bad path
        {"BROKEN", "Plans/Plan", "Code", "Kind", "Korvane Codes is not well formed"},
    };
    for (const Case& c : cases) {
        const MvError e =
            codesError([&] { codes.GetMvCode(c.org, c.parent, c.location, c.condition, "PPO"); });
        EXPECT_EQ(e.number(), kObjectErrorBase + 89) << c.org;
        EXPECT_EQ(e.source(), "mKorvaneCodes.GetMvCode");
        EXPECT_EQ(e.description(), QString::fromUtf8(c.description)) << c.org;
    }
}

TEST_F(Codes, MissingOrBrokenFileRaisesTheLoadingError)
{
    QFile::remove(tmp.filePath("KorvaneCodes.xml"));
    MvError e = codesError([&] { codes.GetMvCode("ACME", "PayerCode"); });
    EXPECT_EQ(e.number(), int(pugi::status_file_not_found));
    EXPECT_EQ(e.source(), "mKorvaneCodes.GetMvCode");
    EXPECT_TRUE(e.description().startsWith("Error Loading Korvane Codes: \r\n")) << e.what();
    EXPECT_GT(e.description().size(), QString("Error Loading Korvane Codes: \r\n").size());

    QFile f(tmp.filePath("KorvaneCodes.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Codes><Organization>");
    f.close();
    e = codesError([&] { codes.GetMvCode("ACME", "PayerCode"); });
    EXPECT_NE(e.number(), 0);
    EXPECT_TRUE(e.description().startsWith("Error Loading Korvane Codes: \r\n"));
}

TEST_F(Codes, CreatableByClassName)
{
    const auto byName = CreateObject<CMvCodes>("Ardlow.CMvCodes");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetMvCode("ACME", "PayerCode"), "A-100");
}
