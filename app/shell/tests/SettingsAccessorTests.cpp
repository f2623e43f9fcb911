#include "app/shell/mCommon.h"
#include "app/shell/mFormsDentSettings.h"
#include "app/shell/mGlobals.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/com/MvError.h"
#include "services/SettingsBracket.h"

#include <QLocale>

#include <functional>

namespace s = mFormsDentSettings;

namespace {

QString b(bool v)
{
    return v ? "true" : "false";
}

} // namespace

TEST_F(ShellTest, AccessorDefaultsAreWrittenBack)
{
    s::setToday(QDate(2026, 12, 19));
    const QString yesterday = QLocale::system().toString(QDate(2026, 12, 18), QLocale::ShortFormat);
    struct Case
    {
        const char* key;
        std::function<QString()> read;
        QString value;  // what the reader gives
        QString stored; // what the file holds afterwards; null: nothing written
    } cases[] = {
        {"CHIdentifier", [] { return s::GetCHIdentifier(); }, "611231789", "611231789"},
        {"AutoGenBatchNo", [] { return b(s::GetAutoGenBatchNo()); }, "false", "0"},
        {"LastUpdateCheck", [] { return s::GetLastUpdateCheck(); }, yesterday, yesterday},
        {"TrackingRecCount", [] { return QString::number(s::GetTrackingRecCount()); }, "10", "10"},
        {"LastBatchStatusUpd", [] { return s::GetLastBatchStatusUpd(); }, "2000-01-01",
         "2000-01-01"},
        {"UseSavedTBSett", [] { return b(s::GetUseSavedTBSett()); }, "false", "False"},
        {"NumOfDecimal", [] { return QString::number(s::GetNumOfDecimal()); }, "2", "2"},
        {"AskPrintAfterSave", [] { return b(s::GetAskPrintAfterSave()); }, "false", "False"},
        {"PrintFormType", [] { return QString::number(s::GetPrintFormType()); }, "0", "0"},
        {"SyncAtStartUp", [] { return QString::number(s::GetSyncAtStartUp()); }, "2", "2"},
        {"SyncAfterSendRecv", [] { return QString::number(s::GetSyncAfterSendRecv()); }, "4", "4"},
        {"SyncAtExiting", [] { return QString::number(s::GetSyncAtExiting()); }, "0", "0"},
        {"SendRecvAtStartUp", [] { return QString::number(s::GetSendRecvAtStartUp()); }, "0", "0"},
        {"SendRecvAtExiting", [] { return QString::number(s::GetSendRecvAtExiting()); }, "1", "1"},
        {"PrintFrmADAFile", [] { return s::PrintLayoutFile(1); },
         programFolder() + "/PrintFrmADA.dll", programFolder() + "/PrintFrmADA.dll"},
        {"PrintBlnkADAFile", [] { return s::PrintLayoutFile(0); },
         programFolder() + "/PrintBlnkADA.dll", programFolder() + "/PrintBlnkADA.dll"},
        {"ADAMargins",
         [] {
             double t = 9, bo = 9, l = 9, r = 9;
             s::ReadAdaMargins(t, bo, l, r);
             return QString("%1,%2,%3,%4").arg(t).arg(bo).arg(l).arg(r);
         },
         "0,0,0,0", "0,0,0,0"},
        {"ErrContactMsg", [] { return s::GetErrContactMsg().left(6); }, "Phone:", QString()},
        {"WebsiteAddress", [] { return s::GetWebsiteAddress(); }, "", QString()},
        {"WebsiteName", [] { return s::GetWebsiteName(); }, "", QString()},
        {"HIPAAAddress", [] { return s::GetHIPAAAddress(); }, "", QString()},
        {"InfoBarAddress", [] { return s::GetInfoBarAddress(); }, "", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.read(), c.value) << c.key;
        if (c.stored.isNull()) {
            EXPECT_FALSE(has(c.key)) << c.key;
        } else {
            EXPECT_EQ(get(c.key), c.stored) << c.key;
        }
        // Once stored, the value reads back the same.
        EXPECT_EQ(c.read(), c.value) << c.key;
    }
}

