#include "ViewerTestSupport.h"

#include "errviewer/CErrViewer.h"
#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>

namespace {

class ReportWindows : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        setErrorBoxHandler([this](QWidget*, const MvError& e) { errorBoxes << e.description(); });
    }
    void TearDown() override
    {
        setErrorBoxHandler({});
        ViewerTest::TearDown();
    }
    static pugi::xml_node fileReportOf(pugi::xml_document& doc)
    {
        return doc.select_node("//FileReport").node();
    }

    CErrViewer viewer;
    QStringList errorBoxes;
};

TEST_F(ReportWindows, PageWithoutWindow)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("filereport_envelope.xml"));
    const QString path = viewer.ViewErrorFile(fileReportOf(doc), false);
    EXPECT_EQ(path, reportFolder() + QStringLiteral("ErrRep.htm"));
    const QString page = QString::fromLatin1(readBytes(path));
    EXPECT_TRUE(page.startsWith(mErrViewer::ReportHeadHtml()));
    EXPECT_TRUE(page.contains(QStringLiteral("CLM&lt;7&gt;.X12")));
}

TEST_F(ReportWindows, ErrorListPageHasOneTitleBlock)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("errorlist_envelope.xml"));
    const QString page =
        QString::fromLatin1(readBytes(viewer.ViewErrorFile(envelopeOf(doc).errorsNode, false)));
    EXPECT_EQ(page.count(QStringLiteral("Errors Report for HIPAA Validations")), 1);
}

TEST_F(ReportWindows, FailuresNameTheirStep)
{
    pugi::xml_document doc;
    doc.load_string("<FileReport/>");
    struct Case
    {
        pugi::xml_node node;
        int number;
        const char* suffix;
    } cases[] = {
        {pugi::xml_node(), 424, ", line: 1"},
        {doc.document_element(), 91, ", line: 0, line: 1"},
    };
    for (const auto& c : cases) {
        try {
            viewer.ViewErrorFile(c.node, true);
            ADD_FAILURE() << c.number;
        } catch (const MvError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_TRUE(e.description().endsWith(QLatin1String(c.suffix)))
                << e.description().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(reportFolder() + QStringLiteral("ErrRep.htm")));
}

TEST_F(ReportWindows, ReportWindowShowsPrintsAndCloses)
{
    pugi::xml_document doc;
    loadFixture(doc, QStringLiteral("filereport_envelope.xml"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ViewerUi::setPrinterChooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    int shown = 0;
    ViewerUi::setModalRunner([&](QDialog& window) {
        ++shown;
        window.show();
        EXPECT_EQ(window.objectName(), QStringLiteral("frmReport"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Submitted File Report"));
        auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("wbReport"));
        auto* print = window.findChild<QPushButton*>(QStringLiteral("btnPrintDorvique"));
        auto* exit = window.findChild<QPushButton*>(QStringLiteral("btnExitDorvique"));
        ASSERT_TRUE(browser && print && exit);
        EXPECT_TRUE(print->isVisible());
        EXPECT_EQ(exit->text(), QStringLiteral("&Exit"));
        EXPECT_GT(exit->x(), print->x() + print->width());
        EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("CLM<7>.X12")));
        EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("ROE, <RICHARD>")));

        // The browser keeps filling the window below the buttons.
        window.resize(900, 500);
        EXPECT_EQ(browser->geometry(), QRect(0, 48, 900, 452));
        window.resize(400, 200);
        EXPECT_EQ(browser->geometry(), QRect(0, 48, 400, 152));

        print->click();
        exit->click();
        EXPECT_FALSE(window.isVisible());
    });
    viewer.ViewErrorFile(fileReportOf(doc), true);
    EXPECT_EQ(shown, 1);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString();
}

