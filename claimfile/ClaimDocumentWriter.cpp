#include "claimfile/ClaimDocumentWriter.h"

#include "claimfile/SystemText.h"
#include "claimfile/X12Version.h"
#include "platform/com/MvError.h"

#include <algorithm>
#include <cstring>

namespace {

QString& processAppName()
{
    static QString s;
    return s;
}
QString& processAppVersion()
{
    static QString s;
    return s;
}

// Claim texts are nearly always ASCII: those are copied into the caller's buffer without
// a conversion; anything else goes through UTF-8.
const char* utf8(const QString& s, std::string& buffer)
{
    buffer.clear();
    for (const QChar c : s) {
        if (c.unicode() >= 0x80) {
            buffer = s.toStdString();
            return buffer.c_str();
        }
        buffer.push_back(char(c.unicode()));
    }
    return buffer.c_str();
}

// Claim texts are nearly always ASCII: those are copied without a conversion; anything
// else goes through UTF-8. Returns whether the text holds what upper case changes (a
// lower-case letter or anything beyond ASCII).
bool appendUtf8(const QString& s, std::string& out)
{
    const size_t start = out.size();
    bool lower = false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            out.resize(start);
            out += s.toStdString();
            return true;
        }
        lower = lower || (u >= 'a' && u <= 'z');
        out.push_back(char(u));
    }
    return lower;
}

// Empty or white space only, as QString::trimmed() sees it, without a copy.
bool blank(QStringView s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if ((u > ' ' && u < 0x7F) || !c.isSpace())
            return false;
    }
    return true;
}

void setAttribute(pugi::xml_node node, const QString& name, const QString& value)
{
    std::string n, v;
    node.append_attribute(utf8(name, n)).set_value(utf8(value, v));
}

// Where a value index (from 1) of a segment falls: inside a composite, and whether it is
// the composite's last part.
struct CompositeSlot
{
    bool inside = false;
    bool last = false;
};

struct CompositeRange
{
    const char* id;
    int first;
    int last;
};
const CompositeRange kComposites[] = {
    {"CLM", 5, 7}, {"CLM", 13, 17}, {"SV3", 1, 7}, {"SV3", 10, 14}, {"TOO", 3, 7},
};

// The composites of one segment, found once per segment.
struct Composites
{
    const CompositeRange* ranges[4] = {};
    int count = 0;

    explicit Composites(const char* id)
    {
        for (const auto& r : kComposites) {
            if (count < 4 && std::strcmp(id, r.id) == 0)
                ranges[count++] = &r;
        }
    }
    CompositeSlot slot(int i) const
    {
        for (int n = 0; n < count; ++n) {
            if (i >= ranges[n]->first && i <= ranges[n]->last)
                return {true, i == ranges[n]->last};
        }
        return {};
    }
};

// Upper case that stays within Latin-1, as the document is sent in that encoding.
QString upperLatin1(const QString& s)
{
    QString out = s;
    for (auto& c : out) {
        const QChar u = c.toUpper();
        if (u.unicode() <= 0xFF)
            c = u;
    }
    return out;
}

// The text in upper case; plain ASCII is done in place, anything else through Latin-1.
// A text with nothing to change (the most) is not copied.
void setUpper(const char* text, std::string& buffer, bool& changed)
{
    changed = false;
    const char* c = text;
    while (*c && !(*c >= 'a' && *c <= 'z') && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    if (!*c)
        return;
    buffer.assign(text);
    for (char& ch : buffer) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            buffer = upperLatin1(QString::fromUtf8(text)).toStdString();
            changed = true;
            return;
        }
        if (ch >= 'a' && ch <= 'z') {
            ch = char(ch - 'a' + 'A');
            changed = true;
        }
    }
}

