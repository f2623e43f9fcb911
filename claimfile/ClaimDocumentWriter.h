#pragma once

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

// The XML form of an X12 interchange: one element per segment, named by the segment
// identifier, one attribute per data element. Segments that follow an HL nest inside it.
class ClaimDocumentWriter
{
public:
    ClaimDocumentWriter();

    // Process-wide texts written into the root of every claim document.
    static void setAppName(const QString& name);
    static QString appName();
    static void setAppVersion(const QString& version);
    static QString appVersion();

    // A new document holding only its root; the root receives the next segment.
    void OpenClaimDocument(const QString& userName);

    // One writer per segment identifier, values in element order. Each writes one segment
    // element or, when its condition fails, nothing.
    void WriteISA(const QStringList& v);
    void WriteIEA(const QStringList& v);
    void WriteGS(const QStringList& v);
    void WriteGE(const QStringList& v);
    void WriteST(const QStringList& v);
    void WriteSE(const QStringList& v);
    void WriteBHT(const QStringList& v);
    void WriteHL(const QStringList& v);
    void WriteSBR(const QStringList& v);
    void WriteDMG(const QStringList& v);
    void WriteCLM(const QStringList& v);
    void WriteLX(const QStringList& v);
    void WriteOI(const QStringList& v);
    void WriteREF(const QStringList& v);
    void WriteNM1(const QStringList& v);
    void WritePER(const QStringList& v);
    void WritePRV(const QStringList& v);
    void WriteN3(const QStringList& v);
    void WriteN4(const QStringList& v);
    void WritePAT(const QStringList& v);
    void WriteDTP(const QStringList& v);
    void WriteAMT(const QStringList& v);
    void WriteSV3(const QStringList& v);
    void WriteNTE(const QStringList& v);
    void WriteDN1(const QStringList& v);
    void WriteDN2(const QStringList& v);
    void WriteTOO(const QStringList& v);

    pugi::xml_node AppendSegment(const QString& id, const QStringList& values);
    pugi::xml_node WriteSegmentElement(const QString& id, const QStringList& values);
    static void TrimCompositeParts(pugi::xml_node element, int partCount);

    // Upper-cases every name and value (the root's attribute names excepted) and renames
    // the root "DATA": the form the clearinghouse receives.
    void FinishDocument();
    // Drops whatever was built, so that a failed build leaves no partial document.
    void DiscardDocument();

    // The serialisation that is queued and posted: one line, no declaration.
    QString DocumentText() const;

    // The tree itself; whoever holds a node of it may change it, so the document is then
    // finished and serialised node by node by the XML library.
    pugi::xml_document& document()
    {
        materialise();
        touched_ = true;
        return doc_;
    }
    const pugi::xml_document& document() const
    {
        materialise();
        touched_ = true;
        return doc_;
    }
    pugi::xml_node root() const
    {
        materialise();
        touched_ = true;
        return doc_.document_element();
    }
    pugi::xml_node currentParent() const
    {
        materialise();
        touched_ = true;
        return parent_;
    }
    void setCurrentParentToRoot();
    int segmentCount() const { return segmentCount_; }
    void setSegmentCount(int n) { segmentCount_ = n; }

    // A value without the interchange's delimiters or control characters.
    static QString withoutDelimiters(const QString& value);
    static bool isBlank(const QString& value) { return value.trimmed().isEmpty(); }

private:
    static QStringList cleaned(const char* id, const QStringList& values, int needed);
    pugi::xml_node append(const char* id, const QStringList& values);

    // Builds the tree from the text, once anyone needs the tree; the writer goes on in it.
    void materialise() const;
    // Closes the open elements of text at its end, down to the first `keep` of them.
    void closeText(std::string& text, size_t keep) const;
    bool appendText(const char* name, size_t idLength, bool lower);

    mutable pugi::xml_document doc_;
    mutable pugi::xml_node parent_;
    // Until someone asks for the tree (or a value needs what only the tree does), the
    // document is kept as its text alone, written as the segments come: the ends of its open
    // tags (the root's first, then the HLs'), and the ranges to put in upper case.
    mutable bool textMode_ = false;
    mutable std::string text_;
    mutable std::vector<size_t> openEnds_;
    mutable std::vector<std::pair<size_t, size_t>> upperRanges_;
    bool finished_ = false;
    // The tree was built from text that was not yet put in upper case: finishing does all.
    mutable bool upperAll_ = false;
    int segmentCount_ = 0;
    // One segment's attributes before they enter the document: names, and where each
    // value lies in bytes_.
    struct Pending
    {
        char name[24];
        size_t offset = 0;
        size_t size = 0;
        bool blank = false;
    };
    std::vector<Pending> pending_;
    std::string bytes_;
    // Whether the tree may hold what this writer did not lay out itself (a node handed
    // out, a segment identifier of other characters).
    mutable bool touched_ = false;
    // The segments whose values hold lower case, for the finishing pass.
    std::vector<pugi::xml_node> lowerCase_;
    // The length of the last serialisation, to size the next one's buffer.
    mutable size_t textSize_ = 0;
};
