#include "errviewer/CErrViewer.h"

#include "errviewer/ReportXml.h"
#include "errviewer/ViewerUi.h"
#include "errviewer/frmErrReports.h"
#include "errviewer/frmReport.h"
#include "errviewer/mErrViewer.h"
#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/text/Guid.h"
#include "platform/text/Latin1.h"
#include "platform/text/TimeStamp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>
#include <vector>

using namespace reportxml;

namespace skelmor {
void registerClasses()
{
    ObjectRegistry::instance().add(QStringLiteral("Skelmor.CErrViewer"), typeid(ICErrViewer), [] {
        return std::shared_ptr<void>(std::make_shared<CErrViewer>());
    });
}
} // namespace skelmor

namespace {

constexpr int kErrBadFileName = 52;
constexpr int kErrObjectRequired = 424;

const char* const kTextColumns[] = {
    "FileName",        "FileDate",  "FileID", "DocumentID",   "IntCtrlNumber", "GroupSenderID",
    "ReferenceNumber", "ErrorCode", "Name",   "ErrorMessage", "ErrorData"};

QString textHeaderLine()
{
    return QStringLiteral("FileName\tFileDate\tFileID\tDocumentID\tIntCtrlNumber\tGroupSenderID\t"
                          "Ref/Claim-Number\tErrorCode\tName\tErrorMessage\tErrorData\r\n");
}

QString textLine(const pugi::xml_node& error)
{
    QStringList values;
    for (const char* column : kTextColumns)
        values << (std::strcmp(column, "ErrorCode") == 0 ? attr(error, column)
                                                         : requiredAttr(error, column));
    return values.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
}

// The error file's path comes with names built from received values: it may not climb
// out of the folder it names.
void checkReportPath(const QString& path)
{
    const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        throw MvError(kErrBadFileName, kSource, QStringLiteral("Bad file name: ") + path);
}

void checkFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        throw MvError(kErrBadFileName, kSource, QStringLiteral("Bad file name: ") + name);
}

QWidget* ownerWindow()
{
    return QApplication::activeWindow();
}

QString newStoredReportPath(const QString& folder)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString guid = text::newGuidText();
        if (guid.isEmpty())
            break;
        const QString path = folder + guid + QStringLiteral(".xml");
        if (!QFileInfo::exists(path))
            return path;
    }
    throw MvError(kErrFileAccess, kSource,
                  QStringLiteral("No unique name could be found for the stored report"));
}

} // namespace

void CErrViewer::ViewErrors()
{
    frmErrReports window(ownerWindow());
    ViewerUi::showModal(window);
}