void upperCaseTree(pugi::xml_node node, bool isRoot)
{
    std::string buffer;
    bool changed = false;
    if (node.type() == pugi::node_element) {
        setUpper(node.name(), buffer, changed);
        if (changed)
            node.set_name(buffer.c_str());
        for (auto a : node.attributes()) {
            if (!isRoot) {
                setUpper(a.name(), buffer, changed);
                if (changed)
                    a.set_name(buffer.c_str());
            }
            setUpper(a.value(), buffer, changed);
            if (changed)
                a.set_value(buffer.c_str());
        }
    }
    for (auto child : node.children())
        upperCaseTree(child, false);
}

} // namespace

ClaimDocumentWriter::ClaimDocumentWriter() = default;

void ClaimDocumentWriter::setAppName(const QString& name)
{
    processAppName() = name;
}
QString ClaimDocumentWriter::appName()
{
    return processAppName();
}
void ClaimDocumentWriter::setAppVersion(const QString& version)
{
    processAppVersion() = version;
}
QString ClaimDocumentWriter::appVersion()
{
    return processAppVersion();
}

void ClaimDocumentWriter::OpenClaimDocument(const QString& userName)
{
    doc_.reset();
    touched_ = false;
    lowerCase_.clear();
    auto root = doc_.append_child("data");
    setAttribute(root, QStringLiteral("UserName"), userName);
    setAttribute(root, QStringLiteral("AppName"), appName());
    setAttribute(root, QStringLiteral("AppVersion"), appVersion());
    setAttribute(root, QStringLiteral("OSVersion"), GetOSVersionText());
    parent_ = root;
}

void ClaimDocumentWriter::DiscardDocument()
{
    doc_.reset();
    touched_ = false;
    lowerCase_.clear();
    parent_ = pugi::xml_node();
}

QString ClaimDocumentWriter::withoutDelimiters(const QString& value)
{
    const auto isDelimiter = [](char16_t u) {
        return u == x12::kElementSeparator || u == x12::kComponentSeparator ||
               u == x12::kSegmentTerminator || u < 0x20 || u == 0x7F;
    };
    // Most values hold none: those are shared, not copied.
    if (std::none_of(value.cbegin(), value.cend(),
                     [&](QChar c) { return isDelimiter(c.unicode()); }))
        return value;
    QString out = value;
    for (auto& c : out) {
        if (isDelimiter(c.unicode()))
            c = QLatin1Char(x12::kDelimiterReplacement);
    }
    return out;
}

namespace {

// The longest names, addresses and free texts the guide accepts; longer ones are cut so
// that one long name does not get the whole interchange refused. Identifiers are never cut.
struct Limit
{
    const char* id;
    int position;
    int length;
};
const Limit kLimits[] = {
    {"NM1", 3, 35}, {"NM1", 4, 25}, {"NM1", 5, 25}, {"NM1", 7, 10}, {"N3", 1, 55},
    {"N3", 2, 55},  {"N4", 1, 30},  {"PER", 2, 60}, {"SBR", 4, 60}, {"NTE", 2, 80},
};

int maximumLength(const char* id, int position)
{
    for (const auto& l : kLimits) {
        if (l.position == position && std::strcmp(id, l.id) == 0)
            return l.length;
    }
    return -1;
}

} // namespace

QStringList ClaimDocumentWriter::cleaned(const char* id, const QStringList& values, int needed)
{
    if (values.size() < needed)
        throw MvError(kObjectErrorBase + 1200, QStringLiteral("Write") + QLatin1String(id),
                      QStringLiteral("The %1 segment needs %2 values, %3 were given.")
                          .arg(QLatin1String(id))
                          .arg(needed)
                          .arg(values.size()));
    const bool header = std::strcmp(id, "ISA") == 0;
    bool limited = false;
    for (const auto& l : kLimits)
        limited = limited || std::strcmp(id, l.id) == 0;
    // The values are shared; only one that changes is replaced.
    QStringList out = values;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // ISA16 is the component separator itself.
        if (header && i == 15)
            continue;
        const QString& original = values[i];
        QString v = withoutDelimiters(original);
        bool changed = v.constData() != original.constData();
        const int max = limited ? maximumLength(id, int(i) + 1) : -1;
        if (max > 0 && v.size() > max) {
            v.truncate(max);
            changed = true;
        }
        // Only the fixed-width header keeps its padding; elsewhere a trailing blank (one a
        // cut has uncovered included) breaks the element's minimum length rule.
        if (!header && v.endsWith(QLatin1Char(' '))) {
            qsizetype end = v.size();
            while (end > 0 && v.at(end - 1) == QLatin1Char(' '))
                --end;
            v.truncate(end);
            changed = true;
        }
        if (changed)
            out[i] = v;
    }
    return out;
}

