#include "app/shell/MessageBoxService.h"
#include "app/shell/mCommon.h"
#include "app/shell/mGlobals.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/testsupport/TestPaths.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>

TEST_F(ShellTest, ErrorBoxTextByteForByte)
{
    const QString tail = "\r\nFor additional assistance, please contact\r\n"
                         "Marvoss EDI Technical Support at: \r\n\r\nSUPPORT";
    struct Case
    {
        qint32 number;
        const char* source;
        const char* description;
        const char* info;
        QString lines;
    } cases[] = {
        {0, "", "", "", ""},
        {0, "", "Disk full", "", "Description: Disk full\r\n"},
        {-2147221456, "frmLogin.ValidateLogin", "No file", "Application could not be started",
         "Number: -2147221456\r\nSource: frmLogin.ValidateLogin\r\nDescription: No file\r\n"
         "Additional Info: Application could not be started\r\n"},
        {-5, "", "", "", "Number: -5\r\n"},
        {7, "Src", "", "", "Number: 7\r\nSource: Src\r\n"},
        {0, "", "", "More", "Additional Info: More\r\n"},
        {0, "Syncrhonizing", "Down", "", "Source: Syncrhonizing\r\nDescription: Down\r\n"},
        {3, "", "D", "I", "Number: 3\r\nDescription: D\r\nAdditional Info: I\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mCommon::ErrorMessageText(c.number, c.source, c.description, c.info, "SUPPORT"),
                  "ERROR: \r\n" + c.lines + tail)
            << c.number << c.source << c.description << c.info;
}

TEST_F(ShellTest, ErrorBoxShowsSupportTextAndTitle)
{
    set("ErrContactMsg", "Call us@vbCrLf@Write us");
    mCommon::ShowErrorMessage(0, "", "Boom", "", 48);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              "ERROR: \r\nDescription: Boom\r\n\r\nFor additional assistance, "
              "please contact\r\nMarvoss EDI Technical Support at: "
              "\r\n\r\nCall us\r\nWrite us");
    EXPECT_EQ(boxes->boxes[0].style, 48);
    EXPECT_EQ(boxes->boxes[0].title, "Marvoss EDI - Marvoss Claim Dental v1.0.0");

    // Without the setting the built-in three lines stand in; nothing is stored.
    remove("ErrContactMsg");
    mCommon::ShowErrorMessage(0, "", "Boom", "", 16);
    EXPECT_EQ(boxes->boxes[1].text.count("\r\n"), 8);
    EXPECT_FALSE(has("ErrContactMsg"));
}

TEST_F(ShellTest, HandlerGuardUsesTheErrorBox)
{
    mCommon::installErrorBox();
    guardHandler(nullptr, [] { throw MvError(kObjectErrorBase + 1, "X.Y", "It broke"); });
    setErrorBoxHandler(nullptr);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith("ERROR: \r\nDescription: It broke\r\n\r\n"));
    EXPECT_EQ(boxes->boxes[0].style, 16);
}

