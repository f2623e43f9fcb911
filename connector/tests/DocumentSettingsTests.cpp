// Document settings, server list and password change against the loopback clearinghouse.
#include "connector/tests/ConnectorFixture.h"

#include "platform/com/MvError.h"
#include "platform/testsupport/FileSystem.h"
#include "platform/text/Masking.h"

#include <QJsonObject>

using connectortest::ConnectorTest;
using connectortest::kPassword;
using connectortest::kUser;

namespace {

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

QByteArray clearFolders()
{
    return text::mask(ConnectorTest::readBytes(mLocalFiles::FoldersFile()));
}

// The error of a call, or a failure when it does not raise one.
template <class F> MvError errorOf(F f)
{
    try {
        f();
    } catch (const MvError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return MvError(0, {}, {});
}

} // namespace

TEST_F(ConnectorTest, FirstDownloadWritesOneCompleteEntryPerType)
{
    ASSERT_TRUE(sim->controlPost(
        "intdocs", {},
        "<Docs EC=\"0\" ED=\"\"><Document ID=\"0\" Code=\"X12\" Name=\"X12 Documents\" "
        "IsCatalog=\"0\" BodyFormat=\"0\"/><Document ID=\"012\" Code=\"RPT\" Name=\"Pe\xF1"
        "a "
        "Report\" IsCatalog=\"0\" BodyFormat=\"2\"/></Docs>"));
    CSettings s;
    EXPECT_TRUE(s.GetIntDocuments());

    const QByteArray expected =
        kHead + "<Folders>\n"
                "\t<Document ID=\"0\" Code=\"X12\" Name=\"X12 Documents\" Standard=\"1\" "
                "RecNameAtt=\"@TransactionID_@InterchangeID.TXT\" RowDelimiter=\"~\" "
                "IsCatalog=\"0\" BodyFormat=\"0\" InputPath=\"\" OutputPath=\"\" HistoryPath=\"\" "
                "LocalFileExt=\"*.*\" FTPFileExt=\"*.*\" FTPInbound=\"\" FTPOutbound=\"\" "
                "FTPPassword=\"\" FTPPort=\"21\" FTPServer=\"\" FTPUserName=\"\" />\n"
                "\t<Document ID=\"12\" Code=\"RPT\" Name=\"Pe\xF1"
                "a Report\" Standard=\"0\" "
                "RecNameAtt=\"EDI_@Date.TXT\" RowDelimiter=\"2\" IsCatalog=\"0\" BodyFormat=\"2\" "
                "InputPath=\"\" OutputPath=\"\" HistoryPath=\"\" LocalFileExt=\"*.*\" "
                "FTPFileExt=\"*.*\" FTPInbound=\"\" FTPOutbound=\"\" FTPPassword=\"\" "
                "FTPPort=\"21\" FTPServer=\"\" FTPUserName=\"\" />\n"
                "</Folders>\n";
    EXPECT_EQ(clearFolders(), expected);
    // Masked on disk, readable by its owner only (it holds FTP passwords).
    EXPECT_FALSE(readBytes(mLocalFiles::FoldersFile()).contains("Folders"));
    EXPECT_EQ(testsupport::fileMode(mLocalFiles::FoldersFile()), 0600);

    const QJsonObject request = sim->requests().last().toObject();
    EXPECT_EQ(request["path"].toString(), "/qlvhipaaeng/QlvGetIntDocs.asp");
    EXPECT_EQ(request["mode"].toInt(), 1);
    EXPECT_EQ(request["body"].toString(), "<Rq UN=\"DENTAL1\"/>");
}

TEST_F(ConnectorTest, DownloadMergesIntoTheConnectorsConfiguration)
{
    writeFolders(
        "<Folders>"
        "<Document ID=\"9\" Code=\"RPT\" Name=\"Old\" Standard=\"0\" RecNameAtt=\"R_@Date\" "
        "RowDelimiter=\"5\" IsCatalog=\"0\" InputPath=\"/in\" OutputPath=\"/out\" "
        "HistoryPath=\"/hist\" FTPServer=\"ftp.example\" FTPPassword=\"s3cret\" "
        "Compact=\"1\"/>"
        "<Document ID=\"4\" Code=\"GONE\" Name=\"No longer listed\"/>"
        "</Folders>");
    ASSERT_TRUE(sim->controlPost(
        "intdocs", {},
        "<Docs EC=\"0\" ED=\"\"><Document ID=\"11\" Code=\"RPT\" Name=\"New name\" "
        "IsCatalog=\"1\" BodyFormat=\"0\"/></Docs>"));
    CSettings s;
    EXPECT_TRUE(s.GetIntDocuments());
    const QByteArray expected =
        kHead + "<Folders>\n"
                "\t<Document ID=\"11\" Code=\"RPT\" Name=\"New name\" Standard=\"0\" "
                "RecNameAtt=\"R_@Date\" RowDelimiter=\"5\" IsCatalog=\"1\" InputPath=\"/in\" "
                "OutputPath=\"/out\" HistoryPath=\"/hist\" FTPServer=\"ftp.example\" "
                "FTPPassword=\"s3cret\" Compact=\"1\" BodyFormat=\"0\" FTPFileExt=\"*.*\" "
                "LocalFileExt=\"\" FTPInbound=\"\" FTPOutbound=\"\" FTPPort=\"21\" "
                "FTPUserName=\"\" />\n"
                "\t<Document ID=\"4\" Code=\"GONE\" Name=\"No longer listed\" />\n"
                "</Folders>\n";
    EXPECT_EQ(clearFolders(), expected);

    // An empty list still saves the file as it is.
    ASSERT_TRUE(sim->controlPost("intdocs", {}, "<Docs EC=\"0\" ED=\"\"/>"));
    EXPECT_TRUE(s.GetIntDocuments());
    EXPECT_EQ(clearFolders(), expected);
}

TEST_F(ConnectorTest, DownloadFailuresLeaveTheFileAsItWas)
{
    writeFolders("<Folders><Document ID=\"1\" Code=\"A\" Name=\"A\"/></Folders>");
    const QByteArray before = readBytes(mLocalFiles::FoldersFile());
    struct Case
    {
        const char* reply; // empty: the post fails
        int number;
        const char* descriptionStart;
    } cases[] = {
        {"", kObjectErrorBase + 107, "Error Downloading Interchange Settings\r\nPlease visit"},
        {"<<not xml", kObjectErrorBase + 108, "Invalid Server Response.\r\n"},
        {"<Docs EC=\"5\" ED=\"Account locked\"/>", kObjectErrorBase + 109,
         "Error in Downloaded Settings\r\n"},
        {"<Docs ED=\"\"/>", kObjectErrorBase + 108, "Invalid Server Response."},
        {"<Docs EC=\"0\" ED=\"\"><Document ID=\"x\" Code=\"A\" Name=\"A\" IsCatalog=\"0\" "
         "BodyFormat=\"0\"/></Docs>",
         13, "Type mismatch"},
        {"<Docs EC=\"0\" ED=\"\"><Document ID=\"2\" Code=\"B\" Name=\"B\" IsCatalog=\"0\" "
         "BodyFormat=\"0\"/><Document ID=\"3\" Code=\"C\" Name=\"C\" IsCatalog=\"0\"/></Docs>",
         kObjectErrorBase + 108, "Invalid Server Response: a document type has no BodyFormat"},
    };
    for (const auto& c : cases) {
        if (*c.reply) {
            ASSERT_TRUE(sim->controlPost("intdocs", {}, c.reply));
        } else {
            ASSERT_TRUE(sim->setFault("/qlvhipaaeng/QlvGetIntDocs.asp", "500", 0, 1));
        }
        CSettings s;
        const MvError e = errorOf([&] { s.GetIntDocuments(); });
        EXPECT_EQ(e.number(), c.number) << c.reply;
        EXPECT_EQ(e.source(), "GetIntDocuments");
        EXPECT_TRUE(e.description().startsWith(c.descriptionStart))
            << e.description().toStdString();
        EXPECT_EQ(readBytes(mLocalFiles::FoldersFile()), before) << c.reply;
    }
    // The code and text of a refusal reach the user.
    ASSERT_TRUE(sim->controlPost("intdocs", {}, "<Docs EC=\"5\" ED=\"Account locked\"/>"));
    CSettings s;
    EXPECT_TRUE(errorOf([&] { s.GetIntDocuments(); })
                    .description()
                    .endsWith("ErrorCode: 5, ErrorDescription:Account locked"));
    // A refused account is a failed post.
    CSettings wrong;
    wrong.setPassword("not-it");
    EXPECT_EQ(errorOf([&] { wrong.GetIntDocuments(); }).number(), kObjectErrorBase + 107);
}

TEST_F(ConnectorTest, ServerList)
{
    writeBytes(mLocalFiles::ServersFile(),
               text::mask("<Servers><Server Address=\"ch1.example\" Name=\"Main\"/>"
                          "<Server Address=\"ch2.example\" Name=\"Backup\"/></Servers>"));
    CSettings s;
    const auto servers = s.GetServers();
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers[0], (QPair<QString, QString>("ch1.example", "Main")));
    EXPECT_EQ(servers[1], (QPair<QString, QString>("ch2.example", "Backup")));