// Writers that always write.
void ClaimDocumentWriter::WriteISA(const QStringList& v)
{
    append("ISA", cleaned("ISA", v, 0));
}
void ClaimDocumentWriter::WriteIEA(const QStringList& v)
{
    append("IEA", cleaned("IEA", v, 0));
}
void ClaimDocumentWriter::WriteGS(const QStringList& v)
{
    append("GS", cleaned("GS", v, 0));
}
void ClaimDocumentWriter::WriteGE(const QStringList& v)
{
    append("GE", cleaned("GE", v, 0));
}
void ClaimDocumentWriter::WriteST(const QStringList& v)
{
    append("ST", cleaned("ST", v, 0));
}
void ClaimDocumentWriter::WriteSE(const QStringList& v)
{
    append("SE", cleaned("SE", v, 0));
}
void ClaimDocumentWriter::WriteBHT(const QStringList& v)
{
    append("BHT", cleaned("BHT", v, 0));
}
void ClaimDocumentWriter::WriteHL(const QStringList& v)
{
    append("HL", cleaned("HL", v, 0));
}
void ClaimDocumentWriter::WriteSBR(const QStringList& v)
{
    append("SBR", cleaned("SBR", v, 0));
}
void ClaimDocumentWriter::WriteDMG(const QStringList& v)
{
    append("DMG", cleaned("DMG", v, 0));
}
void ClaimDocumentWriter::WriteCLM(const QStringList& v)
{
    append("CLM", cleaned("CLM", v, 0));
}
void ClaimDocumentWriter::WriteLX(const QStringList& v)
{
    append("LX", cleaned("LX", v, 0));
}
void ClaimDocumentWriter::WriteOI(const QStringList& v)
{
    append("OI", cleaned("OI", v, 0));
}

// Writers with a condition.
void ClaimDocumentWriter::WriteREF(const QStringList& v)
{
    const auto c = cleaned("REF", v, 2);
    // A reference without its qualifier cannot be read by the receiver.
    if (isBlank(c[1]) || isBlank(c[0]))
        return;
    append("REF", c);
}

void ClaimDocumentWriter::WriteNM1(const QStringList& v)
{
    auto c = cleaned("NM1", v, 9);
    if (isBlank(c[2]))
        return;
    if (isBlank(c[8]))
        c[7].clear();
    append("NM1", c);
}

void ClaimDocumentWriter::WritePER(const QStringList& v)
{
    auto c = cleaned("PER", v, 8);
    if (isBlank(c[1]))
        return;
    for (int number : {3, 5, 7}) {
        if (isBlank(c[number]))
            c[number - 1].clear();
    }
    append("PER", c);
}

void ClaimDocumentWriter::WritePRV(const QStringList& v)
{
    const auto c = cleaned("PRV", v, 3);
    if (isBlank(c[2]))
        return;
    append("PRV", c);
}

void ClaimDocumentWriter::WriteN3(const QStringList& v)
{
    const auto c = cleaned("N3", v, 1);
    if (isBlank(c[0]))
        return;
    append("N3", c);
}

void ClaimDocumentWriter::WriteN4(const QStringList& v)
{
    const auto c = cleaned("N4", v, 1);
    if (isBlank(c[0]))
        return;
    append("N4", c);
}

void ClaimDocumentWriter::WritePAT(const QStringList& v)
{
    auto c = cleaned("PAT", v, 8);
    if (isBlank(c[5]))
        c[4].clear();
    if (isBlank(c[7]))
        c[6].clear();
    append("PAT", c);
}

