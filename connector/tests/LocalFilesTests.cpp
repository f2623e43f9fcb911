#include "connector/mLocalFiles.h"
#include "connector/mPasswordRule.h"
#include "platform/com/MvError.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LocalFiles, MaskingIsItsOwnInverse)
{
    EXPECT_EQ(mLocalFiles::MaskText(QString()), QString());
    QString all;
    for (int c = 0; c < 256; ++c)
        all += QChar(c);
    const QString masked = mLocalFiles::MaskText(all);
    EXPECT_EQ(masked.size(), all.size());
    EXPECT_NE(masked, all);
    EXPECT_EQ(mLocalFiles::MaskText(masked), all);
}

TEST(LocalFiles, MaskDataFileTwiceLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Folders.qlv");
    const QByteArray clear = "<Folders><Document Code=\"X\"/></Folders>\r\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(clear);
    }
    mLocalFiles::MaskDataFile(file, true);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), clear);
    f.close();
    mLocalFiles::MaskDataFile(file, false);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), clear);

    EXPECT_THROW(mLocalFiles::MaskDataFile(dir.filePath("missing.qlv"), true), MvError);
}

TEST(LocalFiles, GuidTexts)
{
    const QString a = mLocalFiles::NewGuidString(), b = mLocalFiles::NewGuidString();
    EXPECT_NE(a, b);
    const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$")
                    .match(mLocalFiles::GetOSVersionText())
                    .hasMatch());
}

TEST(PasswordRule, RulesInTheirOrder)
{
    struct Case
    {
        const char* user;
        const char* old;
        const char* fresh;
        int result;
    } cases[] = {
        {"DENTAL1", "abcde", "abcde", 1},         // five characters, also the old one
        {"DENTAL1", "x", "", 1},                  // empty
        {"DENTAL1", "x", "Ab1 cdef", 5},          // a blank before every other test
        {"Ab1 cdef", "Ab1 cdef", "Ab1 cdef", 5},  // still the blank first
        {"Dental-1", "x", "Dental-1", 4},         // the user name
        {"Dental-1", "Dental-1", "Dental-1", 4},  // user name before old password
        {"DENTAL1", "Old-Pass7", "Old-Pass7", 3}, // the old password
        {"DENTAL1", "x", "dental1", 7},           // lower case and digits only
        {"DENTAL1", "x", "Abc!123", 6},           // an exclamation mark
        {"DENTAL1", "x",
         "Pe\xC3\xB1"
         "a12A",
         6},                              // an accented letter
        {"DENTAL1", "x", "abcABC123", 0}, // three classes
        {"DENTAL1", "x", "abc123$", 0},   // lower case, digits and a sign
        {"DENTAL1", "x", "ABCDEF=#", 7},  // upper case and signs only
        {"DENTAL1", "x", "abc:DEF", 0},   // lower, upper and a sign
        {"DENTAL1", "x", "abcdefgh", 7},  // one class
        {"dental1", "x", "DENTAL1a", 0},  // the user name in another case passes
    };
    for (const auto& c : cases)
        EXPECT_EQ(mPasswordRule::CheckNewPassword(QString::fromUtf8(c.user),
                                                  QString::fromUtf8(c.old),
                                                  QString::fromUtf8(c.fresh)),
                  c.result)
            << c.fresh;
}