    writeBytes(mLocalFiles::ServersFile(),
               text::mask("<Servers><Server Address=\"a\" Name=\"A\"/>"
                          "<Server Address=\"a\" Name=\"Again\"/></Servers>"));
    EXPECT_EQ(errorOf([&] { s.GetServers(); }).number(), 457);
    writeBytes(mLocalFiles::ServersFile(), text::mask("<Servers><Server Name=\"A\"/></Servers>"));
    EXPECT_NO_FATAL_FAILURE(errorOf([&] { s.GetServers(); }));
    writeBytes(mLocalFiles::ServersFile(), text::mask("no xml"));
    EXPECT_NO_FATAL_FAILURE(errorOf([&] { s.GetServers(); }));
    QFile::remove(mLocalFiles::ServersFile());
    EXPECT_EQ(errorOf([&] { s.GetServers(); }).number(), 53);
}

TEST_F(ConnectorTest, PasswordChangeRefusedHere)
{
    struct Case
    {
        const char* old;
        const char* fresh;
        const char* confirmation;
        int number;
        const char* description;
    } cases[] = {
        {"wrong", "New-Pass8", "New-Pass8", kObjectErrorBase + 100, "Invalid old password"},
        {"Old-Pass7", "New-Pass8", "new-pass8", kObjectErrorBase + 101,
         "The new password and it's confirmation do not match"},
        {"Old-Pass7", "Ab1cd", "Ab1cd", 1, "Invalid new password"},
        {"Old-Pass7", "Ab1 cdefg", "Ab1 cdefg", 5, "Invalid new password"},
        {"Old-Pass7", "DENTAL1", "DENTAL1", 4, "Invalid new password"},
        {"Old-Pass7", "Old-Pass7", "Old-Pass7", 3, "Invalid new password"},
        {"Old-Pass7", "New!Pass8", "New!Pass8", 6, "Invalid new password"},
        {"Old-Pass7", "newpass8", "newpass8", 7, "Invalid new password"},
    };
    CSettings s;
    for (const auto& c : cases) {
        const MvError e = errorOf([&] { s.ChangePassword(c.old, c.fresh, c.confirmation); });
        EXPECT_EQ(e.number(), c.number) << c.fresh;
        EXPECT_EQ(e.source(), "ChangePassword");
        EXPECT_EQ(e.description(), c.description);
    }
    EXPECT_TRUE(sim->requests().isEmpty()); // nothing asked the server
}

