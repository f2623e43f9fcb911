// The connector program's road, played by the test: it sets up the account, downloads
// the document list, points two document types at its folders, sends what lies in them and
// finds every file in its history folder, each received once by the clearinghouse.
#include "connector/CFileTransfer.h"
#include "connector/CSettings.h"
#include "connector/mLocalFiles.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/xml/Xml.h"
#include "services/AccountPassword.h"
#include "settings/CArdlow.h"
#include "tools/chsim/ChsimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join("|").toStdString() << '}';
}

namespace {

const QString kUser = "CONNECT1";
const QString kPassword = "Link-Start9";

QByteArray interchange(const QByteArray& control, int claims)
{
    QByteArray x = "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*611231789      "
                   "*081203*1200*U*00401*" +
                   control +
                   "*0*P*:~\r\nGS*HC*SUBMITTER*611231789*20081203*1200*1*X*004010X097A1~\r\n";
    for (int i = 0; i < claims; ++i)
        x += "ST*837*000" + QByteArray::number(i + 1) + "~\r\nCLM*C" + control.right(3) + "-" +
             QByteArray::number(i) + "*125.00~\r\nSE*3*000" + QByteArray::number(i + 1) + "~\r\n";
    return x + "GE*" + QByteArray::number(claims) + "*1~\r\nIEA*1*" + control + "~\r\n";
}

class Progress : public CFileTransferEvents
{
public:
    QStringList sent;
    int errors = -1;
    void OnFileSent(const QString& FileName, int, qint64, bool Status, bool&) override
    {
        sent << FileName + (Status ? "" : " failed");
    }
    void OnEndTransmission(int, int Errors) override { errors = Errors; }
};

class ConnectorProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"lib", "user", "keys", "x12/out", "x12/history", "reports/out",
                                "reports/history", "catalogs"})
            QDir().mkpath(dir.filePath(sub));
        CArdlow::setDefaultRoots(dir.filePath("lib"), dir.filePath("user"));
        services::setAccountKeyFolder(dir.filePath("keys"));
        mLocalFiles::SetLibraryFolder(dir.filePath("lib"));

        chsimtest::ChsimOptions options;
        options.accountsFile = dir.filePath("accounts.json");
        ASSERT_TRUE(
            chsimtest::ChsimProcess::writeAccounts(options.accountsFile, {{kUser, kPassword}}));
        sim = std::make_unique<chsimtest::ChsimProcess>(options);
        ASSERT_TRUE(sim->isRunning()) << sim->error().toStdString();
    }
    void TearDown() override
    {
        mLocalFiles::SetLibraryFolder(QString());
        CArdlow::resetDefaultRoots();
        services::resetAccountKeyFolder();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void put(const QString& name, const QByteArray& content)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString& name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList filesIn(const QString& folder)
    {
        return QDir(path(folder)).entryList(QDir::Files, QDir::Name);
    }
    // What the program's configuration page does to one document type.
    void configure(pugi::xml_document& doc, const QString& code, const QString& folder,
                   const QString& pattern)
    {
        for (auto entry : doc.document_element().children("Document")) {
            if (xml::attr(entry, "Code") != code)
                continue;
            xml::setAttr(entry, "OutputPath", path(folder + "/out"));
            if (QDir(path(folder + "/history")).exists())
                xml::setAttr(entry, "HistoryPath", path(folder + "/history"));
            xml::setAttr(entry, "LocalFileExt", pattern);
            return;
        }
        ADD_FAILURE() << "no document type " << code.toStdString();
    }

    QTemporaryDir dir;
    std::unique_ptr<chsimtest::ChsimProcess> sim;
};

} // namespace