void ClaimDocumentWriter::WriteDTP(const QStringList& v)
{
    const auto c = cleaned("DTP", v, 3);
    if (isBlank(c[2]))
        return;
    append("DTP", c);
}

void ClaimDocumentWriter::WriteAMT(const QStringList& v)
{
    const auto c = cleaned("AMT", v, 2);
    const QString amount = c[1].trimmed();
    if (amount.isEmpty() || amount == QLatin1String("0"))
        return;
    append("AMT", c);
}

void ClaimDocumentWriter::WriteSV3(const QStringList& v)
{
    const auto c = cleaned("SV3", v, 2);
    if (isBlank(c[1]))
        return;
    append("SV3", c);
}

void ClaimDocumentWriter::WriteNTE(const QStringList& v)
{
    const auto c = cleaned("NTE", v, 2);
    if (isBlank(c[1]))
        return;
    append("NTE", c);
}

void ClaimDocumentWriter::WriteDN1(const QStringList& v)
{
    const auto c = cleaned("DN1", v, 3);
    if (isBlank(c[2]))
        return;
    append("DN1", c);
}

void ClaimDocumentWriter::WriteDN2(const QStringList& v)
{
    const auto c = cleaned("DN2", v, 1);
    if (isBlank(c[0]))
        return;
    append("DN2", c);
}

void ClaimDocumentWriter::WriteTOO(const QStringList& v)
{
    const auto c = cleaned("TOO", v, 2);
    if (isBlank(c[1]))
        return;
    append("TOO", c);
}

pugi::xml_node ClaimDocumentWriter::AppendSegment(const QString& id, const QStringList& values)
{
    return WriteSegmentElement(id, values);
}

pugi::xml_node ClaimDocumentWriter::WriteSegmentElement(const QString& id,
                                                        const QStringList& values)
{
    const QByteArray name = id.toLatin1();
    return append(name.constData(), values);
}

pugi::xml_node ClaimDocumentWriter::append(const char* id, const QStringList& values)
{
    if (!parent_)
        throw MvError(kObjectErrorBase + 1201, QStringLiteral("WriteSegmentElement"),
                      QStringLiteral("No claim document is open."));
    ++segmentCount_;
    // The attributes are laid out here first, so that the composites' and the trailing
    // empty values never reach the document only to be taken out again.
    bytes_.clear();
    pending_.clear();
    // "<id><position 2 digits>", then "_<part 2 digits>" inside a composite. The finishing
    // pass upper-cases only the segments that need it; an identifier of other characters
    // than upper case, digits and '_' leaves it the whole tree.
    const size_t idLength = std::min<size_t>(std::strlen(id), 16);
    char name[17];
    bool plainId = idLength > 0;
    for (size_t i = 0; i < idLength; ++i) {
        const char c = id[i];
        plainId = plainId && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        name[i] = c;
    }
    name[idLength] = '\0';
    if (!plainId)
        touched_ = true;
    const auto add = [&](int position, int part, bool isBlank) {
        Pending a;
        char* p = a.name;
        std::memcpy(p, name, idLength);
        p += idLength;
        *p++ = char('0' + position / 10 % 10);
        *p++ = char('0' + position % 10);
        if (part > 0) {
            *p++ = '_';
            *p++ = char('0' + part / 10 % 10);
            *p++ = char('0' + part % 10);
        }
        *p = '\0';
        a.offset = bytes_.size();
        a.blank = isBlank;
        pending_.push_back(a);
    };
    // A value ends at its first NUL, as a C string would.
    const auto endValue = [&] {
        Pending& a = pending_.back();
        a.size = strnlen(bytes_.data() + a.offset, bytes_.size() - a.offset);
    };
    add(0, 0, false);
    bytes_.append(name, idLength);
    endValue();
    bool lower = false;

    const Composites composites(id);
    int position = 1;
    int part = 0;
    for (int i = 1; i <= values.size(); ++i) {
        const QString& value = values[i - 1];
        const auto slot = composites.slot(i);
        if (slot.inside)
            ++part;
        add(position, slot.inside ? part : 0, blank(value));
        lower = appendUtf8(value, bytes_) || lower;
        endValue();
        if (slot.inside && slot.last) {
            // A composite's trailing empty parts go; blanks count as empty here.
            for (int n = 0; n < part - 1 && pending_.back().blank; ++n)
                pending_.pop_back();
            part = 0;
        }
        if (part == 0)
            ++position;
    }

    // Trailing empty elements go; blanks count as a value here.
    while (pending_.size() > 1 && pending_.back().size == 0)
        pending_.pop_back();

    pugi::xml_node element = parent_.append_child(name);
    for (const auto& a : pending_)
        element.append_attribute(a.name).set_value(bytes_.data() + a.offset, a.size);

    if (lower)
        lowerCase_.push_back(element);
    if (std::strcmp(id, "HL") == 0)
        parent_ = element;
    return element;
}