TEST_F(ShellTest, ReadersWithoutDefaultRaiseMissingKey)
{
    const std::function<QString()> readers[] = {[] { return s::GetConnectionString(); },
                                                [] { return s::GetLastSyncDate(); },
                                                [] { return s::GetDefaultETIN(); }};
    for (const auto& read : readers) {
        try {
            read();
            ADD_FAILURE() << "a missing key must raise";
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), kObjectErrorBase + 10);
        }
    }
    set("sLastSyncDate", "2026-12-18 10:00:00");
    EXPECT_EQ(s::GetLastSyncDate(), "2026-12-18 10:00:00");
    s::DeleteLastSyncDate();
    EXPECT_FALSE(has("sLastSyncDate"));
}

TEST_F(ShellTest, StoredTextsConvert)
{
    struct Case
    {
        const char* key;
        const char* stored;
        std::function<QString()> read;
        const char* value;
        const char* storedAfter;
    } cases[] = {
        {"AskPrintAfterSave", "maybe", [] { return b(s::GetAskPrintAfterSave()); }, "false",
         "False"},
        {"AskPrintAfterSave", "tRUE", [] { return b(s::GetAskPrintAfterSave()); }, "true", "tRUE"},
        {"AskPrintAfterSave", "-1", [] { return b(s::GetAskPrintAfterSave()); }, "true", "-1"},
        {"UseSavedTBSett", "maybe", [] { return b(s::GetUseSavedTBSett()); }, "false", "maybe"},
        {"UseSavedTBSett", "True", [] { return b(s::GetUseSavedTBSett()); }, "true", "True"},
        // A damaged decimals value keeps prices at two decimals and the text as it was.
        {"NumOfDecimal", "x", [] { return QString::number(s::GetNumOfDecimal()); }, "2", "x"},
        {"NumOfDecimal", "3", [] { return QString::number(s::GetNumOfDecimal()); }, "3", "3"},
        {"TrackingRecCount", "many", [] { return QString::number(s::GetTrackingRecCount()); }, "10",
         "10"},
        {"AutoGenBatchNo", "1", [] { return b(s::GetAutoGenBatchNo()); }, "true", "1"},
        // Read as every Boolean setting: the words in any case, or a number.
        {"AutoGenBatchNo", "tRUE", [] { return b(s::GetAutoGenBatchNo()); }, "true", "tRUE"},
        {"AutoGenBatchNo", "False", [] { return b(s::GetAutoGenBatchNo()); }, "false", "False"},
        {"AutoGenBatchNo", "-1", [] { return b(s::GetAutoGenBatchNo()); }, "true", "-1"},
        {"AutoGenBatchNo", "0", [] { return b(s::GetAutoGenBatchNo()); }, "false", "0"},
        {"AutoGenBatchNo", "maybe", [] { return b(s::GetAutoGenBatchNo()); }, "false", "0"},
    };
    for (const auto& c : cases) {
        set(c.key, c.stored);
        EXPECT_EQ(c.read(), c.value) << c.key << "=" << c.stored;
        EXPECT_EQ(get(c.key), c.storedAfter) << c.key << "=" << c.stored;
    }
}

TEST_F(ShellTest, SettersWriteTheirTextForm)
{
    s::SetUseSavedTBSett(true);
    s::SetAskPrintAfterSave(false);
    s::SetNumOfDecimal(3);
    s::SetAutoGenBatchNo(true);
    s::SetSyncAtStartUp(4);
    EXPECT_EQ(get("UseSavedTBSett"), "True");
    EXPECT_EQ(get("AskPrintAfterSave"), "False");
    EXPECT_EQ(get("NumOfDecimal"), "3");
    EXPECT_EQ(get("AutoGenBatchNo"), "1");
    EXPECT_EQ(get("SyncAtStartUp"), "4");
    s::SetPrivateBrand("1");
    EXPECT_EQ(get("PrivateBrand"), "1");
}

TEST_F(ShellTest, SupportTextAndMarginsAndLayoutFiles)
{
    set("ErrContactMsg", "Call us@vbCrLf@Write us");
    EXPECT_EQ(s::GetErrContactMsg(), "Call us\r\nWrite us");

    set("ADAMargins", "0.5,0.25");
    double top = 9, bottom = 9, left = 7, right = 8;
    s::ReadAdaMargins(top, bottom, left, right);
    EXPECT_DOUBLE_EQ(top, 0.5);
    EXPECT_DOUBLE_EQ(bottom, 0.25);
    EXPECT_DOUBLE_EQ(left, 7);
    EXPECT_DOUBLE_EQ(right, 8);

    EXPECT_EQ(s::PrintLayoutFile(2), "");
    EXPECT_FALSE(has("PrintFrmADAFile"));
    EXPECT_FALSE(has("PrintBlnkADAFile"));
}

