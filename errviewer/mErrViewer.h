#pragma once

#include <QString>
#include <pugixml.hpp>

class QWidget;

// The viewer's page builders and its report folder. Every page is plain text assembled
// from fixed HTML fragments; every value taken from a report goes through HtmlEscape.
namespace mErrViewer {

// The report folder: "ErrorReport" in the folder of libskelmor.so, ending with "/".
QString ReportFolder();
// Tests point the viewer at a folder of their own; an empty text restores the default.
void SetLibraryFolder(const QString& folder);
QString LibraryFolder();
// "ErrRep.htm" in the report folder.
QString PageFilePath();

QString HtmlEscape(const QString& value);

// Error-list page and the common pieces.
QString ReportHeadHtml();
QString PageBreakHtml();
QString ReportTitleHtml();
QString FileHeaderHtml(const QString& fileName, const QString& fileDate);
QString ErrorHeaderRowHtml();
QString ErrorRowHtml(int FileID, const QString& DocumentID, const QString& IntCtrlNumber,
                     const QString& GroupSenderID, const QString& ReferenceNumber,
                     const QString& ErrorCode, const QString& Name, const QString& ErrorMessage,
                     const QString& ErrorData);
QString CloseFileTableHtml();
QString CloseReportHtml();
QString ErrorListHtml(const pugi::xml_node& root);

// File report.
QString GetFileReport(const pugi::xml_node& fileInfo);
QString FileInfoHeaderHtml(const pugi::xml_node& fileInfo, const QString& title);
QString FileSummaryHtml(const pugi::xml_node& summary);
QString InterchangeHtml(const pugi::xml_node& interchange);
QString GroupHtml(const pugi::xml_node& group);
QString GroupTableHtml(const pugi::xml_node& group);
QString TransactionHtml(const pugi::xml_node& transaction);
QString TransactionTableHtml(const pugi::xml_node& transaction);
QString DestinationHtml(const pugi::xml_node& destination);
QString ReceiverTableHtml(const pugi::xml_node& destination);
QString ItemsHtml(const pugi::xml_node& destination);
QString ItemDetailsHtml(const pugi::xml_node& item, bool itemHasErrors);
QString ErrorsTableHtml(const pugi::xml_node& errors, bool withoutReference);
QString ItemErrorsHtml(const pugi::xml_node& errors);
// ErrorData as the errors tables show it: long segment strings get room to wrap.
QString ShownErrorData(const QString& data);

// A whole report from a node (copied into a document of its own) or from a file: the file
// report when the root is "FileReport", otherwise the error-list page. Empty text when the
// document cannot be loaded.
QString RenderReportFile(const pugi::xml_node& node);
QString RenderReportFile(const QString& path);

// Gives a window the brand icon that the icon holder carries.
void SetViewerIcon(QWidget& window);

} // namespace mErrViewer