class StoredReports : public ReportWindows
{
protected:
    void storeTwo()
    {
        pugi::xml_document a, b;
        loadFixture(a, QStringLiteral("errorlist_envelope.xml"));
        loadFixture(b, QStringLiteral("filereport_envelope.xml"));
        viewer.SaveErrorFile(envelopeOf(a), QString());
        viewer.SaveErrorFile(envelopeOf(b), QString());
    }
    // Runs ViewErrors and hands the list window to the test body; a report window that
    // the body opens is kept as its page text.
    void withList(const std::function<void(QDialog&, QTreeWidget&)>& body)
    {
        ViewerUi::setModalRunner([&](QDialog& window) {
            if (window.objectName() == QLatin1String("frmReport")) {
                reportShown =
                    window.findChild<QTextBrowser*>(QStringLiteral("wbReport"))->toPlainText();
                return;
            }
            window.show();
            auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lvErrors"));
            ASSERT_NE(list, nullptr);
            body(window, *list);
            window.findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
            EXPECT_FALSE(window.isVisible());
        });
        viewer.ViewErrors();
    }
    QString pageFile() const
    {
        return QString::fromLatin1(readBytes(reportFolder() + QStringLiteral("ErrRep.htm")));
    }
    QString reportShown;
};

TEST_F(StoredReports, ListShowsTheIndexNewestFirst)
{
    storeTwo();
    withList([](QDialog& window, QTreeWidget& list) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Submitted Files Reports"));
        ASSERT_EQ(list.topLevelItemCount(), 2);
        EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("CLM<7>.X12"));
        EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("2026-12-17"));
        EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("CLM0001.X12"));
        EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("Error Notification Date"));
        EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);
    });
}

TEST_F(StoredReports, SelectAllTogglesAndEscIsSelectAll)
{
    storeTwo();
    withList([](QDialog& window, QTreeWidget& list) {
        auto* selectAll = window.findChild<QPushButton*>(QStringLiteral("cmdSelectAll"));
        selectAll->click();
        EXPECT_EQ(selectAll->text(), QStringLiteral("&Unselect All"));
        EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Checked);
        selectAll->click();
        EXPECT_EQ(selectAll->text(), QStringLiteral("&Select All"));
        EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Unchecked);

        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &esc);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("cmdViewReport"))->isDefault());
    });
}

TEST_F(StoredReports, ViewReportJoinsTheTickedReports)
{
    storeTwo();
    withList([&](QDialog& window, QTreeWidget& list) {
        auto* view = window.findChild<QPushButton*>(QStringLiteral("cmdViewReport"));
        // Enter is View Report; with nothing ticked the page is the head section alone.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_EQ(pageFile(), mErrViewer::ReportHeadHtml());

        list.topLevelItem(1)->setCheckState(0, Qt::Checked);
        view->click();
        EXPECT_EQ(pageFile().count(mErrViewer::PageBreakHtml()), 0);
        EXPECT_TRUE(reportShown.contains(QStringLiteral("NM1*IL*1*<SMITH>*JOHN")));

        list.topLevelItem(0)->setCheckState(0, Qt::Checked);
        view->click();
        const QString page = pageFile();
        EXPECT_EQ(page.count(mErrViewer::PageBreakHtml()), 1);
        // List order: the file report (newest) before the error list.
        EXPECT_LT(page.indexOf(QStringLiteral("plz-mvlog.gif")),
                  page.indexOf(QStringLiteral("Errors Report for HIPAA")));
    });
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(StoredReports, ReportThatFailsToRenderKeepsTheLastPage)
{
    pugi::xml_document doc;
    doc.load_string("<Envelope><Report/><Errors><Error FileName='f' FileDate='d' "
                    "FileID='x'/></Errors></Envelope>");
    viewer.SaveErrorFile(envelopeOf(doc), QString());
    withList([&](QDialog& window, QTreeWidget& list) {
        list.topLevelItem(0)->setCheckState(0, Qt::Checked);
        window.findChild<QPushButton*>(QStringLiteral("cmdViewReport"))->click();
    });
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].contains(QStringLiteral("FileID")));
    EXPECT_TRUE(reportShown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(reportFolder() + QStringLiteral("ErrRep.htm")));
}

TEST_F(StoredReports, UnreadableIndexGivesAnEmptyList)
{
    QDir().mkpath(reportFolder());
    QFile bad(reportFolder() + QStringLiteral("NotifFiles.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not xml");
    bad.close();
    withList([](QDialog&, QTreeWidget& list) { EXPECT_EQ(list.topLevelItemCount(), 0); });
}

} // namespace
