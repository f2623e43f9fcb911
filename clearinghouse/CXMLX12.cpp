#include "clearinghouse/CXMLX12.h"

#include "platform/com/MvError.h"
#include "platform/com/ObjectRegistry.h"

#include <cctype>
#include <string>

namespace {

const QString kSource = QStringLiteral("QlvEngine.CXMLX12.ConvertToXML");
constexpr int kErrNotX12 = kObjectErrorBase + 1201;
constexpr int kErrForm = kObjectErrorBase + 1202;

// ISA01 to ISA16 are fixed; the sixteenth element is the component separator and the
// character after it ends the segment.
constexpr int kIsaElements = 16;

[[noreturn]] void notX12(const QString& why)
{
    throw MvError(kErrNotX12, kSource,
                  QStringLiteral("The text is not an X12 interchange: ") + why);
}

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool usableSeparator(unsigned char c)
{
    // A letter, digit or blank would split the values themselves; a byte above 127 is
    // part of a multi-byte character.
    return c > 0 && c < 0x80 && !std::isalnum(c) && c != ' ';
}

// A segment identifier: a capital letter, then one or two capitals or digits.
bool validSegmentId(std::string_view id)
{
    if (id.size() < 2 || id.size() > 3 || !std::isupper(static_cast<unsigned char>(id[0])))
        return false;
    for (char c : id.substr(1))
        if (!std::isupper(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

const RegisterClass<CXMLX12> registration(QString::fromLatin1(CXMLX12::kClassName),
                                          [] { return std::make_shared<CXMLX12>(); });

} // namespace

void CXMLX12::ConvertToXML(const QString& x12, int outputForm, int naming,
                           pugi::xml_document& target) const
{
    target.reset();
    if (outputForm != kSegmentsAsSiblings || naming != kNamedByPosition)
        throw MvError(kErrForm, kSource,
                      QStringLiteral("Unsupported output form %1, %2 (1, 3 is offered)")
                          .arg(outputForm)
                          .arg(naming));
    const std::string bytes = x12.toStdString();
    convert(bytes, target);
}

void CXMLX12::convert(std::string_view x12, pugi::xml_document& target)
{
    target.reset();
    std::size_t pos = 0;
    while (pos < x12.size() && std::isspace(static_cast<unsigned char>(x12[pos])))
        ++pos;
    if (x12.substr(pos, 3) != "ISA")
        notX12(QStringLiteral("it does not begin with an ISA segment."));
    if (pos + 3 >= x12.size())
        notX12(QStringLiteral("the ISA segment is incomplete."));
    const char elementSep = x12[pos + 3];
    if (!usableSeparator(static_cast<unsigned char>(elementSep)))
        notX12(QStringLiteral("the ISA segment has no element separator."));

    // The terminator is the character after the component separator (ISA16).
    std::size_t at = pos + 3;
    for (int n = 1; n < kIsaElements; ++n) {
        at = x12.find(elementSep, at + 1);
        if (at == std::string_view::npos)
            notX12(QStringLiteral("the ISA segment is incomplete."));
    }
    if (at + 2 >= x12.size())
        notX12(QStringLiteral("the ISA segment is incomplete."));
    const char terminator = x12[at + 2];
    if (!usableSeparator(static_cast<unsigned char>(terminator)) && !isLineBreak(terminator))
        notX12(QStringLiteral("the ISA segment has no segment terminator."));
    if (terminator == elementSep)
        notX12(QStringLiteral("the segment terminator is the element separator."));

    pugi::xml_node root = target.append_child("X12");
    std::string name;
    std::size_t segmentNo = 0;
    while (pos < x12.size()) {
        // Line breaks and blanks between segments are layout, not data.
        while (pos < x12.size() && (isLineBreak(x12[pos]) || x12[pos] == ' ' || x12[pos] == '\t'))
            ++pos;
        if (pos >= x12.size())
            break;
        std::size_t end = x12.find(terminator, pos);
        if (end == std::string_view::npos)
            end = x12.size();
        const std::string_view segment = x12.substr(pos, end - pos);
        pos = end + 1;
        ++segmentNo;

        std::size_t cut = segment.find(elementSep);
        const std::string_view id = segment.substr(0, cut);
        if (!validSegmentId(id)) {
            target.reset();
            notX12(QStringLiteral("segment %1 has no valid segment identifier.").arg(segmentNo));
        }
        pugi::xml_node element = root.append_child(pugi::node_element);
        element.set_name(std::string(id).c_str());
        int position = 0;
        while (cut != std::string_view::npos) {
            const std::size_t start = cut + 1;
            cut = segment.find(elementSep, start);
            const std::string_view value =
                segment.substr(start, cut == std::string_view::npos ? cut : cut - start);
            ++position;
            if (value.empty())
                continue;
            name.assign(id);
            if (position < 10)
                name.push_back('0');
            name += std::to_string(position);
            element.append_attribute(name.c_str()).set_value(value.data(), value.size());
        }
    }
}
