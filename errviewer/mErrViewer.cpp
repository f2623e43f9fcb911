#include "errviewer/mErrViewer.h"

#include "errviewer/ReportXml.h"
#include "errviewer/frmPB1Icon.h"
#include "platform/com/MvError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <cstring>
#include <dlfcn.h>

using namespace reportxml;

namespace mErrViewer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCompany = QStringLiteral("Marvoss EDI Health Group LLC");
const QString kDefaultTitle =
    QStringLiteral("Acknowledgement Report for HIPAA Validations & Payer Business Rules");

QString& libraryFolderOverride()
{
    static QString folder;
    return folder;
}

// The folder that holds this library's .so.
QString ownLibraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownLibraryFolder), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

// Element children of a node with the given name, or all of them for nullptr.
template <class F> void forEachElement(const pugi::xml_node& node, const char* name, F f)
{
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (name && std::strcmp(child.name(), name) != 0)
            continue;
        f(child);
    }
}

bool hasChildNodes(const pugi::xml_node& node)
{
    return static_cast<bool>(node.first_child());
}

int attributeCount(const pugi::xml_node& node)
{
    int n = 0;
    for (auto a = node.first_attribute(); a; a = a.next_attribute())
        ++n;
    return n;
}

QString heading(const pugi::xml_attribute& a)
{
    return HtmlEscape(QString::fromUtf8(a.name()).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

QString value(const pugi::xml_attribute& a)
{
    return HtmlEscape(QString::fromUtf8(a.value()));
}

QString req(const pugi::xml_node& node, const char* name)
{
    return HtmlEscape(requiredAttr(node, name));
}

const char* const kBorderStyle1 =
    "style='border-left-width: 1; border-left-style: solid; border-right-style: solid; "
    "border-right-width: 1; border-top-width: 1; border-top-style: solid; border-bottom-width: 1; "
    "border-bottom-style: solid' bordercolor='#808080'";

const char* const kErrorsTableOpening =
    "<TABLE border='0'><TR><TD>"
    "<TABLE><TR><TD><img border='0' src='plz_error.gif' width='42' height='12'></TD></TR></TABLE>"
    "</TD></TR><TR><TD>"
    "<TABLE border='0' cellpadding='0' cellspacing='0' style='border-collapse: collapse' "
    "bordercolor='#111111' id='AutoNumber20' width='574' height='12'>";

const char* const kErrorsTableClosing = "</TABLE></TD></TR></TABLE><br>\r\n";

const char* const kAttributeTableOpening =
    "<TABLE border='0' cellpadding='0' cellspacing='0' style='border-collapse: collapse' "
    "bordercolor='#111111' id='AutoNumber13' height='12'><TR>";

QString errorCell(const QString& v)
{
    return QStringLiteral("<TD height='11' class='ErrorText'>&nbsp;") + v +
           QStringLiteral("&nbsp;</TD>");
}

// One cell per attribute of a node, its heading or its value between `open` and `close`;
// `blankFirst` puts a blank before the first one.
QString attributeCells(const pugi::xml_node& node, QString (*text)(const pugi::xml_attribute&),
                       const QString& open, const QString& close, bool blankFirst = false)
{
    QString cells;
    bool first = true;
    for (auto a = node.first_attribute(); a; a = a.next_attribute(), first = false)
        cells +=
            open + (blankFirst && first ? QStringLiteral("&nbsp;") : QString()) + text(a) + close;
    return cells;
}

// The errors table of one level of the file, when that level has errors.
QString levelErrorsHtml(const pugi::xml_node& node)
{
    const auto errors = requiredChild(node, "Errors");
    return hasChildNodes(errors) ? ErrorsTableHtml(errors, false) : QString();
}

const char* const kErrorHeadings =
    "<TR><TD width='10%' height='12' class='ErrorTitle'><b>Name</b></TD>"
    "<TD width='5%' height='12' class='ErrorTitle'><b>Type</b></TD>"
    "<TD width='45%' height='12' class='ErrorTitle'><b>Message</b></TD>";

// An item has errors when one of its errors carries a code other than "1".
bool itemHasErrors(const pugi::xml_node& errors)
{
    bool found = false;
    forEachElement(errors, "Error", [&](const pugi::xml_node& e) {
        const auto code = e.attribute("ErrorCode");
        if (code && std::strcmp(code.value(), "1") != 0)
            found = true;
    });
    return found;
}

} // namespace

QString LibraryFolder()
{
    const QString& over = libraryFolderOverride();
    return over.isEmpty() ? ownLibraryFolder() : over;
}

void SetLibraryFolder(const QString& folder)
{
    libraryFolderOverride() = folder;
}

QString ReportFolder()
{
    QString folder = QDir::cleanPath(LibraryFolder());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("ErrorReport/");
}

QString PageFilePath()
{
    return ReportFolder() + QStringLiteral("ErrRep.htm");
}

QString HtmlEscape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            // The page is Latin-1; anything beyond it survives as a character reference.
            if (c.unicode() > 0xFF)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

QString ReportHeadHtml()
{
    struct StyleClass
    {
        const char* name;
        bool borders;
        const char* font;
        const char* picture; // nullptr: vertical alignment top
    };
    static const StyleClass classes[] = {
        {"IntTitle", true, "verdana", "plz_l1.gif"},
        {"GrpTitle", true, "verdana", "plz_l22.gif"},
        {"TranTitle", true, "verdana", "plz_l3.gif"},
        {"RecTitle", true, "verdana", "plz_l1.gif"},
        {"ItemTitle", true, "verdana", "plz_l22.gif"},
        {"ErrorTitle", true, "verdana", "plz_l4.gif"},
        {"ErrorText", true, "arial", nullptr},
        {"ItemDetailTitle", false, "verdana", "plz_l.gif"},
        {"RowDetailText", false, "arial", "plz_l.gif"},
        {"RowText", true, "arial", "plz_l.gif"},
    };
    static const char* const borderDeclarations[] = {
        "border-left-width: 1px;",   "border-left-style: solid;",   "border-right-style: solid;",
        "border-right-width: 1px;",  "border-top-width: 1px;",      "border-top-style: solid;",
        "border-bottom-width: 1px;", "border-bottom-style: solid;",
    };
    const QString folder = ReportFolder();
    auto declaration = [](const QString& d) { return QStringLiteral("\t\t") + d + kCrLf; };

    QString h =
        QStringLiteral("<HEAD>") + kCrLf + QStringLiteral("\t<STYLE type='text/css'>") + kCrLf;
    for (const auto& c : classes) {
        h += QStringLiteral("\t.") + QLatin1String(c.name) + QStringLiteral(" {") + kCrLf;
        if (c.borders) {
            for (const char* d : borderDeclarations)
                h += declaration(QLatin1String(d));
            h += declaration(QStringLiteral("border-color: #808080;"));
        }
        h +=
            declaration(QStringLiteral("font-family: ") + QLatin1String(c.font) + QLatin1Char(';'));
        h += declaration(QStringLiteral("font-size: 7.5pt;"));
        if (c.picture)
            h += declaration(QStringLiteral("background-image:url(file://") + folder +
                             QLatin1String(c.picture) + QLatin1Char(')'));
        else
            h += declaration(QStringLiteral("vertical-align: top"));
        h += QStringLiteral("\t}") + kCrLf;
    }
    h += QStringLiteral("\t</STYLE>") + kCrLf + QStringLiteral("</HEAD>") + kCrLf;
    return h;
}

QString PageBreakHtml()
{
    return QStringLiteral("<br clear=all style='page-break-before:always'>");
}

QString ReportTitleHtml()
{
    return QStringLiteral("<TABLE width='757px' border=0><TR>"
                          "<TD align=center><FONT face='verdana' size=3><B>") +
           kCompany +
           QStringLiteral("<BR>Errors Report for HIPAA Validations and Payer Business Rules<BR>"
                          "</B></FONT></TD></TR>");
}

QString FileHeaderHtml(const QString& fileName, const QString& fileDate)
{
    return QStringLiteral("<TR><TD align=center><FONT face='verdana' size=2><BR><B>File Name: ") +
           HtmlEscape(fileName) + QStringLiteral(", Date: ") + HtmlEscape(fileDate) +
           QStringLiteral("</B></FONT></TD></TR><TR><TD><TABLE border=1 cellspacing=2 "
                          "cellpadding=2>");
}

QString ErrorHeaderRowHtml()
{
    static const char* const headings[] = {
        "FileID",     "DocumentID", "Int. Control Number", "Sender ID",  "Ref/Claim Number",
        "Error Code", "Error Name", "Error Message",       "Error Data",
    };
    QString h = QStringLiteral("<TR>");
    for (const char* t : headings)
        h += QStringLiteral("<TD bgcolor=LightSteelBlue><FONT face='verdana' size=1>") +
             QLatin1String(t) + QStringLiteral("</FONT></TD>");
    return h + QStringLiteral("</TR>");
}

QString ErrorRowHtml(int FileID, const QString& DocumentID, const QString& IntCtrlNumber,
                     const QString& GroupSenderID, const QString& ReferenceNumber,
                     const QString& ErrorCode, const QString& Name, const QString& ErrorMessage,
                     const QString& ErrorData)
{
    const QString cell = QStringLiteral("<TD valign='top'><FONT face='verdana' size=1>");
    const QString close = QStringLiteral("</FONT></TD>");
    QString r = QStringLiteral("<TR>") + cell + QString::number(FileID) + close;
    for (const QString* v : {&DocumentID, &IntCtrlNumber, &GroupSenderID, &ReferenceNumber,
                             &ErrorCode, &Name, &ErrorMessage, &ErrorData})
        r += cell + (v->isEmpty() ? QStringLiteral("&nbsp;") : HtmlEscape(*v)) + close;
    return r + QStringLiteral("</TR>");
}

QString CloseFileTableHtml()
{
    return QStringLiteral("</TABLE></TD></TR>");
}

QString CloseReportHtml()
{
    return QStringLiteral("</TABLE>") + kCrLf;
}

QString ErrorListHtml(const pugi::xml_node& root)
{
    QString fileName, fileDate;
    if (const auto first = root.find_child(
            [](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
        fileName = requiredAttr(first, "FileName");
        fileDate = requiredAttr(first, "FileDate");
    }
    QString page = ReportTitleHtml() + FileHeaderHtml(fileName, fileDate) + ErrorHeaderRowHtml();
    forEachElement(root, nullptr, [&](const pugi::xml_node& e) {
        const int fileId = requiredLong(e, "FileID");
        const QString documentId = requiredAttr(e, "DocumentID");
        const QString intCtrl = requiredAttr(e, "IntCtrlNumber");
        const QString sender = requiredAttr(e, "GroupSenderID");
        const QString reference = requiredAttr(e, "ReferenceNumber");
        // A stored error may lack its code; its cell stays empty.
        const QString code = attr(e, "ErrorCode");
        const QString name = requiredAttr(e, "Name");
        const QString message = requiredAttr(e, "ErrorMessage");
        const QString data = requiredAttr(e, "ErrorData");
        page +=
            ErrorRowHtml(fileId, documentId, intCtrl, sender, reference, code, name, message, data);
    });
    return page + CloseFileTableHtml() + CloseReportHtml();
}

QString GetFileReport(const pugi::xml_node& fileInfo)
{
    try {
        if (!fileInfo)
            throw MvError(kErrObjectNotSet, kSource, QStringLiteral("Element not found: FileInfo"));
        const auto title = fileInfo.attribute("ReportTitle");
        QString page = FileInfoHeaderHtml(
            fileInfo, title ? HtmlEscape(QString::fromUtf8(title.value())) : kDefaultTitle);
        if (const auto summary = fileInfo.parent().child("FileSummaryInfo"))
            page += FileSummaryHtml(summary);
        page += levelErrorsHtml(fileInfo);
        forEachElement(fileInfo, "Interchange",
                       [&](const pugi::xml_node& i) { page += InterchangeHtml(i); });
        return page;
    } catch (const MvError& e) {
        throw MvError(e.number(), e.source(), QStringLiteral("GetFileReport: ") + e.description())
            .withLineSuffix(QStringLiteral(", line: "), 0);
    }
}

QString FileInfoHeaderHtml(const pugi::xml_node& fileInfo, const QString& title)
{
    const QString origName = req(fileInfo, "OrigFileName");
    const QString errorCount = QString::number(requiredLong(fileInfo, "ErrorCount"));
    const QString documentName = req(fileInfo, "DocumentName");
    const QString fileSize = req(fileInfo, "FileSize");
    const QString origDate = req(fileInfo, "OrigFileDate");
    const QString fileId = QString::number(requiredLong(fileInfo, "FileID"));
    const QString submitted = req(fileInfo, "SubmittedDate");

    auto left = [](const char* label, const QString& v) {
        return QStringLiteral(
                   "<TD width='16'>&nbsp;</TD>"
                   "<TD width='147'><p align='right'><b><font face='Verdana' size='1'>") +
               QLatin1String(label) +
               QStringLiteral("</font></b></TD><TD width='8'>&nbsp;</TD>"
                              "<TD width='205'><font size='2' face='Arial'>") +
               v + QStringLiteral("</font></TD>");
    };
    auto right = [](const char* label, const QString& v) {
        return QStringLiteral(
                   "<TD width='141'><p align='right'><b><font face='Verdana' size='1'>") +
               QLatin1String(label) +
               QStringLiteral("</font></b></TD><TD width='4'>&nbsp;</TD>"
                              "<TD width='83'><font size='2' face='Arial'>") +
               v + QStringLiteral("</font></TD>");
    };

    QString h =
        QStringLiteral("<TABLE border='0' cellpadding='0' cellspacing='0' style='border-collapse: "
                       "collapse' bordercolor='#111111' id='AutoNumber1'>"
                       "<TR><TD><img border='0' src='plz-mvlog.gif'></TD>"
                       "<TD><b><font face='Verdana' size='5'>") +
        kCompany + QStringLiteral("<br></font><font face='Verdana' size='2'>") + title +
        QStringLiteral("</font></b></TD></TR></TABLE>");
    h += QStringLiteral("<TABLE><TR><TD width='611' colspan='2' height='76'>"
                        "<TABLE border='0' cellpadding='0' cellspacing='0' style='border-collapse: "
                        "collapse' bordercolor='#111111' id='AutoNumber2' width='604'>");
    h += QStringLiteral("<TR>") + left("File Name:", origName) + right("Error Count:", errorCount);
    h += QStringLiteral("</TR><TR>") + left("Type:", documentName) + right("File Size:", fileSize);
    h += QStringLiteral("</TR><TR>") + left("File Date:", origDate) + right("File ID:", fileId);
    h += QStringLiteral("</TR><TR>") + left("Submitted Date:", submitted) +
         QStringLiteral("<TD width='141'>&nbsp;</TD><TD width='4'>&nbsp;</TD>"
                        "<TD width='83'>&nbsp;</TD>");
    h += QStringLiteral("</TR></TABLE></TD></TR></TABLE><BR>");
    return h;
}

QString FileSummaryHtml(const pugi::xml_node& summary)
{
    static const char* const headings[] = {"Claims Rcvd",    "Total Amount", "Rejected",
                                           "Total Rejected", "Accepted",     "Total Accepted"};
    static const char* const attributes[] = {"Claims",        "TotalClaims", "Rejected",
                                             "TotalRejected", "Accepted",    "TotalAccepted"};
    QString values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = req(summary, attributes[i]);

    const QString style = QLatin1String(kBorderStyle1);
    QString h = QStringLiteral(
        "<table><tr><td><img border='0' src='filesummaryinfo.jpg'></td></tr></table>"
        "<table border='0' cellpadding='0' cellspacing='0' style='border-collapse: collapse' "
        "bordercolor='#111111' id='AutoNumber8'><tr>");
    for (const char* t : headings)
        h += QStringLiteral("<td height='13' background='plz-fsi.gif' ") + style +
             QStringLiteral("><p align='center'><b><font face='Verdana' size='1'>&nbsp;") +
             QLatin1String(t) + QStringLiteral("&nbsp;</font></b></td>");
    h += QStringLiteral("</tr><tr>");
    for (const QString& v : values)
        h += QStringLiteral("<td height='13' ") + style +
             QStringLiteral(" background='plz_l.gif'><p align='center'><font face='Arial' "
                            "size='1'>") +
             v + QStringLiteral("</font></td>");
    return h + QStringLiteral("</tr></table>");
}

QString InterchangeHtml(const pugi::xml_node& interchange)
{
    const QString senderQual = req(interchange, "SenderIDQualifier");
    const QString sender = req(interchange, "SenderID");
    const QString receiverQual = req(interchange, "ReceiverIDQualifier");
    const QString receiver = req(interchange, "ReceiverID");
    const QString control = req(interchange, "ControlNumber");
    const QString date = req(interchange, "IntDate");
    const QString time = req(interchange, "IntTime");
    const QString ack = requiredAttr(interchange, "AckRequested") == QLatin1String("0")
                            ? QStringLiteral("No")
                            : QStringLiteral("Yes");
    const QString usage = req(interchange, "UsageIndicator");

    QString h = QStringLiteral(
        "<TABLE><TR><TD><img border='0' src='plz_interchangeinfo.gif'></TD></TR></TABLE>"
        "<TABLE border='0' cellpadding='0' cellspacing='0' style='border-collapse: collapse' "
        "bordercolor='#111111' id='AutoNumber8' width='600'><TR>"
        "<TD width='100' height='13' class='IntTitle'><b>&nbsp;Sender Qual/ID</b></TD>"
        "<TD width='105' height='13' class='IntTitle'><b>Receiver Qual/ID</b></TD>"
        "<TD width='90' height='13' class='IntTitle'><b>Control Number</b></TD>"
        "<TD width='53' height='13' class='IntTitle'><b>Date</b></TD>"
        "<TD width='41' height='13' class='IntTitle'><b>Time</b></TD>"
        "<TD width='34' height='13' class='IntTitle'><b>Ack.</b></TD>"
        "<TD width='40' height='13' class='IntTitle'><b>Usage</b></TD></TR>\r\n<TR>");
    const QString cell = QStringLiteral("<TD height='13' class='RowText'>");
    const QString centred = QStringLiteral("<TD height='13' class='RowText'><p align='center'>");
    const QString close = QStringLiteral("</TD>");
    h += cell + QStringLiteral("&nbsp;") + senderQual + QStringLiteral(" / ") + sender + close;
    h += cell + receiverQual + QStringLiteral(" / ") + receiver + close;
    h += cell + control + close;
    h += cell + date + close;
    h += centred + time + close;
    h += centred + ack + close;
    h += QStringLiteral("<TD height='13' class='RowText' align='center'>") + usage + close;
    h += QStringLiteral("</TR></TABLE>") + kCrLf;
    h += levelErrorsHtml(interchange);
    forEachElement(interchange, "Group", [&](const pugi::xml_node& g) { h += GroupHtml(g); });
    return h;
}

QString GroupHtml(const pugi::xml_node& group)
{
    QString h = GroupTableHtml(group) + levelErrorsHtml(group);
    forEachElement(group, "Transaction", [&](const pugi::xml_node& t) { h += TransactionHtml(t); });
    return h;
}

QString GroupTableHtml(const pugi::xml_node& group)
{
    const QString sender = req(group, "SenderID");
    const QString receiver = req(group, "ReceiverID");
    const QString date = req(group, "GrpDate");
    const QString time = req(group, "GrpTime");
    const QString control = req(group, "ControlNumber");
    const QString version = req(group, "GroupVersionNumber");
    const QString count = QString::number(requiredLong(group, "TransactionCount"));

    return QStringLiteral(
               "<TABLE><TR><TD><img border='0' src='plz_groupinfo.gif'></TD></TR></TABLE>\r\n"
               "<TABLE border='0' cellpadding='0' cellspacing='0' style='border-collapse: "
               "collapse' bordercolor='#111111' id='AutoNumber13' width='538'>"
               "<TR><TD width='66' height='13' class='GrpTitle'><b>&nbsp;Sender ID</TD>"
               "<TD width='69' height='13' class='GrpTitle'><b>Receiver ID</b></TD>"
               "<TD width='40' height='13' class='GrpTitle'><b>Date</b></TD>"
               "<TD width='34' height='13' class='GrpTitle'><b>Time</b></TD>"
               "<TD width='90' height='13' class='GrpTitle'><b>Control Number</b></TD>"
               "<TD width='93' height='13' class='GrpTitle'><b>Version Number</b></TD>"
               "<TD width='63' height='13' class='GrpTitle'><b>Transactions</b></TD></TR>"
               "<TR><TD width='69' height='18' class='RowText'>&nbsp;") +
           sender + QStringLiteral("</TD><TD width='70' height='18' class='RowText'>") + receiver +
           QStringLiteral("</TD><TD width='48' height='18' class='RowText'>") + date +
           QStringLiteral("</TD><TD width='36' height='18' class='RowText'>") + time +
           QStringLiteral("</TD><TD width='89' height='18' class='RowText'>") + control +
           QStringLiteral("</TD><TD width='105' height='18' class='RowText'>") + version +
           QStringLiteral("</TD><TD width='75' height='18' class='RowText'><p align='center'>") +
           count + QStringLiteral("</TD></TR></TABLE>") + kCrLf;
}

QString TransactionHtml(const pugi::xml_node& transaction)
{
    QString h = TransactionTableHtml(transaction) + levelErrorsHtml(transaction);
    forEachElement(transaction, "Destination",
                   [&](const pugi::xml_node& d) { h += DestinationHtml(d); });
    return h;
}

QString TransactionTableHtml(const pugi::xml_node& transaction)
{
    QString h = QStringLiteral("<TABLE><TR><TD><img border='0' src='plz_Transactioninfo.gif'>"
                               "</TD></TR></TABLE>") +
                kCrLf + QLatin1String(kAttributeTableOpening);
    h += attributeCells(transaction, heading,
                        QStringLiteral("<TD height='12' class='TranTitle'><b>&nbsp;"),
                        QStringLiteral("</b></TD>"));
    h += QStringLiteral("</TR><TR>");
    h += attributeCells(transaction, value,
                        QStringLiteral("<TD height='11' class='RowText'><p align='center'>"),
                        QStringLiteral("</TD>"));
    return h + QStringLiteral("</TR></TABLE>");
}

QString DestinationHtml(const pugi::xml_node& destination)
{
    return ReceiverTableHtml(destination) + ItemsHtml(destination);
}

QString ReceiverTableHtml(const pugi::xml_node& destination)
{
    QString h = QStringLiteral("<TABLE><TR><TD><img border='0' src='plz_receiverinfo.gif'>"
                               "</TD></TR></TABLE>") +
                kCrLf + QLatin1String(kAttributeTableOpening);
    h += attributeCells(destination, heading,
                        QStringLiteral("<TD height='12' class='RecTitle'><b><img border='0' "
                                       "src='plz_l1.gif' width='1' height='12'>"),
                        QStringLiteral("</b></TD>"));
    h += QStringLiteral("</TR>") + kCrLf + QStringLiteral("<TR>");
    h += attributeCells(destination, value,
                        QStringLiteral("<TD height='11' class='RowText'><p align='center'>"),
                        QStringLiteral("</TD>"));
    return h + QStringLiteral("</TR>") + kCrLf + QStringLiteral("</TABLE>") + kCrLf;
}

QString ItemsHtml(const pugi::xml_node& destination)
{
    QString h = QStringLiteral("<TABLE><TR><TD><img border='0' src=' plz_iteminfo.gif'></TD></TR>"
                               "</TABLE>") +
                kCrLf +
                QStringLiteral("<TABLE border='0' cellpadding='0' cellspacing='0' "
                               "style='border-collapse: collapse' bordercolor='#111111' "
                               "id='AutoNumber20' width='574' height='12'>");
    forEachElement(destination, "Item", [&](const pugi::xml_node& item) {
        const QString columns = QString::number(attributeCount(item));
        h += QStringLiteral("<TR>");
        h += attributeCells(item, heading, QStringLiteral("<TD height='12' class='ItemTitle'><b>"),
                            QStringLiteral("</b></TD>"), true);
        h += QStringLiteral("</TR><TR>");
        h += attributeCells(item, value,
                            QStringLiteral("<TD width='98' height='11' class='RowText'>"),
                            QStringLiteral("</TD>"), true);
        h += QStringLiteral("</TR>");

        const auto errors = requiredChild(item, "Errors");
        const bool hasErrors = itemHasErrors(errors);
        if (item.child("ItemDetails"))
            h += QStringLiteral("<TR><TD colspan=") + columns + QLatin1Char('>') +
                 ItemDetailsHtml(item, hasErrors) + QStringLiteral("</TD></TR>");
        else if (!hasErrors)
            h += QStringLiteral("<TR><TD colspan=") + columns + QStringLiteral(">&nbsp;</TD></TR>");
        if (hasErrors)
            h += QStringLiteral("<TR><TD class='ErrorText' colspan='") + columns +
                 QStringLiteral("'>") + ErrorsTableHtml(errors, true) +
                 QStringLiteral("</TD></TR>");
    });
    return h + QStringLiteral("</TABLE>") + kCrLf;
}

QString ItemDetailsHtml(const pugi::xml_node& item, bool itemHasErrors)
{
    QString h = QStringLiteral("<TABLE border='0' cellpadding='0' cellspacing='0' "
                               "id='AutoNumber20' width='100%' ");
    h += itemHasErrors ? QStringLiteral("style='border-left-width: 1; border-left-style: solid; "
                                        "border-right-style: solid; border-right-width: 1; "
                                        "border-top-width: 0.5; border-top-style: solid; "
                                        "border-bottom-width: 0.5; border-bottom-style: solid' "
                                        "bordercolor='#808080'")
                       : QStringLiteral("style='border-left-width: 1; border-left-style: solid; "
                                        "border-right-style: solid; border-right-width: 1; "
                                        "border-top-width: 0.5; border-top-style: solid; "
                                        "border-bottom-width: 1; border-bottom-style: solid' "
                                        "bordercolor='#808080'");
    h += QLatin1Char('>');

    h += QStringLiteral("<TR>");
    h += attributeCells(item.child("ItemDetails"), heading,
                        QStringLiteral("<TD height='12' class='ItemDetailTitle'><b>"),
                        QStringLiteral("</b></TD>"), true);
    h += QStringLiteral("</TR>");

    forEachElement(item, "ItemDetails", [&](const pugi::xml_node& detail) {
        h += QStringLiteral("<TR>");
        h += attributeCells(detail, value, QStringLiteral("<TD height='11' class='RowDetailText'>"),
                            QStringLiteral("</TD>"), true);
        h += QStringLiteral("</TR>");
        const auto errors = detail.child("Errors");
        if (errors && hasChildNodes(errors))
            h += QStringLiteral("<TR><TD class='ErrorText' colspan='") +
                 QString::number(attributeCount(detail)) + QStringLiteral("'>") +
                 ItemErrorsHtml(errors) + QStringLiteral("</TD></TR>");
    });
    h += QStringLiteral("</TABLE>");
    if (!itemHasErrors)
        h += QStringLiteral("<br>");
    return h;
}

QString ShownErrorData(const QString& data)
{
    if (data.size() <= 30)
        return data;
    QString shown;
    for (QString word : data.split(QLatin1Char(' '))) {
        if (word.size() > 30 && word.contains(QLatin1Char('*')))
            word.replace(QLatin1Char('*'), QStringLiteral("* "));
        shown += word + QLatin1Char(' ');
    }
    return shown;
}

QString ErrorsTableHtml(const pugi::xml_node& errors, bool withoutReference)
{
    QString h = QLatin1String(kErrorsTableOpening) + QLatin1String(kErrorHeadings);
    h += QStringLiteral("<TD width='20%' height='12' class='ErrorTitle'><b>Data</b></TD>"
                        "<TD width='5%' height='12' class='ErrorTitle'><b>Level</b></TD>");
    if (!withoutReference)
        h += QStringLiteral("<TD width='15%' class='ErrorTitle'><b>Reference</b></TD>");
    h += QStringLiteral("</TR>");
    forEachElement(errors, "Error", [&](const pugi::xml_node& e) {
        const QString name = req(e, "Name");
        const QString type = req(e, "ErrorType");
        const QString message = req(e, "ErrorMessage");
        const QString data = HtmlEscape(ShownErrorData(requiredAttr(e, "ErrorData")));
        const QString level = req(e, "ErrorLevel");
        h += QStringLiteral("<TR>") + errorCell(name) + errorCell(type) + errorCell(message) +
             errorCell(data) +
             QStringLiteral("<TD height='11' class='ErrorText'><p align='center'>&nbsp;") + level +
             QStringLiteral("&nbsp;</TD>");
        if (!withoutReference)
            h += errorCell(req(e, "ReferenceNumber"));
        h += QStringLiteral("</TR>");
    });
    return h + QLatin1String(kErrorsTableClosing);
}

QString ItemErrorsHtml(const pugi::xml_node& errors)
{
    QString h = QLatin1String(kErrorsTableOpening) + QLatin1String(kErrorHeadings) +
                QStringLiteral("</TR>");
    forEachElement(errors, "Error", [&](const pugi::xml_node& e) {
        const QString name = req(e, "Name");
        const QString type = req(e, "ErrorType");
        const QString message = req(e, "ErrorMessage");
        h += QStringLiteral("<TR>") + errorCell(name) + errorCell(type) +
             QStringLiteral("<TD height='11' class='ErrorText'>&nbsp;") + message +
             QStringLiteral("&nbsp;</TD></TR>");
    });
    return h + QLatin1String(kErrorsTableClosing);
}

namespace {

QString renderDocument(const pugi::xml_document& doc)
{
    const auto root = doc.document_element();
    if (!root)
        return QString();
    if (std::strcmp(root.name(), "FileReport") == 0)
        return GetFileReport(root.child("FileInfo"));
    return ErrorListHtml(root);
}

} // namespace

QString RenderReportFile(const pugi::xml_node& node)
{
    if (!node)
        return QString();
    pugi::xml_document doc;
    if (node.type() == pugi::node_document) {
        for (auto child = node.first_child(); child; child = child.next_sibling())
            doc.append_copy(child);
    } else {
        doc.append_copy(node);
    }
    return renderDocument(doc);
}

QString RenderReportFile(const QString& path)
{
    pugi::xml_document doc;
    if (!loadFile(doc, path))
        return QString();
    return renderDocument(doc);
}

void SetViewerIcon(QWidget& window)
{
    const frmPB1Icon holder;
    window.setWindowIcon(holder.windowIcon());
}

} // namespace mErrViewer