TEST_F(ConnectorTest, PasswordChangeTheSimulatorHonours)
{
    {
        CSettings s;
        EXPECT_TRUE(s.ChangePassword(kPassword, "New-Pass8", "New-Pass8"));
        const QJsonObject request = sim->requests().last().toObject();
        EXPECT_EQ(request["path"].toString(), "/qlvhipaaeng/QlvChgPwd.asp");
        EXPECT_EQ(request["mode"].toInt(), 0);
        EXPECT_EQ(request["body"].toString(),
                  "<Req UN=\"DENTAL1\" PW=\"Old-Pass7\" NP=\"New-Pass8\"/>");
        // The same object takes the new password as the old one next time.
        EXPECT_TRUE(s.ChangePassword("New-Pass8", "Third-Pass9", "Third-Pass9"));
    }
    QByteArray reply;
    ASSERT_TRUE(sim->controlPost("chgpwd", "changes=1", {}, &reply));
    EXPECT_EQ(reply, "changes 2");

    // A new object reads the stored password, and the server lets only it in.
    CSettings fresh;
    EXPECT_EQ(CSettingsInternal::GetPasswordValue(fresh), "Third-Pass9");
    EXPECT_TRUE(fresh.GetIntDocuments());
    fresh.setPassword(kPassword);
    EXPECT_EQ(errorOf([&] { fresh.GetIntDocuments(); }).number(), kObjectErrorBase + 107);
}

