#include "clearinghouse/CEnvelope.h"

#include "clearinghouse/EnvelopeFormat.h"
#include "platform/com/MvError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Latin1.h"
#include "platform/xml/Xml.h"

#include <QByteArray>
#include <QFile>

namespace {

pugi::xml_node ensureChild(pugi::xml_node parent, const char* name)
{
    pugi::xml_node child = parent.child(name);
    return child ? child : parent.append_child(name);
}

// A received file name comes partly from the server: it may never leave the folder.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

} // namespace

QString CEnvelopeRow::Text() const
{
    return xml::text(node_);
}

void CEnvelopeRow::setText(const QString& text)
{
    xml::setText(node_, text);
}

CEnvelopeRow CEnvelopeRows::Item(int n) const
{
    if (n < 1 || n > Count())
        throw MvError(kObjectErrorBase + 9, "QlvEnvelope.Rows",
                      "Row index out of range: " + QString::number(n));
    return CEnvelopeRow(rows_[static_cast<size_t>(n - 1)]);
}

QString CEnvelopeHeader::get(const char* name) const
{
    return xml::attr(node_, name);
}
void CEnvelopeHeader::set(const char* name, const QString& value)
{
    xml::setAttr(node_, name, value);
}
QString CEnvelopeHeader::DateTime() const
{
    return get(envelope::kDateTime);
}
void CEnvelopeHeader::setDateTime(const QString& value)
{
    set(envelope::kDateTime, value);
}
QString CEnvelopeHeader::DocID() const
{
    return get(envelope::kDocID);
}
void CEnvelopeHeader::setDocID(const QString& value)
{
    set(envelope::kDocID, value);
}
QString CEnvelopeHeader::UserName() const
{
    return get(envelope::kUserName);
}
void CEnvelopeHeader::setUserName(const QString& value)
{
    set(envelope::kUserName, value);
}
QString CEnvelopeHeader::ControlNumber() const
{
    return get(envelope::kControlNumber);
}
void CEnvelopeHeader::setControlNumber(const QString& value)
{
    set(envelope::kControlNumber, value);
}

QString CEnvelopeBody::get(const char* name) const
{
    return xml::attr(node_, name);
}
void CEnvelopeBody::set(const char* name, const QString& value)
{
    xml::setAttr(node_, name, value);
}
QString CEnvelopeBody::FileName() const
{
    return get(envelope::kFileName);
}
void CEnvelopeBody::setFileName(const QString& value)
{
    set(envelope::kFileName, value);
}
QString CEnvelopeBody::FileSize() const
{
    return get(envelope::kFileSize);
}
void CEnvelopeBody::setFileSize(const QString& value)
{
    set(envelope::kFileSize, value);
}
QString CEnvelopeBody::RowDelimiter() const
{
    return get(envelope::kRowDelimiter);
}
void CEnvelopeBody::setRowDelimiter(const QString& value)
{
    set(envelope::kRowDelimiter, value);
}

CEnvelopeRow CEnvelopeBody::AddRow(const QString& text)
{
    pugi::xml_node row = node_.append_child(envelope::kRow);
    xml::setText(row, text);
    rows_.rows_.push_back(row);
    return CEnvelopeRow(row);
}

CEnvelope::CEnvelope()
{
    doc_.append_child(envelope::kRoot);
    bind();
    // A new envelope carries every attribute in one order, whatever order callers set them.
    for (const char* name :
         {envelope::kDateTime, envelope::kDocID, envelope::kUserName, envelope::kControlNumber})
        header_.node_.append_attribute(name);
    for (const char* name : {envelope::kFileName, envelope::kFileSize, envelope::kRowDelimiter})
        body_.node_.append_attribute(name);
}