void ClaimDocumentWriter::TrimCompositeParts(pugi::xml_node element, int partCount)
{
    auto last = element.last_attribute();
    for (int n = 0; n < partCount - 1 && last; ++n) {
        if (!QString::fromUtf8(last.value()).trimmed().isEmpty())
            return;
        element.remove_attribute(last);
        last = element.last_attribute();
    }
}

void ClaimDocumentWriter::FinishDocument()
{
    auto root = doc_.document_element();
    if (!root)
        return;
    if (touched_) {
        upperCaseTree(root, true);
    } else {
        // Only the root's values and the segments that hold lower case need it.
        std::string buffer;
        bool changed = false;
        lowerCase_.push_back(root);
        for (auto element : lowerCase_) {
            for (auto a : element.attributes()) {
                setUpper(a.value(), buffer, changed);
                if (changed)
                    a.set_value(buffer.c_str());
            }
        }
    }
    lowerCase_.clear();
    root.set_name("DATA");
}

namespace {

// The serialisation of the XML library (raw, no declaration) for a tree of elements and
// attributes as this writer lays them out; false for anything else, which the library
// itself then writes.
bool serialise(const pugi::xml_node& node, std::string& out)
{
    if (node.type() != pugi::node_element)
        return false;
    const char* name = node.name();
    out += '<';
    out += name;
    for (const auto& a : node.attributes()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        const char* c = a.value();
        while (*c) {
            // The run of characters that need no escape goes in one piece.
            const char* run = c;
            while (static_cast<unsigned char>(*c) >= 0x20 && *c != '&' && *c != '<' && *c != '"')
                ++c;
            out.append(run, size_t(c - run));
            switch (*c) {
            case '\0':
                break;
            case '&':
                out += "&amp;";
                ++c;
                break;
            case '<':
                out += "&lt;";
                ++c;
                break;
            case '"':
                out += "&quot;";
                ++c;
                break;
            default:
                return false;
            }
        }
        out += '"';
    }
    auto child = node.first_child();
    if (!child) {
        out += "/>";
        return true;
    }
    out += '>';
    for (; child; child = child.next_sibling()) {
        if (!serialise(child, out))
            return false;
    }
    out += "</";
    out += name;
    out += '>';
    return true;
}

} // namespace

QString ClaimDocumentWriter::DocumentText() const
{
    std::string text;
    text.reserve(textSize_);
    bool ours = !touched_;
    for (auto node = doc_.first_child(); ours && node; node = node.next_sibling())
        ours = serialise(node, text);
    if (!ours) {
        // Straight into one buffer: a stream would copy the text once more.
        struct Writer : pugi::xml_writer
        {
            std::string& text;
            explicit Writer(std::string& t) : text(t) {}
            void write(const void* data, size_t size) override
            {
                text.append(static_cast<const char*>(data), size);
            }
        } out(text);
        text.clear();
        doc_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    }
    textSize_ = text.size();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