TEST_F(ShellTest, BracketSurvivesTheErrorBox)
{
    s::OpenSettings();
    s::WriteSetting("Mine", "1");
    mCommon::ShowErrorMessage(0, "", "x", "", 16);
    // The error box opened and closed its own bracket inside ours.
    ASSERT_TRUE(services::SettingsOpen());
    EXPECT_EQ(s::ReadSetting("Mine"), "1");
    s::CloseSettings();
    EXPECT_FALSE(services::SettingsOpen());
}

TEST_F(ShellTest, ClaimNumbers)
{
    struct Case
    {
        const char* stored; // nullptr: key missing
        QStringList claims;
        const char* expected;
        const char* storedAfter; // nullptr: unchanged
    } cases[] = {
        {nullptr, {}, "0000000001", "2"},
        {"57", {"0000000057", "0000000120", "0000000099"}, "0000000121", "122"},
        {"57", {"0000000120"}, "0000000057", "58"},
        {"ABC", {}, "ABC", nullptr},
        // A typed counter that is taken goes on after the largest number, never blank.
        {"ABC", {"ABC", "0000000004"}, "0000000005", "6"},
        {"ABC", {"ABC"}, "0000000001", "2"},
        {"1", {"0000000001", "ZZZ"}, "0000000002", "3"},
    };
    for (const auto& c : cases) {
        useDatabase();
        for (const auto& n : c.claims)
            addClaim(n);
        if (c.stored)
            set("ClaimNoIndex", c.stored);
        else
            remove("ClaimNoIndex");
        EXPECT_EQ(s::NextClaimNumber(false), c.expected) << (c.stored ? c.stored : "-");
        EXPECT_EQ(s::NextClaimNumber(true), c.expected) << (c.stored ? c.stored : "-");
        if (c.storedAfter) {
            EXPECT_EQ(get("ClaimNoIndex"), c.storedAfter) << (c.stored ? c.stored : "-");
        } else {
            EXPECT_EQ(get("ClaimNoIndex"), c.stored);
        }
    }
}

TEST_F(ShellTest, BatchNumbersRollOverEachDay)
{
    s::setToday(QDate(2026, 12, 19));
    struct Case
    {
        const char* stored; // nullptr: key missing
        const char* expected;
        const char* storedAfter;
    } cases[] = {
        {nullptr, "20261219001", "2@20261219"},
        {"5@20261218", "20261219001", "2@20261219"}, // yesterday's sequence starts again
        {"7@20261219", "20261219007", "8@20261219"},
        {"1000@20261219", "20261219000", "1@20261219"},
        {"abc@20261219", "20261219001", "2@20261219"}, // damaged sequence
        {"@20261219", "20261219001", "2@20261219"},
        {"9", "20261219001", "2@20261219"}, // no day
    };
    for (const auto& c : cases) {
        if (c.stored)
            set("BatchNoIndex", c.stored);
        else
            remove("BatchNoIndex");
        EXPECT_EQ(s::NextBatchNumber(false), c.expected) << (c.stored ? c.stored : "-");
        if (c.stored) {
            EXPECT_EQ(get("BatchNoIndex"), c.stored);
        } else {
            EXPECT_FALSE(has("BatchNoIndex"));
        }
        EXPECT_EQ(s::NextBatchNumber(true), c.expected) << (c.stored ? c.stored : "-");
        EXPECT_EQ(get("BatchNoIndex"), c.storedAfter) << (c.stored ? c.stored : "-");
    }
    // The next day begins at 001 again.
    s::setToday(QDate(2026, 12, 20));
    EXPECT_EQ(s::NextBatchNumber(true), "20261220001");
}

TEST_F(ShellTest, InterchangeNumbersThroughTheShell)
{
    useDatabase();
    exec("INSERT INTO Claims (ClaimNumber, InterchangeControlNumber) VALUES ('1', '000000999')");
    set("InterchageControlNoIndex", "999");
    EXPECT_EQ(s::NextInterchangeNumber(true), "000001000");
    EXPECT_EQ(get("InterchageControlNoIndex"), "1001");
}