TEST_F(ConnectorTest, PasswordChangeRefusedByTheServerKeepsTheOldPassword)
{
    ASSERT_TRUE(sim->controlPost("chgpwd", "refuse=1&code=9&text=Try%20later"));
    CSettings s;
    MvError e = errorOf([&] { s.ChangePassword(kPassword, "New-Pass8", "New-Pass8"); });
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.description(), "Try later");
    EXPECT_EQ(CSettingsInternal::GetPasswordValue(s), kPassword);
    EXPECT_EQ(CSettingsInternal::GetPasswordValue(CSettings()), kPassword);

    ASSERT_TRUE(sim->setFault("/qlvhipaaeng/QlvChgPwd.asp", "500", 0, 1));
    e = errorOf([&] { s.ChangePassword(kPassword, "New-Pass8", "New-Pass8"); });
    EXPECT_EQ(e.number(), kObjectErrorBase + 102);
    EXPECT_TRUE(e.description().startsWith("ErrNo: 500")) << e.description().toStdString();
    EXPECT_FALSE(e.description().contains(kPassword));
    ASSERT_TRUE(sim->setFault("/qlvhipaaeng/QlvChgPwd.asp", "badbody", 0, 1));
    EXPECT_EQ(errorOf([&] { s.ChangePassword(kPassword, "New-Pass8", "New-Pass8"); }).number(),
              kObjectErrorBase + 103);
    EXPECT_EQ(CSettingsInternal::GetPasswordValue(CSettings()), kPassword);
}

TEST_F(ConnectorTest, PasswordChangedThereButNotStoredHereIsReported)
{
    CSettings s;
    // The key folder becomes a file: the new password cannot be encrypted and stored.
    QDir(path("keys")).removeRecursively();
    writeBytes(path("keys"), "in the way");
    const MvError e = errorOf([&] { s.ChangePassword(kPassword, "New-Pass8", "New-Pass8"); });
    EXPECT_EQ(e.number(), kObjectErrorBase + 104);
    EXPECT_TRUE(e.description().contains("could not be stored")) << e.description().toStdString();
    // The object follows the server, so the next request of this object still gets in.
    EXPECT_EQ(CSettingsInternal::GetPasswordValue(s), "New-Pass8");
    EXPECT_TRUE(s.GetIntDocuments());
}
