#include "app/masterdata/memberfile/MemberFileInstall.h"
#include "app/masterdata/memberfile/MemberImport.h"
#include "app/masterdata/memberfile/frmExportMembersBulk.h"
#include "app/masterdata/memberfile/frmLoadMembersBulk.h"
#include "app/masterdata/memberfile/tests/MemberFileFixture.h"
#include "app/testsupport/TestContext.h"
#include "platform/db/Connection.h"
#include "ui/zentiq/ucSearchCombo.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace memberfile;

namespace {

class MemberFileWindowTest : public MemberFileTest
{
protected:
    QString file = path("members.txt");
};

// An insured, its dependant listed first, and a refused record.
QStringList sampleLines()
{
    return {memberRecord({{kFirstName, "KID"},
                          {kSSN, "222222222"},
                          {kMemberID, "W2"},
                          {kRelationCondition, "19"},
                          {kInsuredMemberNumber, "W100"},
                          {kInsuredGroupNumber, "G1"}}),
            memberRecord(), memberRecord({{kState, ""}})};
}

} // namespace

TEST_F(MemberFileWindowTest, LoadWindowLoadsShowsTheSummaryAndOpensTheErrors)
{
    memberfile::install(context);
    ASSERT_TRUE(static_cast<bool>(context.masterDataWindows.showLoadMembersBulk));
    writeLines(file, sampleLines());
    QList<QUrl> opened;
    onShow["frmLoadMembersBulk"] = [&](QDialog& d) {
        auto& w = static_cast<frmLoadMembersBulk&>(d);
        EXPECT_EQ(w.windowTitle(), "Load bulk members file");
        EXPECT_EQ(w.lblProcessing->text(), "Not started");
        EXPECT_TRUE(w.lblRetrying->isHidden());
        EXPECT_FALSE(w.btnViewErrors->isEnabled());
        EXPECT_TRUE(w.btnLoad->isDefault());
        EXPECT_NE(w.fraLoadMembersBulk->findChild<QLineEdit*>("txtFileName"), nullptr);
        w.openDocument = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        w.pickFile = [&] { return "  " + file + " "; };
        child<QToolButton>(&w, "imgLookUpMemberState")->click();
        child<QPushButton>(&w, "btnLoad")->click();
        EXPECT_EQ(w.txtFileName->text(), file);
        EXPECT_EQ(w.lblProcessing->text(), "3/3");
        EXPECT_EQ(w.lblRetrying->text(), "Retrying: 1/1");
        EXPECT_FALSE(w.lblRetrying->isHidden());
        EXPECT_EQ(w.pbBulkLoad->value(), 100);
        ASSERT_TRUE(w.btnViewErrors->isEnabled());
        w.btnViewErrors->click();
    };
    context.masterDataWindows.showLoadMembersBulk();

    ASSERT_EQ(shown, QStringList{"frmLoadMembersBulk"});
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, "Load Result");
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbInformation);
    EXPECT_EQ(boxes->boxes[0].text, "Load Result: \r\nTotal Records: \t\t3\r\nInserted Records: "
                                    "\t\t2\r\nUpdated Records: \t\t0\r\nDeleted Records: "
                                    "\t\t0\r\nDiscarded Records: \t1\r\n");
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(file + ".err.txt")});
    EXPECT_EQ(scalar("SELECT SubsID FROM Members WHERE FirstName = 'KID'").toInt(),
              scalar("SELECT MemberID FROM Members WHERE SSN = '123456789'").toInt());
}

TEST_F(MemberFileWindowTest, WhileALoadRunsOnlyCancelAnswers)
{
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << memberRecord({{kSSN, QString("5000000%1").arg(i, 2, 10, QChar('0'))}});
    writeLines(file, lines);
    frmLoadMembersBulk w(context);
    w.show();
    w.txtFileName->setText(file);
    bool checked = false;
    QTimer::singleShot(0, &w, [&] {
        checked = true;
        EXPECT_TRUE(w.isLoading());
        EXPECT_FALSE(w.btnLoad->isEnabled());
        EXPECT_FALSE(w.btnViewErrors->isEnabled());
        EXPECT_EQ(w.btnClose->text(), "&Cancel");
        w.close(); // the close box does nothing
        EXPECT_TRUE(w.isVisible());
        w.btnLoad->click();
        w.btnClose->click();
    });
    w.btnLoad->click();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(w.isLoading());
    EXPECT_EQ(w.btnClose->text(), "&Close");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("The load was cancelled."))
        << lastBox().toStdString();
    EXPECT_LT(scalar("SELECT COUNT(*) FROM Members").toInt(), 20);
    EXPECT_EQ(context.connection->transactionDepth(), 0);
    w.btnClose->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MemberFileWindowTest, LoadFailureShowsTheStandardErrorBox)
{
    frmLoadMembersBulk w(context);
    w.txtFileName->setText(path("missing.txt"));
    w.btnLoad->click();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].style, msgbox::vbCritical);
    EXPECT_TRUE(boxes->boxes[0].text.contains("Source: Load bulk members file\r\n"));
    EXPECT_TRUE(boxes->boxes[0].text.contains(
        "Description: Error reading members bulk file: File not found.\r\n"));
    // An empty name does nothing.
    w.txtFileName->setText("   ");
    w.btnLoad->click();
    EXPECT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(w.txtFileName->text(), "");
}

TEST_F(MemberFileWindowTest, ExportWindowWritesTheChosenPayersMembers)
{
    writeLines(file, {memberRecord(), memberRecord({{kPayerID, "BETA02"}, {kMemberID, "B1"}})});
    MemberImport(*context.connection).ReadBulkMembersFile(file);
    memberfile::install(context);
    const QString out = path("out.txt");
    onShow["frmExportMembersBulk"] = [&](QDialog& d) {
        auto& w = static_cast<frmExportMembersBulk&>(d);
        EXPECT_EQ(w.windowTitle(), "Export bulk members file");
        EXPECT_EQ(w.cmbPayer->DefaultText(), "<SELECT PAYER>");
        EXPECT_EQ(w.cmbPayer->DataValue(), "0");
        w.pickFile = [&] { return out; };
        child<QToolButton>(&w, "imgLookUpFileName")->click();
        EXPECT_EQ(w.txtFileName->text(), out);
        w.btnExport->click(); // every payer
        w.cmbPayer->setDataValue("20");
        w.btnExport->click();
        EXPECT_EQ(w.lblProcessing->text(), "1/1");
        EXPECT_EQ(w.pbBulkLoad->value(), 100);
        w.txtFileName->setText("");
        w.btnExport->click(); // nothing
    };
    context.masterDataWindows.showExportMembersBulk();
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_EQ(boxes->boxes[0].text, "A total of 2 members were exported successfully.");
    EXPECT_EQ(boxes->boxes[1].text, "A total of 1 members were exported successfully.");
    EXPECT_EQ(boxes->boxes[1].title, "Export Result");
    EXPECT_EQ(boxes->boxes[1].style, msgbox::vbInformation);
    const QByteArray bytes = readBytes(out);
    ASSERT_EQ(bytes.size(), kRecordBytes);
    EXPECT_EQ(fieldText(QString::fromLatin1(bytes), kMemberID), "B1");
}
