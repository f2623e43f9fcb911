#pragma once

#include <QString>

#include <pugixml.hpp>

#include <string_view>

// The clearinghouse's X12-to-XML converter, created by class name ("QlvEngine.CXMLX12").
// An interchange becomes one root element "X12" holding one element per segment, as
// siblings in the order of the text, each named by its segment identifier; a data element
// is an attribute named by the segment identifier and its two-digit position (NM103,
// EB01), and an empty element has none. The separators are read from the ISA segment; line
// breaks after a terminator are passed over.
class CXMLX12
{
public:
    static constexpr const char* kClassName = "QlvEngine.CXMLX12";
    // The one output form (segments as siblings) and the one attribute naming (segment
    // identifier and position) this converter offers; callers pass them as 1 and 3.
    static constexpr int kSegmentsAsSiblings = 1;
    static constexpr int kNamedByPosition = 3;

    virtual ~CXMLX12() = default;

    // The converted interchange becomes the document element of `target`, which is
    // emptied first. MvError (source "QlvEngine.CXMLX12.ConvertToXML") when the text is
    // not X12 or the form is not one offered; `target` is then left empty.
    virtual void ConvertToXML(const QString& x12, int outputForm, int naming,
                              pugi::xml_document& target) const;

    // The same on bytes in UTF-8 (or plain ASCII), for callers that hold them already.
    static void convert(std::string_view x12, pugi::xml_document& target);
};
