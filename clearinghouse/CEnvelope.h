#pragma once

#include <QString>
#include <QVariant>

#include <pugixml.hpp>

#include <vector>

// One clearinghouse message envelope: header, body rows, named values, an errors node and
// a report node (XML form in EnvelopeFormat.h). A load replaces the whole content; a load
// that fails keeps the content as it was.

// One body row: an X12 segment without its terminator.
class CEnvelopeRow
{
public:
    CEnvelopeRow() = default;
    explicit CEnvelopeRow(pugi::xml_node node) : node_(node) {}
    QString Text() const;
    void setText(const QString& text);

private:
    pugi::xml_node node_;
};

class CEnvelopeRows
{
public:
    int Count() const { return static_cast<int>(rows_.size()); }
    // From 1; outside 1..Count an MvError.
    CEnvelopeRow Item(int n) const;

private:
    friend class CEnvelope;
    friend class CEnvelopeBody;
    std::vector<pugi::xml_node> rows_;
};

class CEnvelopeHeader
{
public:
    // "yyyymmdd HH:MM:SS"
    QString DateTime() const;
    void setDateTime(const QString& value);
    QString DocID() const;
    void setDocID(const QString& value);
    QString UserName() const;
    void setUserName(const QString& value);
    QString ControlNumber() const;
    void setControlNumber(const QString& value);

private:
    friend class CEnvelope;
    QString get(const char* name) const;
    void set(const char* name, const QString& value);
    pugi::xml_node node_;
};

class CEnvelopeBody
{
public:
    QString FileName() const;
    void setFileName(const QString& value);
    QString FileSize() const;
    void setFileSize(const QString& value);
    // A row-delimiter code (envelope::rowDelimiterFor).
    QString RowDelimiter() const;
    void setRowDelimiter(const QString& value);

    const CEnvelopeRows& Rows() const { return rows_; }
    CEnvelopeRow AddRow(const QString& text);

private:
    friend class CEnvelope;
    QString get(const char* name) const;
    void set(const char* name, const QString& value);
    pugi::xml_node node_;
    CEnvelopeRows rows_;
};

class CEnvelope
{
public:
    CEnvelope();
    CEnvelope(const CEnvelope&) = delete;
    CEnvelope& operator=(const CEnvelope&) = delete;

    // Writes the body rows to folder + fileName as Latin-1, each row followed by the
    // delimiter of the body's RowDelimiter code, owner-only (received files hold patient
    // data). Returns the path written. An existing file is replaced only with overwrite;
    // failures are MvError and leave no partial file.
    QString SaveToFile(const QString& folder, const QString& fileName, bool overwrite);

    // The envelope's XML text (QString or QByteArray); true when loaded. A text nested
    // deeper than xml::kMaxDepth does not load.
    bool LoadEnvelope(const QVariant& source);
    // The XML of an Envelope element, tags included; true when loaded.
    bool LoadXML(const QString& text);

    // The Envelope element; "//FileReport" from it finds a carried file report.
    pugi::xml_node EnvelopeNode() const;
    QString EnvelopeText() const;

    CEnvelopeHeader& Header() { return header_; }
    const CEnvelopeHeader& Header() const { return header_; }
    CEnvelopeBody& Body() { return body_; }
    const CEnvelopeBody& Body() const { return body_; }

    // Holds a received report as its "FileReport" (or "FileInfo") child.
    pugi::xml_node ReportNode() const;
    // Its children are the "Error" elements.
    pugi::xml_node ErrorsNode() const;

    void SetValue(const QString& name, const QString& value);
    // Empty text when absent.
    QString GetValue(const QString& name) const;

    // The number of "Error" children of the errors node.
    long ErrorCount() const;

private:
    bool loadBytes(const QByteArray& utf8);
    void bind();

    pugi::xml_document doc_;
    CEnvelopeHeader header_;
    CEnvelopeBody body_;
};