// Readers may rely on every section being there, also after loading a text that lacks one.
void CEnvelope::bind()
{
    pugi::xml_node root = doc_.document_element();
    header_.node_ = ensureChild(root, envelope::kHeader);
    ensureChild(root, envelope::kValues);
    body_.node_ = ensureChild(root, envelope::kBody);
    ensureChild(root, envelope::kErrors);
    ensureChild(root, envelope::kReport);
    body_.rows_.rows_.clear();
    for (pugi::xml_node row : body_.node_.children(envelope::kRow))
        body_.rows_.rows_.push_back(row);
}

bool CEnvelope::loadBytes(const QByteArray& utf8)
{
    pugi::xml_document parsed;
    const auto result = parsed.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                                           envelope::kParseOptions, pugi::encoding_utf8);
    if (!result || std::string(parsed.document_element().name()) != envelope::kRoot ||
        !xml::checkDepth(parsed, nullptr))
        return false;
    doc_.reset(parsed);
    bind();
    return true;
}

bool CEnvelope::LoadEnvelope(const QVariant& source)
{
    if (source.typeId() == QMetaType::QByteArray)
        return loadBytes(text::fromLatin1(source.toByteArray()).toUtf8());
    if (!source.canConvert<QString>())
        return false;
    return loadBytes(source.toString().toUtf8());
}

bool CEnvelope::LoadXML(const QString& text)
{
    return loadBytes(text.toUtf8());
}

pugi::xml_node CEnvelope::EnvelopeNode() const
{
    return doc_.document_element();
}

QString CEnvelope::EnvelopeText() const
{
    return xml::saveText(doc_);
}

pugi::xml_node CEnvelope::ReportNode() const
{
    return doc_.document_element().child(envelope::kReport);
}

pugi::xml_node CEnvelope::ErrorsNode() const
{
    return doc_.document_element().child(envelope::kErrors);
}

void CEnvelope::SetValue(const QString& name, const QString& value)
{
    pugi::xml_node values = doc_.document_element().child(envelope::kValues);
    const std::string key = name.toStdString();
    pugi::xml_node node =
        values.find_child_by_attribute(envelope::kValue, envelope::kName, key.c_str());
    if (!node) {
        node = values.append_child(envelope::kValue);
        node.append_attribute(envelope::kName).set_value(key.c_str());
    }
    xml::setText(node, value);
}

QString CEnvelope::GetValue(const QString& name) const
{
    const std::string key = name.toStdString();
    const pugi::xml_node node =
        doc_.document_element()
            .child(envelope::kValues)
            .find_child_by_attribute(envelope::kValue, envelope::kName, key.c_str());
    return node ? xml::text(node) : QString();
}

long CEnvelope::ErrorCount() const
{
    long count = 0;
    for ([[maybe_unused]] pugi::xml_node e : ErrorsNode().children(envelope::kError))
        ++count;
    return count;
}

QString CEnvelope::SaveToFile(const QString& folder, const QString& fileName, bool overwrite)
{
    const QString source = QStringLiteral("QlvEnvelope.SaveToFile");
    if (!isPlainFileName(fileName))
        throw MvError(kObjectErrorBase + 201, source, "Invalid file name: " + fileName);
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith('/'))
        path += '/';
    path += fileName;
    if (!overwrite && QFile::exists(path))
        throw MvError(kObjectErrorBase + 202, source, "File already exists: " + path);

    const QString delimiter = envelope::rowDelimiterFor(Body().RowDelimiter());
    if (delimiter.size() > envelope::kMaxRowDelimiter)
        throw MvError(kObjectErrorBase + 204, source,
                      QStringLiteral("Invalid row delimiter: more than %1 characters")
                          .arg(envelope::kMaxRowDelimiter));
    QString content;
    for (const pugi::xml_node& row : body_.rows_.rows_) {
        content += xml::text(row);
        content += delimiter;
    }

    QString error;
    if (!text::atomicWrite(path, text::toLatin1(content), true, &error))
        throw MvError(kObjectErrorBase + 203, source,
                      "Cannot write file: " + path + " (" + error + ")");
    return path;
}