TEST_F(ConnectorProgram, DownloadsTheDocumentListAndSendsItsFolders)
{
    // The account, as the program's set-up page stores it.
    {
        auto settings = CreateObject<CSettings>("Trelkon.CSettings");
        settings->setServerName(sim->serverName());
        settings->setSSL(false);
        settings->setUserName(kUser);
        settings->setPassword(kPassword);
        ASSERT_TRUE(settings->GetIntDocuments());
    }

    // The downloaded list, then the folders of two types and of the catalog.
    pugi::xml_document folders;
    ASSERT_TRUE(mLocalFiles::loadMaskedXml(folders, mLocalFiles::FoldersFile()));
    QStringList codes;
    for (const auto& entry : folders.document_element().children("Document"))
        codes << xml::attr(entry, "Code");
    EXPECT_EQ(codes,
              (QStringList{"X12", "QLVNOTIFMSG", "PRACTICERPT", "ATTACHMENT", "FEECATALOG"}));
    configure(folders, "X12", "x12", "*.x12");
    configure(folders, "PRACTICERPT", "reports", "*.*");
    configure(folders, "FEECATALOG", "catalogs", "*.*");
    mLocalFiles::saveMaskedXml(folders, mLocalFiles::FoldersFile(), "test");

    const QByteArray claims1 = interchange("000000101", 2);
    const QByteArray claims2 = interchange("000000102", 1);
    const QByteArray report = "PRACTICE REPORT\r\nPe\xF1"
                              "a & Sons Dental\r\nTOTAL 3";
    put("x12/out/claims1.x12", claims1);
    put("x12/out/claims2.X12", claims2);
    put("reports/out/practice.txt", report);
    put("catalogs/fees.cat", "catalog rows\r\n");

    auto transfer = CreateObject<CFileTransfer>("Trelkon.CFileTransfer");
    Progress progress;
    transfer->setListener(&progress);
    int count = 0;
    const auto sent = transfer->SendFiles(count);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(count, 3);
    EXPECT_EQ(progress.errors, 0);
    EXPECT_EQ(progress.sent, (QStringList{"claims1.x12", "claims2.X12", "practice.txt"}));
    for (const CSentFile& f : *sent)
        EXPECT_TRUE(f.SentStatus()) << f.FileName().toStdString();

    // Each file in its history folder, as it was; the output folders empty; the catalog
    // left for the catalog sending.
    EXPECT_TRUE(filesIn("x12/out").isEmpty());
    EXPECT_TRUE(filesIn("reports/out").isEmpty());
    EXPECT_EQ(read("x12/history/claims1.x12"), claims1);
    EXPECT_EQ(read("x12/history/claims2.X12"), claims2);
    EXPECT_EQ(read("reports/history/practice.txt"), report);
    EXPECT_EQ(filesIn("catalogs"), QStringList{"fees.cat"});

    // The clearinghouse took each file once, whole.
    QByteArray listing;
    ASSERT_TRUE(sim->controlPost("mainrec", "list=1", {}, &listing));
    const QJsonArray parts = QJsonDocument::fromJson(listing).array();
    QMap<QString, QJsonObject> byFile;
    for (const auto& p : parts) {
        const QJsonObject part = p.toObject();
        EXPECT_FALSE(byFile.contains(part["fileName"].toString()))
            << part["fileName"].toString().toStdString();
        byFile.insert(part["fileName"].toString(), part);
    }
    ASSERT_EQ(byFile.keys(), (QStringList{"claims1.x12", "claims2.X12", "practice.txt"}));
    const QJsonObject first = byFile["claims1.x12"];
    EXPECT_EQ(first["docId"].toString(), "0");
    EXPECT_EQ(first["userName"].toString(), kUser);
    EXPECT_EQ(first["rows"].toArray().size(), 10);
    EXPECT_EQ(first["rows"].toArray().last().toString(), "IEA*1*000000101");
    EXPECT_EQ(first["values"].toObject()["PartTotal"].toString(), "1");
    const QJsonArray reportRows = byFile["practice.txt"]["rows"].toArray();
    EXPECT_EQ(reportRows,
              (QJsonArray{"PRACTICE REPORT", QString::fromUtf8("Peña & Sons Dental"), "TOTAL 3"}));
    EXPECT_EQ(byFile["practice.txt"]["docId"].toString(), "12");

    // The next round finds nothing to send, and nothing reaches the clearinghouse twice.
    ASSERT_TRUE(transfer->SendFiles(count).has_value());
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(sim->controlPost("mainrec", "list=1", {}, &listing));
    EXPECT_EQ(QJsonDocument::fromJson(listing).array().size(), 3);
}

TEST_F(ConnectorProgram, ChangesThePasswordAndGoesOnSending)
{
    {
        CSettings settings;
        settings.setServerName(sim->serverName());
        settings.setSSL(false);
        settings.setUserName(kUser);
        settings.setPassword(kPassword);
        ASSERT_TRUE(settings.GetIntDocuments());
        ASSERT_TRUE(settings.ChangePassword(kPassword, "Next-Link42", "Next-Link42"));
    }
    pugi::xml_document folders;
    ASSERT_TRUE(mLocalFiles::loadMaskedXml(folders, mLocalFiles::FoldersFile()));
    configure(folders, "PRACTICERPT", "reports", "*.*");
    mLocalFiles::saveMaskedXml(folders, mLocalFiles::FoldersFile(), "test");
    put("reports/out/after-change.txt", "ROW\r\n");

    // A transfer created afterwards sends under the new password the server now holds.
    CFileTransfer transfer;
    int count = 0;
    ASSERT_TRUE(transfer.SendFiles(count).has_value());
    EXPECT_EQ(count, 1);
    EXPECT_EQ(filesIn("reports/history"), QStringList{"after-change.txt"});
    QByteArray reply;
    ASSERT_TRUE(sim->controlPost("chgpwd", "changes=1", {}, &reply));
    EXPECT_EQ(reply, "changes 1");
}