void CErrViewer::SaveErrorFile(const ReportEnvelope& oEnvelope, const QString& RepFile)
{
    int step = 1;
    try {
        const QString folder = mErrViewer::ReportFolder();
        if (!QDir().mkpath(folder))
            throw MvError(kErrFileAccess, kSource,
                          QStringLiteral("Cannot create the report folder ") + folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);

        step = 2;
        const QString indexPath = folder + QStringLiteral("NotifFiles.xml");
        pugi::xml_document index;
        if (!loadFile(index, indexPath)) {
            index.reset();
            index.append_child("NotifFiles");
        }

        step = 3;
        pugi::xml_document stored;
        auto storedRoot = stored.append_child("ErrorFile");

        step = 4;
        if (!oEnvelope.reportNode)
            throw MvError(kErrObjectNotSet, kSource,
                          QStringLiteral("The envelope has no report node"));
        pugi::xml_document fileReport;
        const bool hasFileReport = static_cast<bool>(oEnvelope.reportNode.child("FileReport"));
        if (hasFileReport)
            fileReport.append_copy(oEnvelope.reportNode.child("FileReport"));

        step = 5;
        QString refFileName, refFileDate;
        std::vector<pugi::xml_node> errors;
        if (hasFileReport) {
            const auto fileInfo = requiredChild(fileReport.document_element(), "FileInfo");
            refFileName = requiredAttr(fileInfo, "OrigFileName");
            refFileDate = requiredAttr(fileInfo, "OrigFileDate");
            for (const auto& x : fileReport.select_nodes("//Error"))
                errors.push_back(x.node());
        } else {
            const auto errorsNode = oEnvelope.errorsNode;
            if (!errorsNode)
                throw MvError(kErrObjectNotSet, kSource,
                              QStringLiteral("The envelope has no errors node"));
            for (auto e = errorsNode.child("Error"); e; e = e.next_sibling("Error"))
                errors.push_back(e);
            if (const auto first = errorsNode.find_child(
                    [](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
                refFileName = requiredAttr(first, "FileName");
                refFileDate = requiredAttr(first, "FileDate");
            }
        }

        step = 6;
        const bool withText = !RepFile.isEmpty();
        QString textFile;
        if (withText) {
            checkReportPath(RepFile);
            textFile = textHeaderLine();
        }

        step = 7;
        for (const auto& error : errors) {
            if (!hasFileReport)
                storedRoot.append_copy(error);
            if (withText)
                textFile += textLine(error);
        }

        step = 8;
        if (withText)
            writeFile(RepFile, text::toLatin1(textFile));

        step = 9;
        const QString storedPath = newStoredReportPath(folder);

        step = 10;
        writeFile(storedPath, documentBytes(hasFileReport ? fileReport : stored));

        step = 11;
        auto notif = index.document_element().prepend_child("Notif");
        auto set = [&](const char* name, const QString& value) {
            notif.append_attribute(name).set_value(value.toUtf8().constData());
        };
        set("RefFileName", refFileName);
        set("RefFileDate", refFileDate);
        set("Date", text::timeStamp());
        set("File", storedPath);

        step = 12;
        writeFile(indexPath, documentBytes(index));
    } catch (const MvError& e) {
        throw e.withLineSuffix(QStringLiteral(", Line:"), step);
    }
}

void CErrViewer::CreateNotifFile(const ReportEnvelope& oEnvelope, const QString& FilePath,
                                 const QString& FileName, int ErrRepFormat)
{
    if (ErrRepFormat != 0 && ErrRepFormat != 1)
        return;
    checkFileName(FileName);
    const QString target = FilePath + FileName;
    if (ErrRepFormat == 0) {
        SaveErrorFile(oEnvelope, target);
        return;
    }

    checkReportPath(target);
    SaveErrorFile(oEnvelope, QString());
    QString page;
    if (const auto fileInfo = oEnvelope.reportNode.child("FileInfo"))
        page = mErrViewer::ReportHeadHtml() + mErrViewer::GetFileReport(fileInfo);
    else
        page = mErrViewer::RenderReportFile(oEnvelope.errorsNode);
    writeFile(target, text::toLatin1(page));
}

QString CErrViewer::ViewErrorFile(const pugi::xml_node& pErrors, bool ShowInWindow)
{
    int step = 1;
    try {
        if (!pErrors)
            throw MvError(kErrObjectRequired, kSource, QStringLiteral("Object required"));
        QString page = mErrViewer::ReportHeadHtml();
        if (std::strcmp(pErrors.name(), "FileReport") == 0)
            page += mErrViewer::GetFileReport(pErrors.child("FileInfo"));
        else
            page += mErrViewer::RenderReportFile(pErrors);

        step = 2;
        const QString pageFile = mErrViewer::PageFilePath();
        QDir().mkpath(mErrViewer::ReportFolder());
        writeFile(pageFile, text::toLatin1(page));

        step = 3;
        if (ShowInWindow) {
            frmReport window(ownerWindow());
            window.ViewReport(pageFile);
            ViewerUi::showModal(window);
        }

        step = 4;
        return pageFile;
    } catch (const MvError& e) {
        throw e.withLineSuffix(QStringLiteral(", line: "), step);
    } catch (const std::exception& e) {
        throw MvError(0, kSource, QString::fromLocal8Bit(e.what()))
            .withLineSuffix(QStringLiteral(", line: "), step);
    }
}