TEST(ShellPaths, ProgramFolderDropsALastBin)
{
    struct Case
    {
        const char* exe;
        const char* folder;
    } cases[] = {
        {"/opt/Dent/Bin", "/opt/Dent"}, // case kept
        {"/opt/dent/bin", "/opt/dent"},
        {"/opt/dent/bin/", "/opt/dent"},
        {"/opt/bin/dent", "/opt/bin/dent"}, // only a last component
        {"/opt/binary", "/opt/binary"},
        {"/opt/Dent", "/opt/Dent"},
        {"/bin", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programFolderOf(c.exe), c.folder) << c.exe;
}

TEST(ShellPaths, DefaultConnectionString)
{
    EXPECT_EQ(defaultConnectionString("/opt/Dent"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=/opt/Dent/Data/"
              "MarvossEDIDB.mdb;Persist Security Info=True");
    EXPECT_EQ(defaultConnectionString("/"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Password=;Data Source=/Data/"
              "MarvossEDIDB.mdb;Persist Security Info=True");
}

TEST(ShellPaths, VersionAndRateFormat)
{
    EXPECT_EQ(versionText(1, 0, 70), "1.0.70");
    struct Case
    {
        int decimals;
        const char* format;
    } cases[] = {{2, "Fixed"}, {1, "#.0"}, {4, "#.0000"}, {0, "#."}};
    for (const auto& c : cases)
        EXPECT_EQ(mCommon::RateFormat(c.decimals), c.format) << c.decimals;
}

TEST_F(ShellTest, BrandPictures)
{
    EXPECT_EQ(mCommon::BrandPictureFile("SPLASH"), "MarvossClaim_Dent_splash.jpg");
    EXPECT_EQ(mCommon::BrandPictureFile("HEADER"), "MarvossClaim_Dent_header.jpg");
    EXPECT_EQ(mCommon::BrandPictureFile("OTHER"), "");

    QLabel box;
    box.setProperty("Tag", "LOGINH");
    EXPECT_THROW(mCommon::LoadBrandPicture(&box), MvError);
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(programFolder() + "/MarvossClaim_Dent_login.jpg", "JPG"));
    mCommon::LoadBrandPicture(&box);
    EXPECT_EQ(box.pixmap().size(), QSize(4, 3));

    // A file that is no picture.
    QFile bad(programFolder() + "/MarvossClaim_Dent_power.jpg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    box.setProperty("Tag", "POWERED");
    EXPECT_THROW(mCommon::LoadBrandPicture(&box), MvError);
    box.setProperty("Tag", "NONE");
    EXPECT_THROW(mCommon::LoadBrandPicture(&box), MvError);
}

TEST_F(ShellTest, HelpFile)
{
    QList<QUrl> opened;
    bool opens = false;
    mCommon::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return opens;
    });
    const QString guide = programFolder() + "/MolvaraHelp.pdf";
    mCommon::ShowHelpFile(); // no help file
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              "The user guide was not found. It belongs in the file:\r\n" + guide);
    EXPECT_EQ(boxes->boxes[0].style, 64);
    EXPECT_TRUE(opened.isEmpty());

    QFile help(guide);
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    mCommon::ShowHelpFile(); // no viewer: the box says where the guide is
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_EQ(boxes->boxes[1].text, "No program to show PDF documents could be started. The user "
                                    "guide is the file:\r\n" +
                                        guide);
    opens = true;
    mCommon::ShowHelpFile();
    EXPECT_EQ(boxes->boxes.size(), 2u);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].toLocalFile(), guide);
    mCommon::setUrlOpener(nullptr);
}

// The guide the build puts in the program folder is a real PDF of our own text.
TEST(HelpGuide, TheBuildMakesIt)
{
    QFile pdf(testsupport::binaryDir() + "/MolvaraHelp.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString();
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 5000);
}

// A short message under the program's long title: the box is wide enough for the title.
TEST(MessageBoxes, TheTitleIsNeverCut)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Marvoss EDI - Marvoss Claim Dental v1.0.70"));
    box.setText(QStringLiteral("Claim saved successfully."));
    box.setStandardButtons(QMessageBox::Ok);
    msgbox::widenForTitle(box);
    box.show();
    QFont bold = box.font();
    bold.setBold(true);
    // Room beside the title for the title bar's icon and buttons.
    EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 80);
    box.close();
}

// Label, tabs, value: in the shown box every value starts at one x, whatever each label's
// width, and a line without tabs spans the box.
TEST(MessageBoxes, TabbedValuesLineUp)
{
    const QString text = "Batch: \t\t20261219001\r\nInterchange No: \t000000001\r\n"
                         "Status Date: \t19 Dec 2026 09:17:18\r\nCreator: \t\tdemo <x>\r\n"
                         "A line of its own\r\n";
    QString shownFormat;
    QString shownText;
    QFont font;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible())
                continue;
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shownFormat = label->textFormat() == Qt::RichText ? "rich" : "other";
                shownText = label->text();
                font = label->font();
            }
            box->accept();
        }
    });
    msgbox::MsgBox(text, msgbox::vbInformation, QStringLiteral("Batch Properties:"));
    ASSERT_EQ(shownFormat, "rich");

    QTextDocument document;
    document.setDefaultFont(font);
    document.setHtml(shownText);
    EXPECT_EQ(document.toPlainText().count(u'\t'), 0);
    QTextTable* table = QTextCursor(&document).currentTable();
    if (!table) {
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::NextBlock);
        table = cursor.currentTable();
    }
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 5);
    auto left = [&](int row, int column) {
        const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
        return document.documentLayout()->blockBoundingRect(block).x();
    };
    auto cell = [&](int row, int column) {
        QTextTableCell c = table->cellAt(row, column);
        QTextCursor cursor = c.firstCursorPosition();
        cursor.setPosition(c.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    const QFontMetricsF metrics(font);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(left(row, 1), left(0, 1)) << row;
        EXPECT_GT(left(row, 1), left(row, 0) + metrics.horizontalAdvance(cell(row, 0))) << row;
    }
    EXPECT_EQ(cell(2, 1), "19 Dec 2026 09:17:18");
    EXPECT_EQ(cell(3, 1), "demo <x>");
    EXPECT_EQ(table->cellAt(4, 0).columnSpan(), 2);
    EXPECT_EQ(msgbox::tabbedAsTable("No tabs\r\nhere"), "No tabs\r\nhere");
}
